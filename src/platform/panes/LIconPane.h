#pragma once
// The class library's icon pane: a pane showing an icon (a picture file of the
// program's resources, or any picture file), aligned in its frame and drawn with
// a transform (normal, disabled, selected). Its data: 'trfm' and 'algn' (16-bit).

#include "LPane.h"

#include <string>

class LIconPane : public LPane
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("icnp");

    enum : SInt16
    {
        kTransformNone = 0,
        kTransformDisabled = 1,
        kTransformSelected = 0x4000,
        kAlignNone = 0,
        kAlignAbsoluteCenter = 5,
    };

    LIconPane(const SPaneInfo& inPaneInfo, std::string inIconName);
    // The pane's fields, then the icon's name (length-prefixed: a file of the
    // program's resources, or an absolute path).
    explicit LIconPane(LStream* inStream);

    const std::string& GetIconName() const { return mIconName; }
    void SetIconName(std::string inIconName);
    SInt16 GetTransform() const { return mTransform; }
    SInt16 GetAlignment() const { return mAlignment; }

    OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData) override;
    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;

private:
    std::string mIconName;
    SInt16 mTransform = kTransformNone;
    SInt16 mAlignment = kAlignAbsoluteCenter;
};
