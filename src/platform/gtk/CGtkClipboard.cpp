/*
 * Keeps the program's text and picture in memory and registers them with GTK as promises, so that
 * bytes are handed over when someone pastes. Each put stores its form and then offers everything
 * kept; GTK calls back Provide for a paste and Cleared when the offer ends. While mOwner is set,
 * reads are answered from memory; otherwise they ask GTK and wait. The object's address is given
 * to GTK, so the destructor withdraws a standing offer.
 */
#include "CGtkClipboard.h"

#include "TextEncoding.h"

namespace
{
// Numbers that GTK passes back to Provide to tell which form is wanted.
enum : guint
{
    kInfoText = 1,
    kInfoPNG = 2,
};
} // namespace

CGtkClipboard::~CGtkClipboard()
{
    if (mOwner)
        gtk_clipboard_clear(Clipboard());
}

GtkClipboard* CGtkClipboard::Clipboard() const
{
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void CGtkClipboard::Clear()
{
    mText.reset();
    mPNG.reset();
    // Another program's contents are left alone; just an offer of our own is withdrawn.
    if (mOwner)
        gtk_clipboard_clear(Clipboard());
    mOwner = false;
}

void CGtkClipboard::PutText(std::string_view inProgramText)
{
    mText = ProgramTextToUTF8(inProgramText);
    Offer();
}

void CGtkClipboard::PutPNG(const std::vector<UInt8>& inPNG)
{
    mPNG = inPNG;
    Offer();
}

// Offers both kept forms together, so text put first is still available after a picture is put.
void CGtkClipboard::Offer()
{
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (mText)
        gtk_target_list_add_text_targets(list, kInfoText);
    if (mPNG)
        gtk_target_list_add(list, gdk_atom_intern_static_string("image/png"), 0, kInfoPNG);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    // Setting the owner again clears the previous offer first (Cleared runs then).
    mOwner = false;
    // With mOwner false during this call, Cleared leaves the newly stored values alone when it
    // runs for the previous offer.
    mOwner = gtk_clipboard_set_with_data(Clipboard(), targets, guint(count), &CGtkClipboard::Provide,
                                         &CGtkClipboard::Cleared, this);
    gtk_target_table_free(targets, count);
    // Null stands for all offered forms: a clipboard manager may store any of them.
    if (mOwner)
        gtk_clipboard_set_can_store(Clipboard(), nullptr, 0);
}

void CGtkClipboard::Provide(GtkClipboard*, GtkSelectionData* inData, guint inInfo, gpointer inSelf)
{
    auto* self = static_cast<CGtkClipboard*>(inSelf);
    // A form no longer kept leaves the selection data unset, which the requester sees as a failed
    // request.
    if (inInfo == kInfoText && self->mText)
        gtk_selection_data_set_text(inData, self->mText->c_str(), gint(self->mText->size()));
    else if (inInfo == kInfoPNG && self->mPNG)
        gtk_selection_data_set(inData, gdk_atom_intern_static_string("image/png"), 8, self->mPNG->data(),
                               gint(self->mPNG->size()));
}

void CGtkClipboard::Cleared(GtkClipboard*, gpointer inSelf)
{
    auto* self = static_cast<CGtkClipboard*>(inSelf);
    // Another owner took the clipboard: what was kept is no longer on it.
    if (self->mOwner)
    {
        self->mOwner = false;
        self->mText.reset();
        self->mPNG.reset();
    }
}

std::optional<std::string> CGtkClipboard::GetText()
{
    // When we own a picture but no text, the answer is nothing.
    if (mOwner)
        return mText ? std::optional<std::string>(UTF8ToProgramText(*mText)) : std::nullopt;
    gchar* text = gtk_clipboard_wait_for_text(Clipboard());
    if (!text)
        return std::nullopt;
    std::string result = UTF8ToProgramText(text);
    g_free(text);
    return result;
}

std::optional<std::vector<UInt8>> CGtkClipboard::GetPNG()
{
    if (mOwner)
        return mPNG;
    // Ready-made PNG bytes are preferred, as they need no decoding and encoding again.
    GtkSelectionData* data =
        gtk_clipboard_wait_for_contents(Clipboard(), gdk_atom_intern_static_string("image/png"));
    if (data)
    {
        gint length = 0;
        const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
        std::optional<std::vector<UInt8>> result;
        if (bytes && length > 0)
            result = std::vector<UInt8>(bytes, bytes + length);
        gtk_selection_data_free(data);
        if (result)
            return result;
    }
    // A picture in another form: as PNG.
    GdkPixbuf* picture = gtk_clipboard_wait_for_image(Clipboard());
    if (!picture)
        return std::nullopt;
    gchar* buffer = nullptr;
    gsize size = 0;
    std::optional<std::vector<UInt8>> result;
    if (gdk_pixbuf_save_to_buffer(picture, &buffer, &size, "png", nullptr, nullptr))
        result =
            std::vector<UInt8>(reinterpret_cast<UInt8*>(buffer), reinterpret_cast<UInt8*>(buffer) + size);
    // After a failed save the buffer is still null, which g_free accepts.
    g_free(buffer);
    g_object_unref(picture);
    return result;
}
