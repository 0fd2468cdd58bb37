/*
 * Gives a control a title and a default mark, and answers a press by broadcasting its value
 * message. The title is held as ordinary text but comes and goes through length-prefixed strings,
 * which limits it to 255 bytes. The default mark can be set directly or by data tag, with the same
 * effect.
 */
#include "LPushButton.h"

#include "ControlData.h"
#include "LStream.h"

LPushButton::LPushButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::string inTitle,
                         ResIDT inTextTraitsID)
    : LControl(inPaneInfo, inValueMessage, 0, 0, 0), mTitle(std::move(inTitle)), mTextTraitsID(inTextTraitsID)
{
    // A length-prefixed string counts its bytes in one byte, so a title of 300 bytes is cut to
    // 255; shorter ones keep their size.
    mTitle.resize(std::min<std::size_t>(mTitle.size(), 255));
}

LPushButton::LPushButton(LStream* inStream) : LControl(inStream)
{
    Str255 title;
    inStream->ReadPString(title);
    mTitle = PStringToText(title);
    *inStream >> mTextTraitsID;
}

StringPtr LPushButton::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mTitle, outDescriptor);
    return outDescriptor;
}

void LPushButton::SetDescriptor(ConstStr255Param inDescriptor)
{
    std::string title = PStringToText(inDescriptor);
    // Setting the same title again leaves the pending changes alone.
    if (title == mTitle)
        return;
    mTitle = std::move(title);
    Changed(kPaneTextChanged);
}

void LPushButton::SetDefaultButton(Boolean inDefault)
{
    if (inDefault == mIsDefault)
        return;
    mIsDefault = inDefault;
    Changed(kPaneRedrawNeeded);
}

// The hot spot's number is ignored: whichever one is reported, the button sends its one message.
void LPushButton::HotSpotResult(SInt16)
{
    BroadcastValueMessage();
}

OSErr LPushButton::SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData)
{
    if (inTag != kControlPushButtonDefaultTag)
        return LControl::SetDataTag(inPart, inTag, inSize, inData);
    UInt8 isDefault = 0;
    if (const OSErr error = TakeTagData(isDefault, inSize, inData))
        return error;
    // Goes through the setter so that a changed mark also asks for a redraw.
    SetDefaultButton(isDefault != 0);
    return noErr;
}

OSErr LPushButton::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                              SInt64* outActualSize) const
{
    if (inTag != kControlPushButtonDefaultTag)
        return LControl::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
    const UInt8 isDefault = mIsDefault ? 1 : 0;
    return CopyTagData(&isDefault, 1, inBufferSize, outBuffer, outActualSize);
}
