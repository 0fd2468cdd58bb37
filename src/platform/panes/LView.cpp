/*
 * Holds panes in an image that scrolls inside a frame, and passes clicks, resizes and state
 * changes down to them. The scroll position ties it together: it places the image in the port, it
 * decides where local coordinates start, and the scrolling methods go through ScrollImageTo, which
 * tells the subpanes they moved. Resizing the image or the frame ends by reconciling the two,
 * since either can leave empty space in view. The Super methods settle the view's own state
 * through LPane and then pass the change on if it matters to the subpanes.
 */
#include "LView.h"

#include "LStream.h"

#include <algorithm>

namespace
{
// Local coordinates are 16-bit: while the frame's part of the image lies within
// 16,384 pixels of its origin they are the image's own, else they start at the
// frame's top-left.
SInt32 LocalOrigin(SInt32 inScroll, SInt16 inFrameSize)
{
    constexpr SInt32 kLimit = 0x4000;
    return (inScroll > -kLimit && inScroll + inFrameSize < kLimit) ? 0 : inScroll;
}
} // namespace

LView::LView()
{
    InitView(SViewInfo{});
}

LView::LView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo) : LPane(inPaneInfo)
{
    InitView(inViewInfo);
}

LView::LView(LStream* inStream) : LPane(inStream)
{
    SViewInfo info;
    SInt16 unitH = 1;
    SInt16 unitV = 1;
    UInt8 reconcile = 0;
    *inStream >> info.imageSize.width >> info.imageSize.height >> info.scrollPos.h >> info.scrollPos.v >>
        unitH >> unitV >> reconcile;
    info.scrollUnit = SPoint32{unitH, unitV};
    info.reconcileOverhang = reconcile != 0;
    InitView(info);
}

void LView::InitView(const SViewInfo& inInfo)
{
    // Reads mFrameSize, so the pane part must be set up first. Only 0 by 0 takes the frame's size;
    // an image 0 wide and 500 high stays as given.
    mImageSize = inInfo.imageSize;
    if (mImageSize.width == 0 && mImageSize.height == 0)
        mImageSize = SDimension32{mFrameSize.width, mFrameSize.height};
    mScrollPosition = inInfo.scrollPos;
    mScrollUnit = inInfo.scrollUnit;
    mReconcileOverhang = inInfo.reconcileOverhang;
}

LView::~LView()
{
    DeleteAllSubPanes();
}

// A new subpane goes to the end of the list, which is the front. Null is ignored, and a pane
// already listed keeps its place.
void LView::AddSubPane(LPane* inSub)
{
    if (inSub && std::find(mSubPanes.begin(), mSubPanes.end(), inSub) == mSubPanes.end())
        mSubPanes.push_back(inSub);
}

void LView::RemoveSubPane(LPane* inSub)
{
    std::erase(mSubPanes, inSub);
}

// Deletes from the front-most back. The loop ends only because a pane takes itself off the list
// while it is deleted; one that stayed would be deleted again.
void LView::DeleteAllSubPanes()
{
    // Each subpane leaves the list as it goes.
    while (!mSubPanes.empty())
        delete mSubPanes.back();
}

LPane* LView::FindPaneByID(PaneIDT inPaneID)
{
    if (mPaneID == inPaneID)
        return this;
    for (LPane* sub : mSubPanes)
        if (LPane* found = sub->FindPaneByID(inPaneID))
            return found;
    return nullptr;
}

LPane* LView::FindSubPaneHitBy(SInt32 inHorizPort, SInt32 inVertPort) const
{
    for (auto it = mSubPanes.rbegin(); it != mSubPanes.rend(); ++it)
        if ((*it)->IsVisible() && (*it)->IsHitBy(inHorizPort, inVertPort))
            return *it;
    return nullptr;
}

LPane* LView::FindDeepSubPaneContaining(SInt32 inHorizPort, SInt32 inVertPort) const
{
    if (!PointIsInFrame(inHorizPort, inVertPort))
        return nullptr;
    LPane* hit = FindSubPaneHitBy(inHorizPort, inVertPort);
    // A subview with nothing under the point is itself the answer, so a null from the deeper
    // search falls through to it. With no hit the cast gives null as well, and null is returned.
    if (const auto* view = dynamic_cast<const LView*>(hit))
        if (LPane* deeper = view->FindDeepSubPaneContaining(inHorizPort, inVertPort))
            return deeper;
    return hit;
}

SPoint32 LView::GetImagePortLocation() const
{
    SPoint32 frame;
    GetFrameLocation(frame);
    // A frame at port 20, 50 scrolled to 0, 120 has its image's top-left at 20, -70.
    return SPoint32{frame.h - mScrollPosition.h, frame.v - mScrollPosition.v};
}

void LView::ResizeImageTo(SInt32 inWidth, SInt32 inHeight, Boolean inRefresh)
{
    if (inWidth == mImageSize.width && inHeight == mImageSize.height)
        return;
    mImageSize = SDimension32{inWidth, inHeight};
    Changed(kPaneFrameChanged | (inRefresh ? UInt32(kPaneRedrawNeeded) : 0u));
    // A shrunken image can end above the frame's bottom: 1000 cut to 400 in a frame 300 high,
    // scrolled to 500, goes back to 100 when reconciling is on.
    ReconcileFrameAndImage(inRefresh);
}

void LView::ResizeImageBy(SInt32 inWidthDelta, SInt32 inHeightDelta, Boolean inRefresh)
{
    ResizeImageTo(mImageSize.width + inWidthDelta, mImageSize.height + inHeightDelta, inRefresh);
}

// Takes the position as given, even negative or past the image's end; ScrollPinnedImageBy is the
// one that limits it.
void LView::ScrollImageTo(SInt32 inLeft, SInt32 inTop, Boolean inRefresh)
{
    if (inLeft == mScrollPosition.h && inTop == mScrollPosition.v)
        return;
    mScrollPosition = SPoint32{inLeft, inTop};
    SubPanesMoved();
    if (inRefresh)
        Refresh();
}

void LView::ScrollImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh)
{
    ScrollImageTo(mScrollPosition.h + inLeftDelta, mScrollPosition.v + inTopDelta, inRefresh);
}

Boolean LView::ScrollPinnedImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh)
{
    // Image 1000 and frame 300 allow 0 to 700: from 650 a step of 100 stops at 700, and a further
    // one returns false. An image smaller than the frame pins to 0.
    const auto pin = [](SInt32 inWanted, SInt32 inImage, SInt32 inFrame)
    { return std::max<SInt32>(0, std::min(inWanted, std::max<SInt32>(0, inImage - inFrame))); };
    const SInt32 left = pin(mScrollPosition.h + inLeftDelta, mImageSize.width, mFrameSize.width);
    const SInt32 top = pin(mScrollPosition.v + inTopDelta, mImageSize.height, mFrameSize.height);
    if (left == mScrollPosition.h && top == mScrollPosition.v)
        return false;
    ScrollImageTo(left, top, inRefresh);
    return true;
}

void LView::ReconcileFrameAndImage(Boolean inRefresh)
{
    if (!mReconcileOverhang)
        return;
    const SInt32 maxLeft = std::max<SInt32>(0, mImageSize.width - mFrameSize.width);
    const SInt32 maxTop = std::max<SInt32>(0, mImageSize.height - mFrameSize.height);
    // Only the far edges are limited; a negative scroll position stays as it is.
    ScrollImageTo(std::min(mScrollPosition.h, maxLeft), std::min(mScrollPosition.v, maxTop), inRefresh);
}

void LView::ImageToLocalPoint(const SPoint32& inImagePt, Point& outLocalPt) const
{
    outLocalPt.h = SInt16(inImagePt.h - LocalOrigin(mScrollPosition.h, mFrameSize.width));
    outLocalPt.v = SInt16(inImagePt.v - LocalOrigin(mScrollPosition.v, mFrameSize.height));
}

void LView::LocalToImagePoint(const Point& inLocalPt, SPoint32& outImagePt) const
{
    outImagePt.h = inLocalPt.h + LocalOrigin(mScrollPosition.h, mFrameSize.width);
    outImagePt.v = inLocalPt.v + LocalOrigin(mScrollPosition.v, mFrameSize.height);
}

Boolean LView::ImagePointIsInFrame(SInt32 inHorizImage, SInt32 inVertImage) const
{
    return inHorizImage >= mScrollPosition.h && inHorizImage < mScrollPosition.h + mFrameSize.width &&
           inVertImage >= mScrollPosition.v && inVertImage < mScrollPosition.v + mFrameSize.height;
}

SPoint32 LView::GetLocalShift() const
{
    const SPoint32 image = GetImagePortLocation();
    // What to add to a local point to get its port point. Past the 16-bit limit the scroll cancels
    // out: a frame at 50 scrolled to 20000 gives -19950 + 20000 = 50.
    return SPoint32{image.h + LocalOrigin(mScrollPosition.h, mFrameSize.width),
                    image.v + LocalOrigin(mScrollPosition.v, mFrameSize.height)};
}

void LView::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    if (inWidthDelta == 0 && inHeightDelta == 0)
        return;
    // An image as large as the frame stays so.
    const bool imageIsFrame = mImageSize.width == mFrameSize.width && mImageSize.height == mFrameSize.height;
    LPane::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    if (imageIsFrame)
        mImageSize = SDimension32{mFrameSize.width, mFrameSize.height};
    // A copy: a subpane may leave while it adapts.
    const std::vector<LPane*> subs = mSubPanes;
    // Subpanes get the change in size, not the new size, and adapt to it themselves.
    for (LPane* sub : subs)
        sub->AdaptToSuperFrameSize(inWidthDelta, inHeightDelta, inRefresh);
    // Last, because a taller frame can uncover space: image 500, frame 300 to 350, scroll 200
    // becomes 150.
    ReconcileFrameAndImage(inRefresh);
}

void LView::Click(SMouseDownEvent& ioMouseDown)
{
    if (LPane* hit = FindSubPaneHitBy(ioMouseDown.wherePort.h, ioMouseDown.wherePort.v))
        hit->Click(ioMouseDown);
    else
        LPane::Click(ioMouseDown);
}

void LView::SubPanesMoved()
{
    for (LPane* sub : mSubPanes)
        sub->Changed(kPaneFrameChanged);
}

// The states reach the subpanes: latent ones come on with the view.
void LView::SuperShow()
{
    LPane::SuperShow();
    // Asked after the base call: a view that is still not visible itself must not bring its
    // subpanes on.
    if (IsVisible())
        for (LPane* sub : std::vector<LPane*>(mSubPanes))
            sub->SuperShow();
}

void LView::SuperHide()
{
    // Read before the base call changes it. A view that was not visible has nothing to pass on;
    // disabling and deactivating work the same way.
    const bool wasVisible = IsVisible();
    LPane::SuperHide();
    if (wasVisible)
        for (LPane* sub : std::vector<LPane*>(mSubPanes))
            sub->SuperHide();
}

void LView::SuperEnable()
{
    LPane::SuperEnable();
    if (IsEnabled())
        for (LPane* sub : std::vector<LPane*>(mSubPanes))
            sub->SuperEnable();
}

void LView::SuperDisable()
{
    const bool wasEnabled = IsEnabled();
    LPane::SuperDisable();
    if (wasEnabled)
        for (LPane* sub : std::vector<LPane*>(mSubPanes))
            sub->SuperDisable();
}

void LView::SuperActivate()
{
    LPane::SuperActivate();
    if (IsActive())
        for (LPane* sub : std::vector<LPane*>(mSubPanes))
            sub->SuperActivate();
}

void LView::SuperDeactivate()
{
    const bool wasActive = IsActive();
    LPane::SuperDeactivate();
    if (wasActive)
        for (LPane* sub : std::vector<LPane*>(mSubPanes))
            sub->SuperDeactivate();
}
