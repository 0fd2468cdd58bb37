/*
 * Holds an icon's name, transform and alignment, and calls Changed when a setter brings a value
 * that differs from the stored one. The name has its own setter or comes from a stream, while the
 * two 16-bit numbers are set and read by tag. Other tags go on to LPane.
 */
#include "LIconPane.h"

#include "ControlData.h"
#include "LStream.h"

LIconPane::LIconPane(const SPaneInfo& inPaneInfo, std::string inIconName)
    : LPane(inPaneInfo), mIconName(std::move(inIconName))
{
}

LIconPane::LIconPane(LStream* inStream) : LPane(inStream)
{
    Str255 name;
    inStream->ReadPString(name);
    mIconName = PStringToText(name);
}

void LIconPane::SetIconName(std::string inIconName)
{
    if (inIconName == mIconName)
        return;
    mIconName = std::move(inIconName);
    Changed(kPaneRedrawNeeded | kPaneValueChanged);
}

OSErr LIconPane::SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData)
{
    // The tag picks the member, so both tags share the checking, comparing and announcing below.
    SInt16* field = inTag == kControlIconTransformTag   ? &mTransform
                    : inTag == kControlIconAlignmentTag ? &mAlignment
                                                        : nullptr;
    if (!field)
        return LPane::SetDataTag(inPart, inTag, inSize, inData);
    // The data goes into a local first, so an error from TakeTagData leaves the member as it was.
    SInt16 value = 0;
    if (const OSErr error = TakeTagData(value, inSize, inData))
        return error;
    if (value != *field)
    {
        *field = value;
        Changed(kPaneRedrawNeeded | kPaneValueChanged);
    }
    return noErr;
}

OSErr LIconPane::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                            SInt64* outActualSize) const
{
    if (inTag == kControlIconTransformTag)
        return CopyTagData(&mTransform, sizeof(mTransform), inBufferSize, outBuffer, outActualSize);
    if (inTag == kControlIconAlignmentTag)
        return CopyTagData(&mAlignment, sizeof(mAlignment), inBufferSize, outBuffer, outActualSize);
    return LPane::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
}
