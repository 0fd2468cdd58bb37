#pragma once
// What the toolkit's layer hears of the panes. A pane that changes (frame, text,
// visibility, ...) collects the kinds of change in its pending set and tells the
// observer only on the first change since the observer last took the set, so a
// thread that sets a caption a thousand times between two passes of the loop
// costs one notice and one update of the widget. The observer brings the widgets
// up to date on the main thread; whoever holds the run token may change a pane.

#include "MacTypes.h"

class LPane;

// Kinds of change, or-ed together in a pane's pending set.
enum EPaneChange : UInt32
{
    kPaneFrameChanged = 1u << 0,   // location or size
    kPaneVisibleChanged = 1u << 1, // shown or hidden
    kPaneEnabledChanged = 1u << 2,
    kPaneActiveChanged = 1u << 3,
    kPaneTextChanged = 1u << 4, // the descriptor (a window's title)
    kPaneValueChanged = 1u << 5,
    kPaneRedrawNeeded = 1u << 6,
    kPaneSubPanesChanged = 1u << 7,   // a subpane came (its peer is to be made)
    kPaneWindowChanged = 1u << 8,     // a window's attributes, layer or order
    kPaneTargetChanged = 1u << 9,     // the pane (a field) became the target or stopped being it
    kPaneSelectionChanged = 1u << 10, // a field's or text view's selection
    kPaneMenuChanged = 1u << 11,      // the menu bar (a window shows it)
    kPaneCellsChanged = 1u << 12,     // a table's rows, selection or cells (CAccessibleTable's notes)
    kPaneNameChanged = 1u << 13,      // the accessible name or the caption that labels the pane
    kPaneAllChanged = 0xFFFFFFFFu,
};

class LPaneObserver
{
public:
    virtual ~LPaneObserver() = default;

    // The pane's pending set was empty and now holds a change (the pane's own
    // thread, whoever holds the run token).
    virtual void PaneChanged(LPane* inPane) = 0;
    // The pane is being destroyed: forget it (any thread that holds the token).
    virtual void PaneDeleted(LPane* inPane) = 0;
    // Brings every pending change to the screen now rather than at the next pass
    // (a window that must redraw at once); a no-op off the main thread.
    virtual void UpdateNow() = 0;
};
