#pragma once
// The class library's static text: a control that shows a text (its title and
// descriptor), wrapped at its width. Its data: 'text' (the text's bytes), 'cfst'
// (the text as a CFString; a read hands the caller a new one) and 'thei' (the
// height the wrapped text needs, 16-bit).

#include "LTitledControl.h"

class LStaticText : public LTitledControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("stxt");

    LStaticText(const SPaneInfo& inPaneInfo, std::string inText, ResIDT inTextTraitsID = 0);
    // The control's fields, then the text and the text traits ID.
    explicit LStaticText(LStream* inStream);

    OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData) override;
    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;
};
