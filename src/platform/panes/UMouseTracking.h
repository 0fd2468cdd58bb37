#pragma once
// The mouse while its button is down, for the code that follows it in a loop of
// its own (a drag that starts when the mouse moves, a column boundary dragged to
// a new place), as the platform's StillDown / GetMouse / WaitMouseMoved did.
//
// Where the mouse is comes from a source: the toolkit's layer installs one that
// waits for the next motion or release of the press being handled (running the
// toolkit's loop meanwhile); tests install a scripted one. Without a source the
// button counts as released where it went down. Main thread only.

#include "PaneTypes.h"

#include <deque>

struct SMouseStep
{
    Point wherePort;        // port coordinates of the window the press began in
    UInt16 modifiers = 0;   // the modifier keys at that moment
    bool buttonDown = true; // false: the button was released there
};

class LMouseTrackingSource
{
public:
    virtual ~LMouseTrackingSource() = default;
    // Waits for the next change of the mouse and returns it; once the button is
    // up every call answers the release again.
    virtual SMouseStep NextMouseStep() = 0;
};

class UMouseTracking
{
public:
    static void SetSource(LMouseTrackingSource* inSource);
    static LMouseTrackingSource* GetSource();

    // The next step of the press being handled (see LMouseTrackingSource).
    static SMouseStep NextStep(Point inDownWhere);
    // True when the mouse moves further than the drag threshold from inDownWhere
    // (port coordinates) before the button is released; false when it is released
    // first. Asked twice for one press, it answers without waiting again.
    static bool WaitMouseMoved(Point inDownWhere);
    // A new press begins: the answer of WaitMouseMoved is asked afresh.
    static void BeginPress();
    // The modifier keys at the last step seen (at the release once it came).
    static UInt16 GetLastModifiers() { return sLastModifiers; }

    // How far the mouse must move to start a drag, in pixels (either direction).
    static constexpr SInt16 kDragThreshold = 3;

private:
    static LMouseTrackingSource* sSource;
    static int sMovedAnswer; // -1 not asked, 0 released first, 1 moved
    static UInt16 sLastModifiers;
};

// A scripted mouse for tests: the steps are answered in order, then the last
// one again (a release when none was given).
class CScriptedMouse : public LMouseTrackingSource
{
public:
    void Add(const SMouseStep& inStep) { mSteps.push_back(inStep); }
    void MoveTo(SInt16 inH, SInt16 inV, UInt16 inModifiers = 0)
    {
        Add(SMouseStep{Point{inV, inH}, inModifiers, true});
    }
    void ReleaseAt(SInt16 inH, SInt16 inV, UInt16 inModifiers = 0)
    {
        Add(SMouseStep{Point{inV, inH}, inModifiers, false});
    }
    SMouseStep NextMouseStep() override;
    bool Empty() const { return mSteps.empty(); }

private:
    std::deque<SMouseStep> mSteps;
    SMouseStep mLast{Point{}, 0, false};
};
