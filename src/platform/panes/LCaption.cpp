/*
 * Keeps the caption as a string and converts it to and from length-prefixed strings at its edges.
 */
#include "LCaption.h"

#include "LStream.h"

LCaption::LCaption(const SPaneInfo& inPaneInfo, std::string inText, ResIDT inTextTraitsID)
    : LPane(inPaneInfo), mText(std::move(inText)), mTextTraitsID(inTextTraitsID)
{
    // A length byte counts to 255 at most, so a text of 300 bytes keeps its first 255.
    mText.resize(std::min<std::size_t>(mText.size(), 255));
}

LCaption::LCaption(LStream* inStream) : LPane(inStream)
{
    Str255 text;
    inStream->ReadPString(text);
    mText = PStringToText(text);
    *inStream >> mTextTraitsID;
}

StringPtr LCaption::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mText, outDescriptor);
    return outDescriptor;
}

void LCaption::SetDescriptor(ConstStr255Param inDescriptor)
{
    std::string text = PStringToText(inDescriptor);
    if (text == mText)
        return;
    mText = std::move(text);
    Changed(kPaneTextChanged);
}
