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

void CDirtyText::UserChangedText()
{
    if (mChanged)
        return;
    mChanged = true;
    LCommander::SetUpdateCommandStatus(true);
}
