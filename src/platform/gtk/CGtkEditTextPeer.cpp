/*
 * Keeps a GTK entry and the field's model in step in both directions. UpdateSelf pushes text,
 * selection, focus and drop hilite to the entry, and the entry's signals carry typing, other
 * edits, selection and focus back. The text, selection and focus handlers do nothing while
 * IsUpdating is true, so a push from the model does not return as a user's change. A press inside
 * the selection is held in mPressInSelection until motion or release decides between a drag and a
 * plain click. The model counts bytes of program text and GTK counts characters, so offsets are
 * converted on the way.
 */
#include "CGtkEditTextPeer.h"

#include "GtkEvents.h"
#include "LDragAndDrop.h"
#include "LEditText.h"
#include "TextEncoding.h"
#include "TextOffsets.h"

#include <gdk/gdkkeysyms.h>

CGtkEditTextPeer::CGtkEditTextPeer(LEditText* inField) : LPanePeer(inField)
{
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(entry), TRUE);
    // Drops reach the field through the drag model, not GTK's entry.
    gtk_drag_dest_unset(entry);
    gtk_widget_add_events(entry, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(entry, "key-press-event", G_CALLBACK(&CGtkEditTextPeer::KeyPress), this);
    g_signal_connect(entry, "changed", G_CALLBACK(&CGtkEditTextPeer::TextChanged), this);
    g_signal_connect(entry, "notify::cursor-position", G_CALLBACK(&CGtkEditTextPeer::SelectionChanged), this);
    g_signal_connect(entry, "notify::selection-bound", G_CALLBACK(&CGtkEditTextPeer::SelectionChanged), this);
    g_signal_connect(entry, "focus-in-event", G_CALLBACK(&CGtkEditTextPeer::FocusIn), this);
    g_signal_connect(entry, "button-press-event", G_CALLBACK(&CGtkEditTextPeer::ButtonPress), this);
    g_signal_connect(entry, "motion-notify-event", G_CALLBACK(&CGtkEditTextPeer::Motion), this);
    g_signal_connect(entry, "button-release-event", G_CALLBACK(&CGtkEditTextPeer::ButtonRelease), this);
    SetWidget(entry);
    // The field asks the entry where its characters lie.
    inField->SetCharacterLocator(
        [this](Point inLocalPoint)
        {
            // The locator gets a point in the pane's local coordinates; taking off the frame's
            // left edge gives the x within the entry that OffsetAt expects.
            Rect frame;
            mPane->CalcLocalFrameRect(frame);
            return OffsetAt(inLocalPoint.h - frame.left);
        });
}

CGtkEditTextPeer::~CGtkEditTextPeer()
{
    // The locator holds this peer's address, so it must come off the field before the peer goes.
    // If the pane went first there is nothing to clear.
    if (LEditText* field = Field())
        field->SetCharacterLocator(nullptr);
}

LEditText* CGtkEditTextPeer::Field() const
{
    return static_cast<LEditText*>(mPane);
}

SInt32 CGtkEditTextPeer::OffsetAt(double inX) const
{
    GtkEntry* entry = GTK_ENTRY(mWidget);
    gint offsetX = 0;
    gint offsetY = 0;
    // The layout's offset includes how far the entry has scrolled, so a point is matched to the
    // text that is visible under it.
    gtk_entry_get_layout_offsets(entry, &offsetX, &offsetY);
    PangoLayout* layout = gtk_entry_get_layout(entry);
    int index = 0;
    int trailing = 0;
    // Pango measures in 1/PANGO_SCALE of a pixel. trailing is 0 on the left half of a character
    // and more on the right half, so the result is the nearest gap between characters.
    pango_layout_xy_to_index(layout, int((inX - offsetX) * PANGO_SCALE), 0, &index, &trailing);
    // The layout shows the entry's text (bullets for a password): back to the text.
    const int textIndex = gtk_entry_layout_index_to_text_index(entry, index);
    const char* text = gtk_entry_get_text(entry);
    // In "aéb", a point on the right half of é gives textIndex 1 (a byte index), so one character
    // lies before it; trailing adds 1, and offset 2 is the gap after é.
    const glong characters = g_utf8_pointer_to_offset(text, text + textIndex) + trailing;
    return SInt32(ProgramByteOffset(Field()->GetText(), int(characters)));
}

bool CGtkEditTextPeer::InSelection(double inX) const
{
    SInt32 start = 0;
    SInt32 end = 0;
    Field()->GetSelection(start, end);
    // An empty selection holds no point, so a press at a bare insertion point is left to GTK.
    if (start == end)
        return false;
    const SInt32 at = OffsetAt(inX);
    // The end is exclusive: with bytes 2 to 5 selected, offsets 2, 3 and 4 are inside and 5 is
    // not.
    return at >= start && at < end;
}

void CGtkEditTextPeer::UpdateSelf(UInt32 inChanges)
{
    LEditText* field = Field();
    GtkEntry* entry = GTK_ENTRY(mWidget);
    if (inChanges & kPaneTextChanged)
    {
        gtk_entry_set_visibility(entry, !field->IsPassword());
        gtk_entry_set_text(entry, ProgramTextToUTF8(field->GetText()).c_str());
    }
    // Setting the entry's text loses its selection, so a text change has to put the selection back
    // too, and after the text.
    if (inChanges & (kPaneTextChanged | kPaneSelectionChanged))
    {
        SInt32 start = 0;
        SInt32 end = 0;
        field->GetSelection(start, end);
        gtk_editable_select_region(GTK_EDITABLE(entry), CharacterOffset(field->GetText(), start),
                                   CharacterOffset(field->GetText(), end));
    }
    // FocusIn leaves the target alone after this grab, since the field is the target already; the
    // two do not chase each other.
    if ((inChanges & kPaneTargetChanged) && field->IsTarget() && !gtk_widget_has_focus(mWidget))
        gtk_widget_grab_focus(mWidget);
    if (inChanges & kPaneRedrawNeeded)
    {
        auto* area = dynamic_cast<LDragAndDrop*>(mPane);
        const bool hilite = area && area->IsDropHilited();
        // A redraw can be asked for without a change of hilite. Comparing with mHilited keeps
        // GTK's highlight and unhighlight calls paired.
        if (hilite != mHilited)
        {
            hilite ? gtk_drag_highlight(mWidget) : gtk_drag_unhighlight(mWidget);
            mHilited = hilite;
        }
    }
}

// A key that TranslateKeyEvent cannot turn into an event record goes on to GTK, and an edit it
// makes there comes back through TextChanged.
gboolean CGtkEditTextPeer::KeyPress(GtkWidget*, GdkEventKey* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    EventRecord key;
    // Command keys (Ctrl) are GTK's own editing (copy, paste) or the menus'.
    if (!peer->mPane || (inEvent->state & GDK_CONTROL_MASK) || !TranslateKeyEvent(inEvent, key))
        return FALSE;
    peer->Field()->ProcessKeyPress(key);
    // The field had it, whatever it did: GTK must not edit the text too.
    return TRUE;
}

void CGtkEditTextPeer::TextChanged(GtkEditable* inEditable, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    gchar* text = gtk_editable_get_chars(inEditable, 0, -1);
    const std::string programText = UTF8ToProgramText(text ? text : "");
    g_free(text);
    // Compared as program text, so a report that leaves the field's text as it was is not passed
    // on as the user's change.
    if (programText != peer->Field()->GetText())
        peer->Field()->UserReplaceText(programText);
}

void CGtkEditTextPeer::SelectionChanged(GObject*, GParamSpec*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    if (peer->IsUpdating() || !peer->mPane)
        return;
    gint start = 0;
    gint end = 0;
    // GTK reports no bounds when nothing is selected; the insertion point then serves as both
    // ends.
    if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(peer->mWidget), &start, &end))
        start = end = gtk_editable_get_position(GTK_EDITABLE(peer->mWidget));
    const std::string& text = peer->Field()->GetText();
    peer->Field()->SetSelection(SInt32(ProgramByteOffset(text, start)), SInt32(ProgramByteOffset(text, end)));
}

gboolean CGtkEditTextPeer::FocusIn(GtkWidget*, GdkEventFocus*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    if (!peer->IsUpdating() && peer->mPane && !peer->Field()->IsTarget())
        LCommander::SwitchTarget(peer->Field());
    // FALSE lets GTK's own focus handling run as well, which the entry needs to show its cursor.
    return FALSE;
}

void CGtkEditTextPeer::ClickAt(double inX, double inY, guint inState, bool inMoved)
{
    Rect frame;
    mPane->CalcPortFrameRect(frame);
    SMouseDownEvent mouse;
    mouse.macEvent.what = mouseDown;
    mouse.macEvent.modifiers = TranslateModifiers(inState);
    // The point is v first, then h. With the frame's top at 40 and left at 100, x 12.7 and y 5
    // become v 45, h 112: the cast cuts the fraction off.
    mouse.wherePort = Point{SInt16(frame.top + inY), SInt16(frame.left + inX)};
    mouse.movedBeforeRelease = inMoved;
    mPane->Click(mouse);
}

gboolean CGtkEditTextPeer::ButtonPress(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    // GTK sends double and triple clicks as event types of their own, so they fall through here
    // and still select a word or the line.
    if (!peer->mPane || inEvent->button != GDK_BUTTON_PRIMARY || inEvent->type != GDK_BUTTON_PRESS ||
        !peer->Field()->IsTarget() || !peer->InSelection(inEvent->x))
        return FALSE; // GTK places the insertion point or selects
    // In the selection: whether it is a drag is known once the mouse moves.
    peer->mPressInSelection = true;
    peer->mPressX = inEvent->x;
    peer->mPressY = inEvent->y;
    // The modifiers are kept with the point, so a drag that starts later is reported with the keys
    // held at the press.
    peer->mPressState = inEvent->state;
    return TRUE;
}

gboolean CGtkEditTextPeer::Motion(GtkWidget* inWidget, GdkEventMotion* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    if (!peer->mPressInSelection || !peer->mPane)
        return FALSE;
    // Below the threshold the motion is swallowed, so GTK does not start selecting while the press
    // is undecided.
    if (!gtk_drag_check_threshold(inWidget, int(peer->mPressX), int(peer->mPressY), int(inEvent->x),
                                  int(inEvent->y)))
        return TRUE;
    // Cleared before the click, so events that arrive while the field handles it are not taken for
    // the same press.
    peer->mPressInSelection = false;
    // The click is reported where the button went down, which is inside the selection; the pointer
    // may have left it by now.
    peer->ClickAt(peer->mPressX, peer->mPressY, peer->mPressState, true);
    return TRUE;
}

gboolean CGtkEditTextPeer::ButtonRelease(GtkWidget*, GdkEventButton* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkEditTextPeer*>(inPeer);
    if (!peer->mPressInSelection || !peer->mPane)
        return FALSE;
    peer->mPressInSelection = false;
    peer->ClickAt(inEvent->x, inEvent->y, inEvent->state, false);
    return TRUE;
}
