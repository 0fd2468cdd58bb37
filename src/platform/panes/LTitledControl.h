#pragma once
// A control with a title (check boxes, radio buttons, bevel buttons, static
// text): the title is its descriptor. The base of those classes.

#include "LControl.h"

#include <string>

class LTitledControl : public LControl
{
public:
    LTitledControl(const SPaneInfo& inPaneInfo, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                   SInt32 inMaxValue, std::string inTitle, ResIDT inTextTraitsID = 0);
    // The control's fields, then the title (length-prefixed) and the text traits ID (16).
    explicit LTitledControl(LStream* inStream);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;
    ResIDT GetTextTraitsID() const { return mTextTraitsID; }
    void SetTextTraitsID(ResIDT inTraitsID);

protected:
    std::string mTitle;
    ResIDT mTextTraitsID = 0;
};
