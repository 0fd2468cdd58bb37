/*
 * Holds a text, its selection and its colours, and edits them in response to keys or calls.
 * Colours are kept as runs sorted by start, each lasting until the next, with the first always at
 * 0. Typing and deleting both pass through Insert, which updates the line count, text and runs
 * together and then resizes the image. Each change also records the lowest offset touched, which
 * TakeTextChange hands over once.
 */
#include "LTextEditView.h"

#include "LStream.h"
#include "UKeyFilters.h"

#include <algorithm>

LTextEditView::LTextEditView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, UInt16 inAttributes,
                             ResIDT inTextTraitsID)
    : LView(inPaneInfo, inViewInfo), mAttributes(inAttributes), mTextTraitsID(inTextTraitsID)
{
    mRuns.push_back(STextRun{0, GetTextTraits(mTextTraitsID).color});
}

LTextEditView::LTextEditView(LStream* inStream) : LView(inStream)
{
    *inStream >> mAttributes >> mTextTraitsID;
    mRuns.push_back(STextRun{0, GetTextTraits(mTextTraitsID).color});
}

void LTextEditView::NoteChangeFrom(SInt32 inOffset)
{
    // A negative value means no change is pending. Changes at 12 and then at 5 leave 5, so one
    // take covers both.
    mChangedFrom = mChangedFrom < 0 ? inOffset : std::min(mChangedFrom, inOffset);
    Changed(kPaneTextChanged | kPaneSelectionChanged);
}

SInt32 LTextEditView::TakeTextChange()
{
    const SInt32 from = mChangedFrom;
    mChangedFrom = -1;
    return from;
}

void LTextEditView::NormalizeRuns()
{
    // Runs past the end go; neighbours of one colour merge.
    const SInt32 length = GetTextLength();
    std::vector<STextRun> runs;
    for (const STextRun& run : mRuns)
    {
        // A run at 0 stays even when the text is empty, because GetColorAt reads the first run
        // without a test.
        if (run.start > 0 && run.start >= length)
            continue;
        // Of two runs with one start the later in the list wins, which relies on callers passing
        // them in order.
        if (!runs.empty() && runs.back().start == run.start)
            runs.back() = run;
        else if (runs.empty() || runs.back().color != run.color)
            runs.push_back(run);
    }
    if (runs.empty() || runs.front().start != 0)
        runs.insert(runs.begin(), STextRun{0, GetTextTraits(mTextTraitsID).color});
    mRuns = std::move(runs);
}

void LTextEditView::SetTextPtr(std::string_view inText)
{
    mText.assign(inText);
    mRuns.assign(1, STextRun{0, GetTextTraits(mTextTraitsID).color});
    mSelStart = mSelEnd = 0;
    // Breaks plus one, so an empty text still has one line. Insert only adjusts this count, so it
    // must start out right.
    mLineCount =
        1 + SInt32(std::count_if(mText.begin(), mText.end(), [](char c) { return c == '\r' || c == '\n'; }));
    NoteChangeFrom(0);
    AdjustImageToText();
}

RGBColor LTextEditView::GetColorAt(SInt32 inOffset) const
{
    RGBColor color = mRuns.front().color;
    // The last run starting at or before the offset wins, which holds only while the runs are
    // sorted.
    for (const STextRun& run : mRuns)
        if (run.start <= inOffset)
            color = run.color;
    return color;
}

void LTextEditView::SetRangeColor(SInt32 inStart, SInt32 inEnd, const RGBColor& inColor)
{
    const SInt32 start = std::clamp(inStart, 0, GetTextLength());
    const SInt32 end = std::clamp(inEnd, start, GetTextLength());
    if (start == end)
        return;
    // Read before the runs are erased, to restore the old colour past the range. Colouring 3 to 6
    // red in ten black characters gives runs at 0 black, 3 red and 6 black.
    const RGBColor after = GetColorAt(end);
    std::erase_if(mRuns, [&](const STextRun& run) { return run.start >= start && run.start <= end; });
    mRuns.push_back(STextRun{start, inColor});
    if (end < GetTextLength())
        mRuns.push_back(STextRun{end, after});
    std::sort(mRuns.begin(), mRuns.end(),
              [](const STextRun& a, const STextRun& b) { return a.start < b.start; });
    NormalizeRuns();
    NoteChangeFrom(start);
}

void LTextEditView::Insert(const char* inText, SInt32 inLength, const RGBColor* inStyle, Boolean inRefresh)
{
    // Null text or a negative length counts as empty, and the selection is still removed.
    const std::string_view text(inText ? inText : "", inText ? std::size_t(std::max(0, inLength)) : 0);
    const SInt32 start = mSelStart;
    const SInt32 removed = mSelEnd - mSelStart;
    const SInt32 added = SInt32(text.size());
    const RGBColor color = inStyle ? *inStyle : GetTextTraits(mTextTraitsID).color;
    const auto countBreaks = [](std::string_view inPart)
    {
        return SInt32(
            std::count_if(inPart.begin(), inPart.end(), [](char c) { return c == '\r' || c == '\n'; }));
    };
    // Must come before the replacement below, while the removed characters can still be counted in
    // mText.
    mLineCount += countBreaks(text) -
                  countBreaks(std::string_view(mText).substr(std::size_t(start), std::size_t(removed)));

    // The runs after the change move with the text.
    const RGBColor after = GetColorAt(mSelEnd);
    mText.replace(std::size_t(start), std::size_t(removed), text);
    std::vector<STextRun> runs;
    for (STextRun run : mRuns)
    {
        // Runs inside the removed text vanish and later ones shift. Replacing 2 to 5 with one
        // character drops a run at 4 and moves one at 5 to 5 + 1 - 3 = 3. After a plain deletion
        // two runs may share a start, and NormalizeRuns keeps the later.
        if (run.start > start && run.start < start + removed)
            continue;
        if (run.start >= start + removed && run.start > start)
            run.start += added - removed;
        runs.push_back(run);
    }
    mRuns = std::move(runs);
    if (added > 0)
    {
        std::erase_if(mRuns,
                      [&](const STextRun& run) { return run.start >= start && run.start < start + added; });
        mRuns.push_back(STextRun{start, color});
        // Gives the text behind the insertion its own colour back, which the new run would
        // otherwise extend over.
        if (start + added < GetTextLength())
            mRuns.push_back(STextRun{start + added, after});
        std::sort(mRuns.begin(), mRuns.end(),
                  [](const STextRun& a, const STextRun& b) { return a.start < b.start; });
    }
    NormalizeRuns();
    mSelStart = mSelEnd = start + added;
    NoteChangeFrom(start);
    AdjustImageToText();
    if (inRefresh)
    {
        if (mAttributes & kAttrAutoScroll)
            ScrollToSelection();
        Refresh();
    }
}

void LTextEditView::DeleteSelection()
{
    if (mSelStart == mSelEnd)
        return;
    // An empty insertion replaces the selection, so runs, line count and image size follow the
    // same path as typing.
    Insert("", 0, nullptr, true);
}

void LTextEditView::SetSelectionRange(SInt32 inStart, SInt32 inEnd)
{
    SInt32 start = std::clamp(inStart, 0, GetTextLength());
    SInt32 end = std::clamp(inEnd, 0, GetTextLength());
    if (start > end)
        std::swap(start, end);
    // An unchanged range sends no notice. The ends are clamped and put in order first, so 8 to 3
    // equals 3 to 8.
    if (start == mSelStart && end == mSelEnd)
        return;
    mSelStart = start;
    mSelEnd = end;
    Changed(kPaneSelectionChanged);
}

void LTextEditView::GetSelectionRange(SInt32& outStart, SInt32& outEnd) const
{
    outStart = mSelStart;
    outEnd = mSelEnd;
}

SInt16 LTextEditView::GetLineHeight() const
{
    return MeasureText("", GetTextTraits(mTextTraitsID)).height;
}

SInt32 LTextEditView::CountLines() const
{
    return mLineCount;
}

void LTextEditView::AdjustImageToText()
{
    // Multiplied in 64 bits and capped below, as many lines could overflow 32. The image is never
    // shorter than the frame.
    const SInt64 height = std::max<SInt64>(SInt64(mLineCount) * GetLineHeight(), mFrameSize.height);
    ResizeImageTo(mFrameSize.width, SInt32(std::min<SInt64>(height, INT32_MAX)), false);
}

void LTextEditView::ScrollToSelection()
{
    // The line of the selection's end, from the breaks before it.
    const std::string_view before = std::string_view(mText).substr(0, std::size_t(mSelEnd));
    const SInt64 line =
        std::count_if(before.begin(), before.end(), [](char c) { return c == '\r' || c == '\n'; });
    const SInt64 bottom = (line + 1) * GetLineHeight();
    const SInt64 top = line * GetLineHeight();
    SInt64 scroll = mScrollPosition.v;
    // With lines of 12, a frame of 60 and no scroll, line index 9 ends at 120, so the scroll
    // becomes 60. The test of the top comes second and wins when the frame is lower than a line.
    if (bottom > scroll + mFrameSize.height)
        scroll = bottom - mFrameSize.height;
    if (top < scroll)
        scroll = top;
    ScrollImageTo(mScrollPosition.h, SInt32(std::max<SInt64>(0, scroll)), false);
}

Boolean LTextEditView::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt16 charCode = UInt16(inKeyEvent.message & charCodeMask);
    // Command keys, and all keys when the text is not editable, go on to the commander.
    if (!(mAttributes & kAttrEditable) || (inKeyEvent.modifiers & cmdKey))
        return LCommander::HandleKeyPress(inKeyEvent);
    if (charCode == char_Backspace)
    {
        // With no selection, backspace first selects the character before the caret, so
        // DeleteSelection handles both cases.
        if (mSelStart == mSelEnd && mSelStart > 0)
            --mSelStart;
        DeleteSelection();
    }
    else if (charCode >= 0x20 && charCode != char_FwdDelete)
    {
        const char character = char(charCode);
        Insert(&character, 1, nullptr, true);
    }
    else if (charCode == char_Return)
    {
        const char character = '\r';
        Insert(&character, 1, nullptr, true);
    }
    else
    {
        return LCommander::HandleKeyPress(inKeyEvent);
    }
    // Reached only for keys handled here; Insert itself does not call it, so changes made by the
    // program do not count as the user's.
    UserChangedText();
    return true;
}
