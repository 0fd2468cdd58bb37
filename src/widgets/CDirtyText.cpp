#include "CDirtyText.h"

#include "LCommander.h"

#include <algorithm>
#include <exception>

CDirtyText::CDirtyText(LStream* inStream) : LTextEditView(inStream) {}

CDirtyText::CDirtyText(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo)
    : LTextEditView(inPaneInfo, inViewInfo)
{
}

SInt32 CDirtyText::Append(const char* inText, SInt32 inLength, const RGBColor* inStyle, Boolean inRefresh)
{
    SInt32 length = std::max<SInt32>(0, inText ? inLength : 0);
    // A text that alone passes the limit keeps its end: a log's last lines matter most.
    if (length > kMaxLength)
    {
        inText += length - kMaxLength;
        length = kMaxLength;
    }
    SPoint32 origin;
    GetScrollPosition(origin);
    if (SInt64(GetTextLength()) + length > kMaxLength)
    {
        SelectAll();
        LTextEditView::Insert("", 0, nullptr, false);
    }
    if (inRefresh)
    {
        AdjustImageToText();
        ScrollImageTo(origin.h, origin.v, false);
        Refresh();
    }
    const SInt32 start = GetTextLength();
    SetSelectionRange(start, start);
    LTextEditView::Insert(inText, length, inStyle, inRefresh);
    return start;
}

void CDirtyText::Insert(const char* inText, SInt32 inLength, const RGBColor* inStyle, Boolean inRefresh)
{
    try
    {
        Append(inText, inLength, inStyle, inRefresh);
        UserChangedText();
    }
    catch (const std::exception&)
    {
        // The log may lack this text; the view goes on.
    }
}

void CDirtyText::InsertColoured(const char* inText, SInt32 inLength, const RGBColor* inStyle,
                                Boolean inRefresh)
{
    try
    {
        const SInt32 start = Append(inText, inLength, inStyle, inRefresh);
        SetRangeColor(start, GetTextLength(), kErrorColor);
        SetSelectionRange(GetTextLength(), GetTextLength());
        UserChangedText();
    }
    catch (const std::exception&)
    {
    }
}

std::pair<std::size_t, bool> CDirtyText::LastStartOver(SInt32 inLength,
                                                       const std::vector<std::string>& inTexts)
{
    // As Append: a text is cut to the limit first, then the log starts over when
    // the text would take it past the limit.
    std::size_t first = 0;
    bool startedOver = false;
    SInt64 length = std::max<SInt32>(0, inLength);
    for (std::size_t i = 0; i < inTexts.size(); ++i)
    {
        const SInt64 added = std::min<SInt64>(SInt64(inTexts[i].size()), kMaxLength);
        if (length + added > kMaxLength)
        {
            length = 0;
            first = i;
            startedOver = true;
        }
        length += added;
    }
    return {first, startedOver};
}

void CDirtyText::InsertTexts(const std::vector<std::string>& inTexts, bool inStartOver)
{
    if (inTexts.empty() && !inStartOver)
        return;
    try
    {
        auto [first, startedOver] = LastStartOver(inStartOver ? 0 : GetTextLength(), inTexts);
        std::string kept;
        for (std::size_t i = first; i < inTexts.size(); ++i)
        {
            // Only the first text kept can pass the limit alone: its end stays.
            const std::string& text = inTexts[i];
            const std::size_t from = text.size() > std::size_t(kMaxLength) ? text.size() - kMaxLength : 0;
            kept.append(text, from);
        }
        if (inStartOver || startedOver)
        {
            SelectAll();
            LTextEditView::Insert("", 0, nullptr, false);
        }
        Append(kept.data(), SInt32(kept.size()), nullptr, true);
        UserChangedText();
    }
    catch (const std::exception&)
    {
        // The log may lack these texts; the view goes on.
    }
}

void CDirtyText::UserChangedText()
{
    if (mChanged)
        return;
    mChanged = true;
    LCommander::SetUpdateCommandStatus(true);
}
