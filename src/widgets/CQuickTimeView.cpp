/*
 * Shows one picture and keeps its last rendering. The setters end in Install, which swaps the
 * importer, drops the rendering and asks for a redraw. Draw renders again only when no rendering
 * exists or the frame's size has changed, and otherwise copies the kept pixels.
 */
#include "CQuickTimeView.h"

#include "CBitmapContext.h"
#include "CFixedString.h"

namespace
{
// How far the well reaches outside the frame (CImageImporter::Draw).
constexpr SInt16 kWellOutset = 8;
} // namespace

CQuickTimeView::CQuickTimeView(LStream* inStream) : LPlaceHolder(inStream) {}

CQuickTimeView::~CQuickTimeView() = default;

void CQuickTimeView::Install(std::unique_ptr<CImageImporter> inImage)
{
    mImage = std::move(inImage);
    // Without this, a new picture in a frame of the same size would still show the old pixels.
    mRendered.reset();
    Refresh();
}

void CQuickTimeView::SetImageFile(const FSRef& inFile)
{
    // Releases the old picture before the new importer is built, so the two are not held together.
    mImage.reset();
    Install(std::make_unique<CImageImporter>(inFile));
}

void CQuickTimeView::SetImageHandle(Handle inData)
{
    mImage.reset();
    Install(std::make_unique<CImageImporter>(inData));
}

void CQuickTimeView::SetImageURL(const char* inURL, const char* inUserName, const char* inPassword)
{
    mImage.reset();
    // A null login becomes an empty string.
    const CFixedString256 user(inUserName ? inUserName : "");
    const CFixedString256 password(inPassword ? inPassword : "");
    Install(std::make_unique<CImageImporter>(inURL, user.c_str(), password.c_str()));
}

void CQuickTimeView::SetImageResource(const char* inName, const char* inExtension)
{
    mImage.reset();
    Install(std::make_unique<CImageImporter>(inName, inExtension));
}

void CQuickTimeView::SetImage(std::unique_ptr<CImageImporter> inImage)
{
    mImage.reset();
    Install(std::move(inImage));
}

SInt16 CQuickTimeView::GetDrawingOutset() const
{
    return mImage ? kWellOutset : 0;
}

void CQuickTimeView::Draw(LCanvas& inCanvas)
{
    if (!mImage)
        return;
    Rect frame;
    CalcLocalFrameRect(frame);
    // A frame of 100 by 80 needs a bitmap of 116 by 96, with the picture's rectangle from (8, 8)
    // to (108, 88).
    const SInt32 width = RectWidth(frame) + 2 * kWellOutset;
    const SInt32 height = RectHeight(frame) + 2 * kWellOutset;
    if (!mRendered || mRendered->Width() != width || mRendered->Height() != height)
    {
        // If this fails, mRendered stays null and the next draw tries again.
        mRendered = CBitmapContext::Create(width, height);
        if (!mRendered)
            return;
        mImage->Draw(SImageRect{kWellOutset, kWellOutset, width - kWellOutset, height - kWellOutset},
                     *mRendered);
    }
    // Moves the origin out by the outset, so the picture's rectangle falls on the frame.
    inCanvas.DrawPixels(mRendered->Data(), width, height,
                        Point{SInt16(frame.top - kWellOutset), SInt16(frame.left - kWellOutset)});
}
