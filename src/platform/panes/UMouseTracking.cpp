/*
 * Feeds press-tracking loops one mouse step at a time from the installed source, keeping the
 * modifiers of the latest step. WaitMouseMoved stores its verdict until BeginPress clears it, so
 * each new press must start with BeginPress.
 */
#include "UMouseTracking.h"

#include <cstdlib>

LMouseTrackingSource* UMouseTracking::sSource = nullptr;
int UMouseTracking::sMovedAnswer = -1;
UInt16 UMouseTracking::sLastModifiers = 0;

void UMouseTracking::SetSource(LMouseTrackingSource* inSource)
{
    sSource = inSource;
}

LMouseTrackingSource* UMouseTracking::GetSource()
{
    return sSource;
}

void UMouseTracking::BeginPress()
{
    sMovedAnswer = -1;
}

SMouseStep UMouseTracking::NextStep(Point inDownWhere)
{
    // Without a source the step is a release at inDownWhere with the last known modifiers, so
    // waiting loops end.
    const SMouseStep step =
        sSource ? sSource->NextMouseStep() : SMouseStep{inDownWhere, sLastModifiers, false};
    sLastModifiers = step.modifiers;
    return step;
}

bool UMouseTracking::WaitMouseMoved(Point inDownWhere)
{
    if (sMovedAnswer >= 0)
        return sMovedAnswer == 1;
    for (;;)
    {
        const SMouseStep step = NextStep(inDownWhere);
        if (!step.buttonDown)
        {
            sMovedAnswer = 0;
            return false;
        }
        // Each axis is tested alone: from (10, 10), h = 13 counts as moved, while (12, 12) does
        // not.
        if (std::abs(step.wherePort.h - inDownWhere.h) >= kDragThreshold ||
            std::abs(step.wherePort.v - inDownWhere.v) >= kDragThreshold)
        {
            sMovedAnswer = 1;
            return true;
        }
    }
}

SMouseStep CScriptedMouse::NextMouseStep()
{
    if (!mSteps.empty())
    {
        mLast = mSteps.front();
        mSteps.pop_front();
        return mLast;
    }
    mLast.buttonDown = false;
    return mLast;
}
