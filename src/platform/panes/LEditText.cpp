/*
 * Implements a one-line edit field that works on program text by byte offsets. Typing, pasting and
 * deleting go through ReplaceSelection, which changes the text and moves the insertion point, and
 * then UserChangedText tells listeners; SetText and the data tags skip that last step. Two rules
 * hold throughout: the text is never longer than mMaxChars, and 0 <= mSelStart <= mSelEnd <= the
 * text's size. Methods that cut or replace text rely on both without checking again.
 */
#include "LEditText.h"

#include "CoreFoundation.h"
#include "LDrawingPort.h"
#include "LStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "TextEncoding.h"

namespace
{
constexpr SInt16 kTextMargin = 2;
} // namespace

LEditText::LEditText(const SPaneInfo& inPaneInfo, LCommander* inSuper, std::string inText,
                     ResIDT inTextTraitsID, MessageT inMessage, SInt16 inMaxChars, UInt8 inAttributes,
                     TEKeyFilterFunc inKeyFilter)
    : LControl(inPaneInfo, inMessage, 0, 0, 0), LCommander(inSuper), mTextTraitsID(inTextTraitsID),
      mMaxChars(inMaxChars > 0 ? inMaxChars : SInt16{255}), mAttributes(inAttributes)
{
    SetKeyFilter(inKeyFilter);
    mText = std::move(inText);
    // This only ever shortens the text. The insertion point then starts at its end.
    mText.resize(std::min(mText.size(), std::size_t(mMaxChars)));
    mSelStart = mSelEnd = SInt32(mText.size());
}

LEditText::LEditText(LStream* inStream) : LControl(inStream)
{
    Str255 text;
    SInt16 filterID = 0;
    // The reads must keep this order, since each one takes the next bytes of the stream after
    // those the LControl constructor used.
    inStream->ReadPString(text);
    *inStream >> mTextTraitsID >> mMaxChars >> mAttributes >> filterID;
    if (mMaxChars <= 0)
        mMaxChars = 255;
    mText = PStringToText(text).substr(0, std::size_t(mMaxChars));
    mSelStart = mSelEnd = SInt32(mText.size());
    mKeyFilter = UKeyFilters::FilterFromID(filterID);
}

void LEditText::SetText(std::string_view inText)
{
    // The text is cut before it is compared, so a longer text whose kept part equals the present
    // one counts as no change, and the selection stays where it was.
    std::string text(inText.substr(0, std::size_t(mMaxChars)));
    if (text == mText)
        return;
    mText = std::move(text);
    mSelStart = mSelEnd = SInt32(mText.size());
    TextChanged();
}

StringPtr LEditText::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mText, outDescriptor);
    return outDescriptor;
}

void LEditText::SetDescriptor(ConstStr255Param inDescriptor)
{
    SetText(PStringToText(inDescriptor));
}

SInt32 LEditText::GetValue() const
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < mText.size() && (mText[pos] == '-' || mText[pos] == '+'))
        negative = mText[pos++] == '-';
    SInt64 value = 0;
    // Stopping at 2^32 keeps a long run of digits from overflowing, yet is still beyond the 32-bit
    // range, so the clamp below gives the right limit. "-12abc" reads as -12, and "9999999999" as
    // 2147483647.
    for (; pos < mText.size() && mText[pos] >= '0' && mText[pos] <= '9'; ++pos)
        value = std::min<SInt64>(value * 10 + (mText[pos] - '0'), SInt64(1) << 32);
    value = negative ? -value : value;
    return SInt32(std::clamp<SInt64>(value, INT32_MIN, INT32_MAX));
}

void LEditText::SetValue(SInt32 inValue)
{
    SetText(std::to_string(inValue));
}

void LEditText::SetSelection(SInt32 inStart, SInt32 inEnd)
{
    const SInt32 size = SInt32(mText.size());
    // Offsets may come in either order and out of range: with 5 characters, (9, 2) becomes (2, 5).
    // An unchanged selection is not announced.
    SInt32 start = std::clamp(inStart, 0, size);
    SInt32 end = std::clamp(inEnd, 0, size);
    if (start > end)
        std::swap(start, end);
    if (start == mSelStart && end == mSelEnd)
        return;
    mSelStart = start;
    mSelEnd = end;
    Changed(kPaneSelectionChanged);
}

void LEditText::GetSelection(SInt32& outStart, SInt32& outEnd) const
{
    outStart = mSelStart;
    outEnd = mSelEnd;
}

std::string LEditText::GetSelectedText() const
{
    return mText.substr(std::size_t(mSelStart), std::size_t(mSelEnd - mSelStart));
}

void LEditText::TextChanged()
{
    Changed(kPaneTextChanged | kPaneSelectionChanged);
}

void LEditText::ReplaceSelection(std::string_view inText)
{
    // The maximum is not checked here, so callers must make sure that the new text fits. The
    // insertion point ends up just after the inserted text.
    mText.replace(std::size_t(mSelStart), std::size_t(mSelEnd - mSelStart), inText);
    mSelStart = mSelEnd = mSelStart + SInt32(inText.size());
    TextChanged();
}

void LEditText::UserChangedText()
{
    if (mValueMessage != msg_Nothing)
        BroadcastMessage(mValueMessage, this);
}

Boolean LEditText::HandleKeyPress(const EventRecord& inKeyEvent)
{
    UInt16 charCode = UInt16(inKeyEvent.message & charCodeMask);
    const UInt16 keyCode = UInt16((inKeyEvent.message & keyCodeMask) >> 8);
    UInt16 modifiers = inKeyEvent.modifiers;
    // The control's filter runs first and may change the character and modifiers that the field's
    // own filter then sees. A blocked key counts as handled, so it does not go on to the super
    // commander.
    if (mControlKeyFilter)
    {
        SInt16 key = SInt16(keyCode);
        SInt16 character = SInt16(charCode);
        if (mControlKeyFilter(this, &key, &character, &modifiers) == kControlKeyFilterBlockKey)
            return true;
        charCode = UInt16(character);
    }

    const SInt32 size = SInt32(mText.size());
    switch (mKeyFilter(keyCode, charCode, modifiers))
    {
    case keyStatus_Input:
        // Typing replaces the selection, so the selected characters don't count. A full field of
        // 255 with 3 selected would hold 253 and takes the key; with none selected it would hold
        // 256 and refuses it.
        if (size - (mSelEnd - mSelStart) + 1 > mMaxChars)
        {
            ++mRefusedKeys;
            return true;
        }
        ReplaceSelection(std::string(1, char(charCode)));
        UserChangedText();
        return true;
    case keyStatus_TEDelete:
        // Nothing lies before the insertion point: the key is used up, but no change is broadcast.
        if (mSelStart == mSelEnd && mSelStart == 0)
            return true;
        // With no selection, the character before the insertion point is selected first, so one
        // call serves both cases. In "abc" with the insertion point at 3, this selects 2 to 3 and
        // leaves "ab".
        if (mSelStart == mSelEnd)
            --mSelStart;
        ReplaceSelection("");
        UserChangedText();
        return true;
    case keyStatus_ExtraEdit:
        // Home and End share this status with forward delete, so they are taken out first; what
        // follows deletes the selection or the character after the insertion point.
        if (charCode == char_Home || charCode == char_End)
        {
            const SInt32 at = charCode == char_Home ? 0 : size;
            SetSelection(at, at);
            return true;
        }
        if (mSelStart == mSelEnd && mSelEnd == size)
            return true;
        if (mSelStart == mSelEnd)
            ++mSelEnd;
        ReplaceSelection("");
        UserChangedText();
        return true;
    case keyStatus_TECursor:
    {
        // Left and right collapse a selection to its edge before they move by characters: from 2
        // to 5, left goes to 2 and right to 5. Up goes to the start, and the remaining cursor key
        // to the end.
        SInt32 at = mSelStart;
        if (charCode == char_LeftArrow)
            at = mSelStart != mSelEnd ? mSelStart : std::max(0, mSelStart - 1);
        else if (charCode == char_RightArrow)
            at = mSelStart != mSelEnd ? mSelEnd : std::min(size, mSelEnd + 1);
        else
            at = charCode == char_UpArrow ? 0 : size;
        SetSelection(at, at);
        return true;
    }
    case keyStatus_Reject:
        ++mRefusedKeys;
        return true;
    case keyStatus_PassUp:
    default:
        return LCommander::HandleKeyPress(inKeyEvent);
    }
}

void LEditText::UserInsertText(std::string_view inText)
{
    // The room counts the selected characters as already gone: a maximum of 10, 8 characters and 3
    // selected leave room for 5. The subtraction is unsigned and would wrap if the text could
    // exceed the maximum.
    const std::size_t room = std::size_t(mMaxChars) - (mText.size() - std::size_t(mSelEnd - mSelStart));
    ReplaceSelection(inText.substr(0, std::min(inText.size(), room)));
    UserChangedText();
}

void LEditText::UserReplaceText(std::string_view inText)
{
    std::string text(inText.substr(0, std::size_t(mMaxChars)));
    if (text != mText)
    {
        mText = std::move(text);
        // Unlike SetText, this keeps the selection as far as the new text reaches: an insertion
        // point at 8 moves to 5 when the text is now 5 long.
        mSelStart = std::min(mSelStart, SInt32(mText.size()));
        mSelEnd = std::min(mSelEnd, SInt32(mText.size()));
        TextChanged();
    }
    UserChangedText();
}

void LEditText::ClearSelection()
{
    if (mSelStart != mSelEnd)
        ReplaceSelection("");
}

SInt32 LEditText::OffsetAtPoint(Point inLocalPoint) const
{
    // The locator's answer is clamped because callers use it directly as an offset into the text.
    if (mLocator)
        return std::clamp(mLocator(inLocalPoint), 0, SInt32(mText.size()));
    Rect frame;
    CalcLocalFrameRect(frame);
    const SInt32 x = inLocalPoint.h - (frame.left + kTextMargin);
    const STextTraits& traits = GetTextTraits(mTextTraitsID);
    SInt32 previous = 0;
    // Measures ever longer prefixes until one ends beyond the point, then picks the nearer edge of
    // its last character. With the fixed measure at size 12, the first two prefixes are 8 and 15
    // wide, so x = 10 gives offset 1 and x = 12 gives 2. A point past the text gives its end.
    for (std::size_t i = 1; i <= mText.size(); ++i)
    {
        const SInt32 width = MeasureText(std::string_view(mText).substr(0, i), traits).width;
        if (x < width)
            return x - previous < width - x ? SInt32(i - 1) : SInt32(i);
        previous = width;
    }
    return SInt32(mText.size());
}

Rect LEditText::CalcSelectionRect() const
{
    if (mSelStart == mSelEnd)
        return Rect{};
    Rect frame;
    CalcLocalFrameRect(frame);
    const STextTraits& traits = GetTextTraits(mTextTraitsID);
    const std::string_view text(mText);
    // Both edges are measured as prefixes from the start of the text, the same way OffsetAtPoint
    // does it, so the rectangle and the click positions agree.
    const SInt32 left =
        frame.left + kTextMargin + MeasureText(text.substr(0, std::size_t(mSelStart)), traits).width;
    const SInt32 right =
        frame.left + kTextMargin + MeasureText(text.substr(0, std::size_t(mSelEnd)), traits).width;
    return MakeRect(left, frame.top, std::min<SInt32>(right, frame.right), frame.bottom);
}

void LEditText::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    if (!IsTarget())
        SwitchTarget(this);
    const SInt32 at = OffsetAtPoint(inMouseDown.whereLocal);
    // A shift-click only extends the selection: from 2 to 5, a click at 8 gives 2 to 8, and one at
    // 3 changes nothing. Shift is tested before the click count, so a shifted double click also
    // extends.
    if (inMouseDown.macEvent.modifiers & shiftKey)
        SetSelection(std::min(at, mSelStart), std::max(at, mSelEnd));
    else if (inMouseDown.clickCount >= 2)
        SelectAll();
    else
        SetSelection(at, at);
}

void LEditText::BeTarget()
{
    Changed(kPaneTargetChanged);
}

void LEditText::DontBeTarget()
{
    Changed(kPaneTargetChanged);
}

void LEditText::DisableSelf()
{
    // Keys go to the target, so a field that is being disabled hands that role to its super
    // commander.
    if (IsTarget())
        SwitchTarget(GetSuperCommander());
}

OSErr LEditText::SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData)
{
    // The view is built only when called, after the size and pointer have been checked.
    const auto bytes = [&]()
    { return std::string_view(static_cast<const char*>(inData), std::size_t(inSize)); };
    switch (inTag)
    {
    case kControlEditTextTextTag:
    case kControlEditTextPasswordTag:
        // Each of the two tags fits one kind of field: the text tag is refused by a password
        // field, and the password tag by a plain one.
        if ((inTag == kControlEditTextPasswordTag) != IsPassword())
            return errDataNotSupported;
        if (inSize < 0 || (inSize > 0 && !inData))
            return paramErr;
        SetText(inSize > 0 ? bytes() : std::string_view());
        return noErr;
    case kControlEditTextCFStringTag:
    {
        CFStringRef text = nullptr;
        if (const OSErr error = TakeTagData(text, inSize, inData))
            return error;
        // Going through SetText applies the maximum and broadcasts no value message.
        SetText(ProgramTextFromCFString(text));
        return noErr;
    }
    case kControlEditTextSelectionTag:
    {
        ControlEditTextSelectionRec selection;
        if (const OSErr error = TakeTagData(selection, inSize, inData))
            return error;
        SetSelection(selection.selStart, selection.selEnd);
        return noErr;
    }
    case kControlEditTextKeyFilterTag:
    {
        ControlKeyFilterProcPtr filter = nullptr;
        if (const OSErr error = TakeTagData(filter, inSize, inData))
            return error;
        mControlKeyFilter = filter;
        return noErr;
    }
    default:
        return LControl::SetDataTag(inPart, inTag, inSize, inData);
    }
}

OSErr LEditText::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                            SInt64* outActualSize) const
{
    switch (inTag)
    {
    case kControlEditTextTextTag:
        if (IsPassword())
            return errDataNotSupported;
        return CopyTagData(mText.data(), SInt64(mText.size()), inBufferSize, outBuffer, outActualSize);
    case kControlEditTextPasswordTag:
    {
        if (!IsPassword())
            return errDataNotSupported;
        // Sizes are in bytes, not units: four UTF-16 units are reported as 8.
        std::u16string units;
        UTF8ToUTF16(ProgramTextToUTF8(mText), units);
        return CopyTagData(units.data(), SInt64(units.size() * sizeof(char16_t)), inBufferSize, outBuffer,
                           outActualSize);
    }
    case kControlEditTextCFStringTag:
    {
        // A call without a buffer only asks for the size, so no string is created for it.
        if (inBufferSize == 0 && !outBuffer)
            return CopyTagData(nullptr, TagDataSize<CFStringRef>(), 0, nullptr, outActualSize);
        // The buffer is checked before the string is created, because the new reference is handed
        // to the caller and is not released here.
        if (inBufferSize < SInt64(TagDataSize<CFStringRef>()) || !outBuffer)
            return errDataSizeMismatch;
        CFStringRef text = CreateCFStringFromProgramText(mText);
        return CopyTagData(&text, TagDataSize<CFStringRef>(), inBufferSize, outBuffer, outActualSize);
    }
    case kControlEditTextSelectionTag:
    {
        const ControlEditTextSelectionRec selection{SInt16(std::min(mSelStart, SInt32(INT16_MAX))),
                                                    SInt16(std::min(mSelEnd, SInt32(INT16_MAX)))};
        return CopyTagData(&selection, sizeof(selection), inBufferSize, outBuffer, outActualSize);
    }
    case kControlEditTextKeyFilterTag:
        return CopyTagData(&mControlKeyFilter, sizeof(mControlKeyFilter), inBufferSize, outBuffer,
                           outActualSize);
    default:
        return LControl::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
    }
}
