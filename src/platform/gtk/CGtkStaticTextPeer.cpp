/*
 * Shows static text in a wrapping label aligned to the top left, refreshed only when the pane's
 * text changes.
 */
#include "CGtkStaticTextPeer.h"

#include "LStaticText.h"
#include "TextEncoding.h"

#include <string>

CGtkStaticTextPeer::CGtkStaticTextPeer(LStaticText* inText) : LPanePeer(inText)
{
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // A word wider than the label is broken between characters.
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    SetWidget(label);
}

void CGtkStaticTextPeer::UpdateSelf(UInt32 inChanges)
{
    if (!(inChanges & kPaneTextChanged))
        return;
    // The platform's line ends are CR.
    std::string text = ProgramTextToUTF8(mPane->GetDescriptorText());
    // Replacing single bytes is sound in UTF-8, where a CR byte is never part of a longer
    // character.
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    gtk_label_set_text(GTK_LABEL(mWidget), text.c_str());
}
