#pragma once
// The class library's styled text view: a view showing a text of many lines
// (program text; lines end at CR or LF) with style runs (a colour per range), a
// selection, and an image as tall as the text so that it scrolls. It is a
// commander: while it is the target an editable view takes typed text.
//
// The toolkit shows changes incrementally: the view remembers from which byte the
// text changed since the toolkit last looked (TakeTextChange), so appending to a
// long log costs only the appended part.

#include "LCommander.h"
#include "LDrawingPort.h"
#include "LView.h"

#include <string>
#include <string_view>
#include <vector>

// One style run: from its start to the next run's start.
struct STextRun
{
    SInt32 start = 0;
    RGBColor color;
    friend bool operator==(const STextRun&, const STextRun&) = default;
};

class LTextEditView : public LView, public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("txtv");

    enum : UInt16
    {
        kAttrEditable = 0x01,
        kAttrSelectable = 0x02,
        kAttrWordWrap = 0x04,
        kAttrAutoScroll = 0x08,
    };

    LTextEditView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, UInt16 inAttributes = 0x0E,
                  ResIDT inTextTraitsID = 0);
    // The view's fields, then attributes (16) and the text traits ID (16).
    explicit LTextEditView(LStream* inStream);

    // ---- text
    const std::string& GetText() const { return mText; }
    SInt32 GetTextLength() const { return SInt32(mText.size()); }
    // Replaces the whole text (one run of the traits' colour); the selection goes to the start.
    void SetTextPtr(std::string_view inText);
    // Inserts at the selection (replacing it) in the colour of inStyle (the
    // traits' colour when null); the selection becomes the insertion point after
    // the new text. With inRefresh the view is redrawn and, when it scrolls by
    // itself, shows the insertion point.
    virtual void Insert(const char* inText, SInt32 inLength, const RGBColor* inStyle = nullptr,
                        Boolean inRefresh = true);
    // Deletes the selected text.
    void DeleteSelection();
    // Gives the range the colour (the style's colour only).
    void SetRangeColor(SInt32 inStart, SInt32 inEnd, const RGBColor& inColor);
    // The colour of the character at inOffset.
    RGBColor GetColorAt(SInt32 inOffset) const;
    const std::vector<STextRun>& GetRuns() const { return mRuns; }

    // ---- selection
    void SetSelectionRange(SInt32 inStart, SInt32 inEnd);
    void GetSelectionRange(SInt32& outStart, SInt32& outEnd) const;
    void SelectAll() { SetSelectionRange(0, GetTextLength()); }

    // ---- image
    // Makes the image as tall as the text's lines (at least the frame).
    void AdjustImageToText();
    // Scrolls so that the end of the selection shows.
    void ScrollToSelection();
    SInt16 GetLineHeight() const;
    SInt32 CountLines() const;
    UInt16 GetAttributes() const { return mAttributes; }

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

    // ---- the toolkit's side
    // The first byte changed since the last call (the toolkit redraws from there
    // to the end); -1 when nothing changed.
    SInt32 TakeTextChange();

protected:
    // Told after the text changed by Insert or a key; the default nothing.
    virtual void UserChangedText() {}

private:
    void NoteChangeFrom(SInt32 inOffset);
    void NormalizeRuns();

    std::string mText;
    std::vector<STextRun> mRuns; // sorted by start; the first starts at 0
    SInt32 mSelStart = 0;
    SInt32 mSelEnd = 0;
    UInt16 mAttributes = 0x0E;
    ResIDT mTextTraitsID = 0;
    SInt32 mChangedFrom = 0;
    SInt32 mLineCount = 1;
};
