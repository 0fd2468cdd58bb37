/*
 * Runs a boundary drag as one blocking loop: it cuts the limit to the view, records where in the
 * strip the mouse took hold, then constrains and reports each step until the button is up. The bar
 * is worked out from the current point, the two offsets, the direction and the limit, which the
 * loop shares with the drawing methods through members. These must therefore be set before the
 * first draw and cleared only after the bar is erased.
 */
#include "CResizerTrackerView.h"

#include "UMouseTracking.h"

#include <algorithm>

CResizerTrackerView::CResizerTrackerView(LStream* inStream) : LOffscreenView(inStream) {}

Boolean CResizerTrackerView::TrackResizer(Point inStartPort, SInt16 inDirection, CResizerTarget* inTarget,
                                          const Rect& inStripPort, const LRegion& inLimitRegion,
                                          Boolean inLive)
{
    if ((inDirection != kVertical && inDirection != kHorizontal) || inLimitRegion.IsEmpty())
        return false;
    // What may be drawn in: the view's frame in the port, cut to the limit.
    Rect portFrame;
    CalcPortFrameRect(portFrame);
    const LRegion clip = LRegion::Intersection(LRegion(portFrame), inLimitRegion);
    const Rect bounds = clip.Bounds();
    const bool horizontal = inDirection == kHorizontal;
    // The strip must be shorter than the cut limit, so that the two edge limits in ConstrainPoint
    // cannot cross.
    if (horizontal ? RectWidth(inStripPort) >= RectWidth(bounds)
                   : RectHeight(inStripPort) >= RectHeight(bounds))
        return false;

    const SInt16 savedBefore = mOffsetBefore;
    const SInt16 savedAfter = mOffsetAfter;
    const SInt16 savedDirection = mDirection;
    mLimitRegion = clip;
    mStartPoint = mCurrentPoint = inStartPort;
    // With a strip from 99 to 102 and a click at 100, 1 pixel lies before the point and 2 after
    // it; the strip keeps this position under the mouse.
    mOffsetBefore =
        horizontal ? SInt16(inStartPort.h - inStripPort.left) : SInt16(inStartPort.v - inStripPort.top);
    mOffsetAfter =
        horizontal ? SInt16(inStripPort.right - inStartPort.h) : SInt16(inStripPort.bottom - inStartPort.v);
    mDirection = inDirection;
    if (inTarget)
        inTarget->ResizerBegin(mStartPoint);
    if (!inLive)
        XORDraw();
    mTracking = true;

    bool tracked = false;
    for (;;)
    {
        const SMouseStep step = UMouseTracking::NextStep(mCurrentPoint);
        if (!step.buttonDown)
            break;
        const Point previous = mCurrentPoint;
        const Point point = ConstrainPoint(step.wherePort);
        if (PointChanged(point))
        {
            mCurrentPoint = point;
            if (!inLive)
                XORUpdate();
        }
        // Reported at each step, even when the point stayed put; both points are then equal.
        if (inTarget)
            inTarget->ResizerMove(previous, mCurrentPoint, mLimitRegion);
        tracked = true;
    }

    mTracking = false;
    if (!inLive)
        XORErase();
    // This is the last constrained point: the step that finds the button up ends the loop before
    // its position is used.
    if (inTarget)
        inTarget->ResizerEnd(mCurrentPoint);
    mLimitRegion.Clear();
    mStartPoint = mCurrentPoint = Point{};
    mOffsetBefore = savedBefore;
    mOffsetAfter = savedAfter;
    mDirection = savedDirection;
    return tracked;
}

Point CResizerTrackerView::ConstrainPoint(Point inPoint) const
{
    const Rect bounds = mLimitRegion.Bounds();
    Point point = inPoint;
    point.h = std::clamp<SInt16>(point.h, bounds.left, SInt16(std::max(bounds.left, bounds.right)));
    point.v = std::clamp<SInt16>(point.v, bounds.top, SInt16(std::max(bounds.top, bounds.bottom)));
    if (mDirection == kHorizontal)
    {
        // In a limit from 50 to 200 with offsets 1 and 2, h stays within 51 to 198, so the strip
        // can touch 50 and 200 but not pass them.
        point.h = std::max<SInt16>(point.h, SInt16(bounds.left + mOffsetBefore));
        point.h = std::min<SInt16>(point.h, SInt16(bounds.right - mOffsetAfter));
    }
    else
    {
        point.v = std::max<SInt16>(point.v, SInt16(bounds.top + mOffsetBefore));
        point.v = std::min<SInt16>(point.v, SInt16(bounds.bottom - mOffsetAfter));
    }
    return point;
}

bool CResizerTrackerView::PointChanged(Point inPoint) const
{
    return inPoint.h != mCurrentPoint.h || inPoint.v != mCurrentPoint.v;
}

void CResizerTrackerView::CalcXORRegion(LRegion& outRegion)
{
    outRegion.Clear();
    // Without at least one pixel on both sides of the point there is no bar; the initial offsets
    // of 0 give none.
    if (mOffsetBefore < 1 || mOffsetAfter < 1)
        return;
    Rect bar;
    CalcPortFrameRect(bar);
    if (mDirection == kHorizontal)
    {
        bar.left = SInt16(mCurrentPoint.h - mOffsetBefore);
        bar.right = SInt16(mCurrentPoint.h + mOffsetAfter);
    }
    else
    {
        bar.top = SInt16(mCurrentPoint.v - mOffsetBefore);
        bar.bottom = SInt16(mCurrentPoint.v + mOffsetAfter);
    }
    outRegion = LRegion::Intersection(LRegion(bar), mLimitRegion);
    // Port to local coordinates.
    const SPoint32 shift = GetLocalShift();
    outRegion.Offset(SInt16(-shift.h), SInt16(-shift.v));
}

void CResizerTrackerView::DrawOverlay(LCanvas& inCanvas)
{
    inCanvas.PaintXORRegion(GetXORRegion());
}
