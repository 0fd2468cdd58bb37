/*
 * Builds a label aligned to the top left for a caption and, when the change mask reports new text,
 * hands it the pane's descriptor converted to UTF-8.
 */
#include "CGtkCaptionPeer.h"

#include "LCaption.h"
#include "TextEncoding.h"

CGtkCaptionPeer::CGtkCaptionPeer(LCaption* inCaption) : LPanePeer(inCaption)
{
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    SetWidget(label);
}

void CGtkCaptionPeer::UpdateSelf(UInt32 inChanges)
{
    if (inChanges & kPaneTextChanged)
        gtk_label_set_text(GTK_LABEL(mWidget), ProgramTextToUTF8(mPane->GetDescriptorText()).c_str());
}
