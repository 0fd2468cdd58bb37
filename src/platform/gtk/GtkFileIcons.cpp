/*
 * Asks GIO for a file's icon, loads it from the current icon theme and encodes the pixels as PNG.
 * A failure at one step leads to the generic icon or to an empty result, so callers see no error.
 */
#include "GtkFileIcons.h"

#include "GtkToolkit.h"

#include <gtk/gtk.h>

namespace
{
// Null when the theme has no such icon; otherwise the caller owns the pixbuf.
GdkPixbuf* LoadIcon(GIcon* inIcon, SInt32 inSide)
{
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (!theme || !inIcon)
        return nullptr;
    GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(theme, inIcon, inSide, GTK_ICON_LOOKUP_FORCE_SIZE);
    if (!info)
        return nullptr;
    GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr);
    g_object_unref(info);
    return pixbuf;
}
} // namespace

std::vector<UInt8> ThemeIconPNGForFile(const std::string& inPath, SInt32 inSide)
{
    std::vector<UInt8> png;
    if (!GtkToolkitStarted() || inSide <= 0)
        return png;
    GdkPixbuf* pixbuf = nullptr;
    GFile* file = g_file_new_for_path(inPath.c_str());
    // The kind as the desktop guesses it (from the name and the first bytes).
    if (GFileInfo* info =
            g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr))
    {
        // The GIcon belongs to info, so it is loaded before info is released.
        pixbuf = LoadIcon(g_file_info_get_icon(info), inSide);
        g_object_unref(info);
    }
    g_object_unref(file);
    // Also reached for a file that cannot be queried, such as a missing one.
    if (!pixbuf)
    {
        GIcon* generic = g_themed_icon_new("text-x-generic");
        pixbuf = LoadIcon(generic, inSide);
        g_object_unref(generic);
    }
    if (!pixbuf)
        return png;
    gchar* buffer = nullptr;
    gsize size = 0;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr))
        png.assign(reinterpret_cast<const UInt8*>(buffer), reinterpret_cast<const UInt8*>(buffer) + size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return png;
}
