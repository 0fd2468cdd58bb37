#pragma once
// The class library's caption: a pane showing one text, which is its descriptor.

#include "LPane.h"

#include <string>

class LCaption : public LPane
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("capt");

    LCaption(const SPaneInfo& inPaneInfo, std::string inText, ResIDT inTextTraitsID = 0);
    // The pane's fields, then the text (length-prefixed) and the text traits ID (16).
    explicit LCaption(LStream* inStream);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;
    ResIDT GetTextTraitsID() const { return mTextTraitsID; }

private:
    std::string mText;
    ResIDT mTextTraitsID = 0;
};
