#pragma once
// The view that runs a drag of a boundary (a column edge of a resizable heading):
// it encloses the heading and its table, follows the mouse until the button goes
// up, keeps the dragged strip inside a limit region, shows a gray bar where the
// strip is (in XOR mode on the platform, an overlay here) unless the target
// resizes live, and tells a target (CResizerTarget) where the drag began, each
// step and where it ended. The loop neither yields nor handles other events, so
// the cooperative threads wait while a boundary is dragged.

#include "LCanvas.h"
#include "LOffscreenView.h"
#include "LRegion.h"
#include "XORDrawing.h"

class CResizerTrackerView : public LOffscreenView, public XORDrawing, public LDrawable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("RzTk");
    // Directions of a drag.
    static constexpr SInt16 kVertical = 1;
    static constexpr SInt16 kHorizontal = 2;

    // What the tracker reports to; points are port coordinates. The defaults do nothing.
    class CResizerTarget
    {
    public:
        virtual ~CResizerTarget() = default;
        virtual void ResizerBegin(Point /*inStart*/) {}
        virtual void ResizerMove(Point /*inPrevious*/, Point /*inCurrent*/, const LRegion& /*inLimit*/) {}
        virtual void ResizerEnd(Point /*inEnd*/) {}
    };

    // The view's fields; no data of its own.
    explicit CResizerTrackerView(LStream* inStream);

    // Follows the mouse from inStartPort until the button is released (port
    // coordinates throughout). inStripPort is the dragged strip, inLimitRegion
    // where it may go. False, with nothing done, for a direction that is neither,
    // an empty limit, or a strip at least as long as the limit in that direction;
    // otherwise whether the mouse was followed at least once.
    Boolean TrackResizer(Point inStartPort, SInt16 inDirection, CResizerTarget* inTarget,
                         const Rect& inStripPort, const LRegion& inLimitRegion, Boolean inLive);
    bool IsTracking() const { return mTracking; }

    void Draw(LCanvas& /*inCanvas*/) override {}
    void DrawOverlay(LCanvas& inCanvas) override;

protected:
    // The strip's bar across the whole view, cut to the limit (local coordinates).
    void CalcXORRegion(LRegion& outRegion) override;
    void XORChanged() override { Refresh(); }
    // The point clamped into the limit's bounds, and so far from its edges in the
    // tracked direction that the whole strip stays inside.
    virtual Point ConstrainPoint(Point inPoint) const;
    virtual bool PointChanged(Point inPoint) const;

private:
    LRegion mLimitRegion; // port coordinates; empty between drags
    Point mStartPoint;
    Point mCurrentPoint;
    SInt16 mOffsetBefore = 0;
    SInt16 mOffsetAfter = 0;
    bool mTracking = false;
    SInt16 mDirection = kHorizontal;
};
