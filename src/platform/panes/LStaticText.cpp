/*
 * Serves a static text's contents and wrapped height through control data tags, and passes other
 * tags to LTitledControl. Both text tags write through SetDescriptorText and read from mTitle, so
 * they are two forms of one text.
 */
#include "LStaticText.h"

#include "ControlData.h"
#include "CoreFoundation.h"
#include "LDrawingPort.h"

LStaticText::LStaticText(const SPaneInfo& inPaneInfo, std::string inText, ResIDT inTextTraitsID)
    : LTitledControl(inPaneInfo, msg_Nothing, 0, 0, 0, std::move(inText), inTextTraitsID)
{
}

LStaticText::LStaticText(LStream* inStream) : LTitledControl(inStream) {}

OSErr LStaticText::SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData)
{
    switch (inTag)
    {
    case kControlStaticTextTextTag:
        // Size 0 is accepted even with a null pointer and gives an empty text.
        if (inSize < 0 || (inSize > 0 && !inData))
            return paramErr;
        // The length comes from inSize alone, so the bytes need no terminating zero.
        SetDescriptorText(std::string_view(static_cast<const char*>(inData), std::size_t(inSize)));
        return noErr;
    case kControlStaticTextCFStringTag:
    {
        CFStringRef text = nullptr;
        if (const OSErr error = TakeTagData(text, inSize, inData))
            return error;
        SetDescriptorText(ProgramTextFromCFString(text));
        return noErr;
    }
    default:
        return LTitledControl::SetDataTag(inPart, inTag, inSize, inData);
    }
}

OSErr LStaticText::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                              SInt64* outActualSize) const
{
    switch (inTag)
    {
    case kControlStaticTextTextTag:
        return CopyTagData(mTitle.data(), SInt64(mTitle.size()), inBufferSize, outBuffer, outActualSize);
    case kControlStaticTextCFStringTag:
    {
        // A null buffer of size 0 only asks for the size. This is answered before a string is
        // created, as nobody would receive it to release it.
        if (inBufferSize == 0 && !outBuffer)
            return CopyTagData(nullptr, TagDataSize<CFStringRef>(), 0, nullptr, outActualSize);
        // Checked before the creation for the same reason: a failed copy would leave the new
        // string without an owner.
        if (inBufferSize < SInt64(TagDataSize<CFStringRef>()) || !outBuffer)
            return errDataSizeMismatch;
        CFStringRef text = CreateCFStringFromProgramText(mTitle);
        return CopyTagData(&text, TagDataSize<CFStringRef>(), inBufferSize, outBuffer, outActualSize);
    }
    case kControlStaticTextTextHeightTag:
    {
        // Measured at the present frame width, so the answer can change when the pane is resized.
        SDimension16 size;
        GetFrameSize(size);
        const SInt16 height = MeasureWrappedTextHeight(mTitle, GetTextTraits(mTextTraitsID), size.width);
        return CopyTagData(&height, sizeof(height), inBufferSize, outBuffer, outActualSize);
    }
    default:
        return LTitledControl::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
    }
}
