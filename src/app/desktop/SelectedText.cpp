/*
 * Carries the caller's callback through the toolkit's C interface as a heap object, which the
 * reply handler calls and then deletes.
 */
#include "SelectedText.h"

#include <gtk/gtk.h>

namespace
{
using Receiver = std::function<void(const std::string&)>;

void Received(GtkClipboard*, const gchar* inText, gpointer inReceiver)
{
    auto* receiver = static_cast<Receiver*>(inReceiver);
    (*receiver)(inText ? inText : "");
    delete receiver;
}
} // namespace

void RequestSelectedText(std::function<void(const std::string& inText)> inReceive)
{
    GtkClipboard* selection = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    // Allocated because the reply comes after this function returns.
    gtk_clipboard_request_text(selection, &Received, new Receiver(std::move(inReceive)));
}
