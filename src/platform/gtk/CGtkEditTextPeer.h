#pragma once
// An edit field's peer: a GtkEntry that shows the field's text, selection and
// password form and follows its target. The field rules its text: typed keys go
// to the field (its key filters, a key broadcast before the key, its tab group)
// and the entry shows the result; what GTK edits itself (pasting, an input
// method) becomes the user's change of the whole text. GTK's own drag and drop
// of the entry is off: a press in the selection that moves is the field's click
// (which may drag the selection out through the drag model), a press that does
// not move places the insertion point. The field's drop hilite shows as GTK's.

#include "LPanePeer.h"

class LEditText;

class CGtkEditTextPeer : public LPanePeer
{
public:
    explicit CGtkEditTextPeer(LEditText* inField);
    ~CGtkEditTextPeer() override;

protected:
    void UpdateSelf(UInt32 inChanges) override;

private:
    LEditText* Field() const;
    SInt32 OffsetAt(double inX) const;
    bool InSelection(double inX) const;
    void ClickAt(double inX, double inY, guint inState, bool inMoved);

    static gboolean KeyPress(GtkWidget* inWidget, GdkEventKey* inEvent, gpointer inPeer);
    static void TextChanged(GtkEditable* inEditable, gpointer inPeer);
    static void SelectionChanged(GObject* inObject, GParamSpec* inSpec, gpointer inPeer);
    static gboolean FocusIn(GtkWidget* inWidget, GdkEventFocus* inEvent, gpointer inPeer);
    static gboolean ButtonPress(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);
    static gboolean Motion(GtkWidget* inWidget, GdkEventMotion* inEvent, gpointer inPeer);
    static gboolean ButtonRelease(GtkWidget* inWidget, GdkEventButton* inEvent, gpointer inPeer);

    bool mPressInSelection = false;
    double mPressX = 0;
    double mPressY = 0;
    guint mPressState = 0;
    bool mHilited = false;
};
