// The plug-in's further exports: texts kept for the caller, and MIME types of
// file names from the desktop's shared MIME database (through GIO).

#include "PageliftExports.h"

#include <cstring>
#include <string>

#include <gio/gio.h>

extern "C"
{
    const char* LocalizedStringNS(const char* inUTF8)
    {
        // Kept for the run, as the caller does not free it; the texts asked for are few.
        return g_intern_string(inUTF8 ? inUTF8 : "");
    }

    char* MimeTypeForPath(const char* inPath)
    {
        if (!inPath || !*inPath)
            return nullptr;
        const char* slash = std::strrchr(inPath, '/');
        const char* name = slash ? slash + 1 : inPath;
        const char* dot = std::strrchr(name, '.');
        // A folder's path, a name without an extension and a name that is only an
        // extension (".profile") have none.
        if (!*name || !dot || dot == name || !dot[1])
            return nullptr;
        // By the name alone: the database's type for its extension; none when unknown.
        gchar* type = g_content_type_guess(name, nullptr, 0, nullptr);
        gchar* mime = type && !g_content_type_is_unknown(type) ? g_content_type_get_mime_type(type) : nullptr;
        g_free(type);
        char* result = mime ? ::strdup(mime) : nullptr;
        g_free(mime);
        return result;
    }
} // extern "C"
