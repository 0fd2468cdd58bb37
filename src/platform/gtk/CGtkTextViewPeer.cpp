/*
 * Copies a text model into a GtkTextView and hands the user's typing and focus back to it.
 * UpdateSelf works in a fixed order: ShowText replaces the text from the first changed byte, then
 * the selection is set and ShowScroll follows, since both need the new text in the buffer. Model
 * offsets count bytes and GTK's count characters, so they pass through CharacterOffset. Keys that
 * KeyPress takes go to the model, not into the buffer, and show at a later update.
 */
#include "CGtkTextViewPeer.h"

#include "GtkEvents.h"
#include "LTextEditView.h"
#include "TextEncoding.h"
#include "TextOffsets.h"

#include <algorithm>
#include <string>

CGtkTextViewPeer::CGtkTextViewPeer(LTextEditView* inView) : LPanePeer(inView)
{
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
    // A scroll bar that is always there, beside the text: an overlaid one fades
    // in and out at each change, and each step of that redraws every line under it.
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
    mTextView = gtk_text_view_new();
    const UInt16 attributes = inView->GetAttributes();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(mTextView), (attributes & LTextEditView::kAttrEditable) != 0);
    gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(mTextView),
                                     (attributes & LTextEditView::kAttrEditable) != 0);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(mTextView), (attributes & LTextEditView::kAttrWordWrap)
                                                              ? GTK_WRAP_WORD_CHAR
                                                              : GTK_WRAP_NONE);
    gtk_container_add(GTK_CONTAINER(scrolled), mTextView);
    gtk_widget_show(mTextView);
    g_signal_connect(mTextView, "key-press-event", G_CALLBACK(&CGtkTextViewPeer::KeyPress), this);
    g_signal_connect(mTextView, "focus-in-event", G_CALLBACK(&CGtkTextViewPeer::FocusIn), this);
    // mWidget is the scrolled window, which ShowScroll relies on for its adjustment; the text view
    // inside is reached through mTextView.
    SetWidget(scrolled);
    TagWidget(mTextView);
}

LTextEditView* CGtkTextViewPeer::View() const
{
    return static_cast<LTextEditView*>(mPane);
}

GtkTextTag* CGtkTextViewPeer::TagFor(UInt16 inRed, UInt16 inGreen, UInt16 inBlue)
{
    // Three 16-bit channels side by side make one key: 0x1234, 0x5678, 0x9ABC give 0x123456789ABC.
    // Red is widened first, as a shift by 32 would overflow an int.
    const UInt64 key = (UInt64(inRed) << 32) | (UInt64(inGreen) << 16) | inBlue;
    if (auto found = mTags.find(key); found != mTags.end())
        return found->second;
    GdkRGBA color{inRed / 65535.0, inGreen / 65535.0, inBlue / 65535.0, 1.0};
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView));
    // The buffer's tag table owns the unnamed tag; mTags just borrows it, so one tag serves all
    // runs of a colour.
    GtkTextTag* tag = gtk_text_buffer_create_tag(buffer, nullptr, "foreground-rgba", &color, nullptr);
    mTags[key] = tag;
    return tag;
}

void CGtkTextViewPeer::ShowText(SInt32 inFrom)
{
    const std::string& text = View()->GetText();
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView));
    GtkTextIter start;
    GtkTextIter end;
    // An offset past the end, as after a cut, becomes the text's size, so the delete below still
    // drops the old tail.
    SInt32 from = std::clamp<SInt32>(inFrom, 0, SInt32(text.size()));
    // A text that stopped (or started) reading as UTF-8 reads differently before
    // the change too: all of it is shown again.
    if (IsValidUTF8(text) != mShownAsUTF8)
        from = 0;
    mShownAsUTF8 = IsValidUTF8(text);
    // The buffer still holds the old text while the offset is counted in the new one; that works
    // because the two agree before from.
    gtk_text_buffer_get_iter_at_offset(buffer, &start, CharacterOffset(text, from));
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_delete(buffer, &start, &end);
    // The runs from the change on, each in its colour; CR ends a line.
    const auto& runs = View()->GetRuns();
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        // A run ends where the next starts. With runs at 0, 5 and 12, 20 bytes of text and from 7,
        // the first is skipped, the second gives bytes 7 to 11 and the third 12 to 19.
        const SInt32 runEnd = i + 1 < runs.size() ? runs[i + 1].start : SInt32(text.size());
        const SInt32 segmentStart = std::max(runs[i].start, from);
        if (runEnd <= segmentStart)
            continue;
        std::string part = ProgramTextToUTF8(
            std::string_view(text).substr(std::size_t(segmentStart), std::size_t(runEnd - segmentStart)));
        std::replace(part.begin(), part.end(), '\r', '\n');
        gtk_text_buffer_get_end_iter(buffer, &end);
        const RGBColor& color = runs[i].color;
        gtk_text_buffer_insert_with_tags(buffer, &end, part.c_str(), int(part.size()),
                                         TagFor(color.red, color.green, color.blue), nullptr);
    }
}

void CGtkTextViewPeer::ShowScroll()
{
    SPoint32 scroll;
    SDimension32 image;
    SDimension16 frame;
    View()->GetScrollPosition(scroll);
    View()->GetImageSize(image);
    View()->GetFrameSize(frame);
    GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(mWidget));
    // Scrolled to its end: the end shows, however tall GTK lays the lines out.
    if (scroll.v > 0 && scroll.v + frame.height >= image.height)
    {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView));
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        // A mark, unlike an iterator, lets GTK finish the scroll after it has measured freshly
        // inserted lines.
        GtkTextMark* mark = gtk_text_buffer_get_mark(buffer, "quillfin-end");
        if (!mark)
            mark = gtk_text_buffer_create_mark(buffer, "quillfin-end", &end, FALSE);
        gtk_text_buffer_move_mark(buffer, mark, &end);
        gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(mTextView), mark);
    }
    else if (image.height > 0)
    {
        // The model's and GTK's heights can differ, so the position is carried over as a share:
        // 200 of 1000 with an upper of 1200 gives 240.
        gtk_adjustment_set_value(vertical,
                                 double(scroll.v) / image.height * gtk_adjustment_get_upper(vertical));
    }
}

void CGtkTextViewPeer::UpdateSelf(UInt32 inChanges)
{
    if (inChanges & kPaneTextChanged)
    {
        // Taken on a full update too, though the result is then unused. A negative offset leaves
        // the text alone.
        const SInt32 from = View()->TakeTextChange();
        if (inChanges == kPaneAllChanged)
            ShowText(0);
        else if (from >= 0)
            ShowText(from);
    }
    if (inChanges & (kPaneTextChanged | kPaneSelectionChanged))
    {
        SInt32 start = 0;
        SInt32 end = 0;
        View()->GetSelectionRange(start, end);
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(mTextView));
        GtkTextIter first;
        GtkTextIter last;
        gtk_text_buffer_get_iter_at_offset(buffer, &first, CharacterOffset(View()->GetText(), start));
        gtk_text_buffer_get_iter_at_offset(buffer, &last, CharacterOffset(View()->GetText(), end));
        gtk_text_buffer_select_range(buffer, &first, &last);
    }
    if (inChanges & (kPaneTextChanged | kPaneRedrawNeeded | kPaneFrameChanged))
        ShowScroll();
    if ((inChanges & kPaneTargetChanged) && View()->IsTarget() && !gtk_widget_has_focus(mTextView))
        gtk_widget_grab_focus(mTextView);
}

gboolean CGtkTextViewPeer::KeyPress(GtkWidget*, GdkEventKey* inEvent, gpointer inPeer)
{
    auto* peer = static_cast<CGtkTextViewPeer*>(inPeer);
    EventRecord key;
    // Control combinations are left to GTK and the window's handlers, as are keys for a view that
    // is not editable.
    if (!peer->mPane || (inEvent->state & GDK_CONTROL_MASK) ||
        !(peer->View()->GetAttributes() & LTextEditView::kAttrEditable) || !TranslateKeyEvent(inEvent, key))
        return FALSE;
    peer->View()->ProcessKeyPress(key);
    return TRUE;
}

gboolean CGtkTextViewPeer::FocusIn(GtkWidget*, GdkEventFocus*, gpointer inPeer)
{
    auto* peer = static_cast<CGtkTextViewPeer*>(inPeer);
    // IsUpdating keeps a focus grab made by UpdateSelf from being taken for the user's choice.
    if (!peer->IsUpdating() && peer->mPane && !peer->View()->IsTarget())
        LCommander::SwitchTarget(peer->View());
    return FALSE;
}
