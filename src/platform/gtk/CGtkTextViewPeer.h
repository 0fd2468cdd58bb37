#pragma once
// A styled text view's peer: a GtkTextView in a scrolled window showing the
// view's text (CR line ends as lines) in its runs' colours. Changes are applied
// from the first byte that changed (LTextEditView::TakeTextChange), so an append
// to a long log costs the appended part only; the view scrolled to its end shows
// the end. An editable view takes typed keys through its model.

#include "LPanePeer.h"

#include <map>

class LTextEditView;

class CGtkTextViewPeer : public LPanePeer
{
public:
    explicit CGtkTextViewPeer(LTextEditView* inView);

    GtkTextView* GetTextView() const { return GTK_TEXT_VIEW(mTextView); }
    GtkWidget* GetAccessibleWidget() const override { return mTextView; }

protected:
    void UpdateSelf(UInt32 inChanges) override;

private:
    LTextEditView* View() const;
    GtkTextTag* TagFor(UInt16 inRed, UInt16 inGreen, UInt16 inBlue);
    void ShowText(SInt32 inFrom);
    void ShowScroll();

    static gboolean KeyPress(GtkWidget* inWidget, GdkEventKey* inEvent, gpointer inPeer);
    static gboolean FocusIn(GtkWidget* inWidget, GdkEventFocus* inEvent, gpointer inPeer);

    GtkWidget* mTextView = nullptr;
    std::map<UInt64, GtkTextTag*> mTags; // by colour
    bool mShownAsUTF8 = false;           // how the text was read when last shown
};
