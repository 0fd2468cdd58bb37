#pragma once
// A window's peer: a GtkWindow whose content is a GtkLayout holding the window's
// subpanes. The window is placed and sized by the model's global content bounds
// (static gravity: the position is the content's). What the user does to the
// window reaches the model: moves and resizes (PlatformBoundsChanged; without the
// live-resize attribute a resize reaches it once the size has settled), the close
// box (AttemptClose), activation (Select), clicks on the content (ClickInContent),
// keys nobody else took (the menus' command keys, then the target commander),
// and help tags (the window's help-content callback, shown after the tag delay).
// A regular window shows the program's menu bar above its content; the window's
// bounds stay those of the content.

#include "LPanePeer.h"
#include "PaneTypes.h"
#include "TickClock.h"

#include <memory>

class CGtkMenuBar;
class LWindow;

class CGtkWindowPeer : public LPanePeer
{
public:
    explicit CGtkWindowPeer(LWindow* inWindow);
    ~CGtkWindowPeer() override;

    GtkLayout* GetChildContainer() override { return mContent; }
    GtkWidget* GetContent() const { return GTK_WIDGET(mContent); }
    // The window's menu bar; null for a window without one (a dialog).
    CGtkMenuBar* GetMenuBar() const { return mMenuBar.get(); }

protected:
    void UpdatePlacement() override;
    void UpdateSelf(UInt32 inChanges) override;

private:
    LWindow* Window() const;
    void BoundsReported();
    // A sheet is transient for its parent and modal within their window group.
    void UpdateSheet();
    // The height the menu bar takes above the content (0 without one).
    gint MenuBarHeight() const;

    static gboolean DeleteEvent(GtkWidget* inWidget, GdkEvent* inEvent, gpointer inPeer);
    static gboolean ConfigureEvent(GtkWidget* inWidget, GdkEventConfigure* inEvent, gpointer inPeer);
    static gboolean FocusIn(GtkWidget* inWidget, GdkEventFocus* inEvent, gpointer inPeer);
    static gboolean KeyPress(GtkWidget* inWidget, GdkEventKey* inEvent, gpointer inPeer);
    // Before GTK's own bindings of the window take them (and stop them there):
    // the menu key and Shift+F10 for the target's context menu, Return and Enter
    // for a table that is the target.
    static gboolean KeyPressFirst(GtkWidget* inWidget, GdkEventKey* inEvent, gpointer inPeer);
    static gboolean ButtonPress(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);
    static gboolean QueryTooltip(GtkWidget* inWidget, gint inX, gint inY, gboolean inKeyboard,
                                 GtkTooltip* inTooltip, gpointer inPeer);
    static gboolean SizeSettled(gpointer inPeer);
    static gboolean RetriggerTooltip(gpointer inPeer);

    GtkLayout* mContent = nullptr;
    std::unique_ptr<CGtkMenuBar> mMenuBar;
    GtkWindowGroup* mSheetGroup = nullptr; // while the window is a sheet
    guint mSettleSource = 0;
    guint mTooltipSource = 0;
    Rect mPendingBounds;
    bool mWasFront = false;
    // The help tag under the pointer and since when (for the tag delay).
    Rect mTagRect;
    MonotonicClock::time_point mTagSince;
};
