#pragma once
// The class library's push button: a control with a title that broadcasts its
// value message when clicked. A dialog's default button also answers Return.

#include "LControl.h"

#include <string>

class LPushButton : public LControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("push");

    LPushButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::string inTitle,
                ResIDT inTextTraitsID = 0);
    // The control's fields, then the title (length-prefixed) and the text traits ID (16).
    explicit LPushButton(LStream* inStream);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;
    ResIDT GetTextTraitsID() const { return mTextTraitsID; }

    Boolean IsDefaultButton() const { return mIsDefault; }
    void SetDefaultButton(Boolean inDefault);

    // 'dflt' (one byte): whether it is the default button.
    OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData) override;
    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;

protected:
    void HotSpotResult(SInt16 inHotSpot) override;

private:
    std::string mTitle;
    ResIDT mTextTraitsID = 0;
    bool mIsDefault = false;
};
