#pragma once
// The class library's picture: a view showing a picture (a file of the program's
// resources, or any picture file) at its natural size from its top-left.

#include "LView.h"

#include <string>

class LPicture : public LView
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("pict");

    LPicture(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, std::string inPictureName);
    // The view's fields, then the picture's name (length-prefixed).
    explicit LPicture(LStream* inStream);

    const std::string& GetPictureName() const { return mPictureName; }
    void SetPictureName(std::string inPictureName);

private:
    std::string mPictureName;
};
