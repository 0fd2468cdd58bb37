/*
 * Draws one heading button and keeps its pressed state in the control's value, 0 for up and 1 for
 * down. A click can only press it; it goes up when other code sets the value to 0.
 */
#include "CHeadingButton.h"

CHeadingButton::CHeadingButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt16 inTextTraitsID)
    : LControl(inPaneInfo, inValueMessage, 0, 0, 1), mTextTraitsID(inTextTraitsID)
{
}

StringPtr CHeadingButton::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mTitle, outDescriptor);
    return outDescriptor;
}

void CHeadingButton::SetDescriptor(ConstStr255Param inDescriptor)
{
    mTitle = PStringToText(inDescriptor);
    Changed(kPaneTextChanged | kPaneRedrawNeeded);
}

void CHeadingButton::SetTextAlignment(SInt16 inAlignment)
{
    mTextAlignment = inAlignment;
    Refresh();
}

void CHeadingButton::SetTextOffset(SInt16 inOffset)
{
    mTextOffset = inOffset;
    Refresh();
}

void CHeadingButton::Draw(LCanvas& inCanvas)
{
    Rect frame;
    CalcLocalFrameRect(frame);
    inCanvas.DrawHeadingButton(frame, mTitle, mTextOffset, mValue != 0, IsEnabled());
}

void CHeadingButton::HotSpotResult(SInt16)
{
    // A click on a button already down leaves the value alone, so it sets off no new message.
    if (mValue == 0)
        SetValue(1);
}
