/*
 * Keeps a control's title as a std::string, turning it into a Pascal string and back where callers
 * ask for or set the descriptor. The setters report a change only when the new value differs.
 */
#include "LTitledControl.h"

#include "LStream.h"

LTitledControl::LTitledControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue,
                               SInt32 inMinValue, SInt32 inMaxValue, std::string inTitle,
                               ResIDT inTextTraitsID)
    : LControl(inPaneInfo, inValueMessage, inValue, inMinValue, inMaxValue), mTitle(std::move(inTitle)),
      mTextTraitsID(inTextTraitsID)
{
    // A Pascal string counts its length in one byte, so a 300-byte title is cut to 255 here and
    // mTitle fits the Str255 of GetDescriptor.
    mTitle.resize(std::min<std::size_t>(mTitle.size(), 255));
}

LTitledControl::LTitledControl(LStream* inStream) : LControl(inStream)
{
    Str255 title;
    inStream->ReadPString(title);
    mTitle = PStringToText(title);
    *inStream >> mTextTraitsID;
}

StringPtr LTitledControl::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mTitle, outDescriptor);
    return outDescriptor;
}

void LTitledControl::SetDescriptor(ConstStr255Param inDescriptor)
{
    std::string title = PStringToText(inDescriptor);
    if (title == mTitle)
        return;
    mTitle = std::move(title);
    Changed(kPaneTextChanged);
}

void LTitledControl::SetTextTraitsID(ResIDT inTraitsID)
{
    if (inTraitsID == mTextTraitsID)
        return;
    mTextTraitsID = inTraitsID;
    Changed(kPaneRedrawNeeded);
}
