#pragma once
// The class library's view: a pane that holds subpanes and has an image, its
// contents, which may be larger than its frame and scrolled inside it. The
// subpanes lie in the image (their locations are image coordinates), so
// scrolling moves them all. A view owns its subpanes and deletes them with itself.
//
// Subpanes are kept back to front: hit testing takes the front-most one.

#include "LPane.h"

#include <vector>

// What a view is built with beyond its pane part (and what its description
// holds after the pane's fields, in this order).
struct SViewInfo
{
    SDimension32 imageSize; // 0 by 0: the frame's size
    SPoint32 scrollPos;     // the image point at the frame's top-left
    SPoint32 scrollUnit{1, 1};
    bool reconcileOverhang = false;
};

class LView : public LPane
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("view");

    LView();
    LView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    // The pane's fields, then image width and height (32), scroll position h, v
    // (32), scroll unit h, v (16), reconcile overhang (8).
    explicit LView(LStream* inStream);
    // Deletes every subpane.
    ~LView() override;

    // ---- subpanes
    const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
    // Kept up by LPane::PutInside; not for other callers.
    void AddSubPane(LPane* inSub);
    void RemoveSubPane(LPane* inSub);
    void DeleteAllSubPanes();
    // This view or the first pane of that ID inside it (depth first, in order).
    LPane* FindPaneByID(PaneIDT inPaneID) override;
    template <class T> T* FindPaneByIDAs(PaneIDT inPaneID)
    {
        return dynamic_cast<T*>(FindPaneByID(inPaneID));
    }
    // The front-most visible subpane whose frame holds the point (port
    // coordinates); null when none does.
    LPane* FindSubPaneHitBy(SInt32 inHorizPort, SInt32 inVertPort) const;
    // The deepest visible pane under the point inside this view; null when the
    // point is outside it or no subpane holds it.
    LPane* FindDeepSubPaneContaining(SInt32 inHorizPort, SInt32 inVertPort) const;

    // ---- image
    void GetImageSize(SDimension32& outSize) const { outSize = mImageSize; }
    // The image's top-left in port coordinates.
    SPoint32 GetImagePortLocation() const;
    void GetScrollPosition(SPoint32& outPosition) const { outPosition = mScrollPosition; }
    virtual void ResizeImageTo(SInt32 inWidth, SInt32 inHeight, Boolean inRefresh);
    void ResizeImageBy(SInt32 inWidthDelta, SInt32 inHeightDelta, Boolean inRefresh);
    // Puts that image point at the frame's top-left.
    virtual void ScrollImageTo(SInt32 inLeft, SInt32 inTop, Boolean inRefresh);
    void ScrollImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh);
    // Scrolls without going past the image's edges; true when it scrolled.
    Boolean ScrollPinnedImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh);
    SPoint32 GetScrollUnit() const { return mScrollUnit; }
    void SetScrollUnit(const SPoint32& inUnit) { mScrollUnit = inUnit; }
    void SetReconcileOverhang(Boolean inReconcile) { mReconcileOverhang = inReconcile; }
    // With reconcile overhang on, scrolls back so the frame shows no space past
    // the image's bottom-right.
    void ReconcileFrameAndImage(Boolean inRefresh);

    // ---- coordinates
    void ImageToLocalPoint(const SPoint32& inImagePt, Point& outLocalPt) const;
    void LocalToImagePoint(const Point& inLocalPt, SPoint32& outImagePt) const;
    Boolean ImagePointIsInFrame(SInt32 inHorizImage, SInt32 inVertImage) const;
    SPoint32 GetLocalShift() const override;

    // ---- overrides
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void Click(SMouseDownEvent& ioMouseDown) override;
    void SuperShow() override;
    void SuperHide() override;
    void SuperEnable() override;
    void SuperDisable() override;
    void SuperActivate() override;
    void SuperDeactivate() override;

protected:
    void InitView(const SViewInfo& inInfo);
    // The subpanes moved relative to the frame (a scroll).
    void SubPanesMoved();

    SDimension32 mImageSize;
    SPoint32 mScrollPosition;
    SPoint32 mScrollUnit{1, 1};
    bool mReconcileOverhang = false;

private:
    std::vector<LPane*> mSubPanes;
};
