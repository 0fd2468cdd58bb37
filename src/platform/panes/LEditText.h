#pragma once
// The class library's edit field: a one-line text the user types into, a control
// and a commander (it takes keys while it is the target). It holds its text
// (program text, at most its maximum of characters), the selection (byte offsets
// from 0) and reads its text as a number for its value. Each key goes through the
// control's key filter ('fltr', which may block it) and the field's own filter,
// then is inserted, deletes, moves the insertion point or passes up (Return, Tab,
// command keys). Whatever the user changes runs UserChangedText, which broadcasts
// the value message with the field as parameter.
//
// A password field shows bullets; its text is its 'pass' data: written as program
// text, read as UTF-16 units (as the platform's password field gives it). Its other
// data: 'text' (plain fields), 'cfst', 'sele' (two 16-bit offsets), 'fltr'.

#include "ControlData.h"
#include "LCommander.h"
#include "LControl.h"
#include "UKeyFilters.h"

#include <functional>
#include <string>
#include <string_view>

class LEditText : public LControl, public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("etxt");

    enum : UInt8
    {
        kAttrPassword = 0x01,
        kAttrBox = 0x02,
    };

    LEditText(const SPaneInfo& inPaneInfo, LCommander* inSuper, std::string inText, ResIDT inTextTraitsID = 0,
              MessageT inMessage = msg_Nothing, SInt16 inMaxChars = 255, UInt8 inAttributes = kAttrBox,
              TEKeyFilterFunc inKeyFilter = &UKeyFilters::PrintingCharField);
    // The control's fields, then the text (length-prefixed), text traits ID (16),
    // the maximum of characters (16), attributes (8) and the key filter's number
    // (16, UKeyFilters::FilterFromID).
    explicit LEditText(LStream* inStream);

    // ---- text (SetText and SetDescriptor are the program's: they broadcast nothing)
    const std::string& GetText() const { return mText; }
    virtual void SetText(std::string_view inText);
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;
    // The number the text reads as: an optional sign and the digits that follow
    // (0 when none), kept within 32 bits.
    SInt32 GetValue() const override;
    // Shows the number as the text.
    void SetValue(SInt32 inValue) override;
    SInt16 GetMaxChars() const { return mMaxChars; }
    ResIDT GetTextTraitsID() const { return mTextTraitsID; }
    Boolean IsPassword() const { return (mAttributes & kAttrPassword) != 0; }

    // ---- selection
    void SetSelection(SInt32 inStart, SInt32 inEnd);
    void GetSelection(SInt32& outStart, SInt32& outEnd) const;
    void SelectAll() { SetSelection(0, SInt32(mText.size())); }
    std::string GetSelectedText() const;

    // ---- keys
    void SetKeyFilter(TEKeyFilterFunc inFilter)
    {
        mKeyFilter = inFilter ? inFilter : &UKeyFilters::PrintingCharField;
    }
    TEKeyFilterFunc GetKeyFilter() const { return mKeyFilter; }
    void SetControlKeyFilter(ControlKeyFilterProcPtr inFilter) { mControlKeyFilter = inFilter; }
    ControlKeyFilterProcPtr GetControlKeyFilter() const { return mControlKeyFilter; }
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // Text the user put in some other way (pasted, dropped, an input method):
    // replaces the selection as typing would and runs UserChangedText.
    void UserInsertText(std::string_view inText);
    // The whole text replaced as the user did it (the toolkit's own editing, a
    // program filling a field as if typed): UserChangedText runs even when the text
    // stays the same.
    void UserReplaceText(std::string_view inText);
    // Removes the selected text; no listener hears of it.
    void ClearSelection();
    // How many times a key was refused (the platform beeps).
    UInt32 GetRefusedKeyCount() const { return mRefusedKeys; }

    // ---- where characters lie (the toolkit knows its layout; until it says,
    // they are measured with the field's text traits from a 2-pixel margin)
    using CharacterLocator = std::function<SInt32(Point inLocalPoint)>;
    void SetCharacterLocator(CharacterLocator inLocator) { mLocator = std::move(inLocator); }
    // The insertion offset nearest to a local point.
    SInt32 OffsetAtPoint(Point inLocalPoint) const;
    // The rectangle (local) of the selected characters; empty for an insertion point.
    Rect CalcSelectionRect() const;

    OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData) override;
    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;

protected:
    // The text-changed hook: broadcasts the value message with the field (this).
    virtual void UserChangedText();
    // A click makes the field the target and puts the insertion point there.
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void BeTarget() override;
    void DontBeTarget() override;
    void DisableSelf() override;

private:
    void ReplaceSelection(std::string_view inText);
    void TextChanged();

    std::string mText;
    SInt32 mSelStart = 0;
    SInt32 mSelEnd = 0;
    ResIDT mTextTraitsID = 0;
    SInt16 mMaxChars = 255;
    UInt8 mAttributes = kAttrBox;
    TEKeyFilterFunc mKeyFilter = &UKeyFilters::PrintingCharField;
    ControlKeyFilterProcPtr mControlKeyFilter = nullptr;
    CharacterLocator mLocator;
    UInt32 mRefusedKeys = 0;
};

// The class library's older edit field: the same under its own class ID.
class LEditField : public LEditText
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("edit");

    using LEditText::LEditText;
};
