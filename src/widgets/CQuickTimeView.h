#pragma once
// The picture view: one picture in a placeholder's frame, from a file, image data,
// a URL fetched with the site's login, or a shipped resource (CImageImporter). It
// draws a well just outside its frame and the picture fitted inside; a view that
// was never given a picture draws nothing, not even the well. Each setter drops
// the previous picture and asks for one redraw.

#include "CImageImporter.h"
#include "LCanvas.h"
#include "LPlaceHolder.h"

#include <memory>

class CBitmapContext;

class CQuickTimeView : public LPlaceHolder, public LDrawable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CQTV");

    explicit CQuickTimeView(LStream* inStream);
    ~CQuickTimeView() override;

    void SetImageFile(const FSRef& inFile);
    void SetImageHandle(Handle inData);
    // The user name and password are the configuration's site login (at most 255
    // bytes each are used).
    void SetImageURL(const char* inURL, const char* inUserName, const char* inPassword);
    void SetImageResource(const char* inName, const char* inExtension);
    // A picture read elsewhere (null: no picture, and no well).
    void SetImage(std::unique_ptr<CImageImporter> inImage);

    // The importer of the picture shown; null before a setter ran.
    const CImageImporter* GetImage() const { return mImage.get(); }

    void Draw(LCanvas& inCanvas) override;
    EAccessibleRole GetAccessibleRole() const override { return EAccessibleRole::kImage; }
    SInt16 GetDrawingOutset() const override;

private:
    void Install(std::unique_ptr<CImageImporter> inImage);

    std::unique_ptr<CImageImporter> mImage;
    // The last drawing (well and picture) at the frame's size, kept between redraws.
    std::unique_ptr<CBitmapContext> mRendered;
};
