/*
 * Holds the name of the picture a view shows, taken from the caller or read after the view's own
 * fields, and records a change only when a different name arrives.
 */
#include "LPicture.h"

#include "LStream.h"

LPicture::LPicture(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, std::string inPictureName)
    : LView(inPaneInfo, inViewInfo), mPictureName(std::move(inPictureName))
{
}

LPicture::LPicture(LStream* inStream) : LView(inStream)
{
    Str255 name;
    inStream->ReadPString(name);
    mPictureName = PStringToText(name);
}

void LPicture::SetPictureName(std::string inPictureName)
{
    if (inPictureName == mPictureName)
        return;
    mPictureName = std::move(inPictureName);
    Changed(kPaneRedrawNeeded | kPaneValueChanged);
}
