/*
 * Extracts a PDF's text page by page through poppler functions that are looked up at run time. The
 * table of function pointers is filled once per process and kept even when loading failed, so
 * later PDFs fail at once without another try. ReadPDFText calls through the table only when it is
 * complete, and appends to outText without clearing it.
 */
#include "PDFText.h"

#include <poppler.h>

#include <dlfcn.h>

namespace
{
// poppler-glib, and what it draws in (cairo, fonts, images, X), is loaded on the
// first PDF only: most files a search meets are not PDFs, and loading those
// libraries cost most of the extractor's start.
struct SPoppler
{
    // The types come from poppler's own declarations; decltype does not evaluate its operand, so
    // naming the functions here does not call them.
    decltype(&poppler_document_new_from_file) mNewFromFile = nullptr;
    decltype(&poppler_document_get_n_pages) mPageCount = nullptr;
    decltype(&poppler_document_get_page) mPage = nullptr;
    decltype(&poppler_page_get_text) mPageText = nullptr;
    decltype(&g_object_unref) mUnref = nullptr;
    bool IsLoaded() const { return mNewFromFile && mPageCount && mPage && mPageText && mUnref; }
};

// A name the library lacks gives null, which IsLoaded then reports.
template <class F> void Find(void* inLibrary, const char* inName, F& outFunction)
{
    outFunction = reinterpret_cast<F>(::dlsym(inLibrary, inName));
}

const SPoppler& Poppler()
{
    static const SPoppler poppler = []
    {
        SPoppler functions;
        // The handle is not closed, since the pointers taken from it stay in use until the process
        // ends.
        void* library = ::dlopen(GLOSSMILL_POPPLER_GLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return functions;
        Find(library, "poppler_document_new_from_file", functions.mNewFromFile);
        Find(library, "poppler_document_get_n_pages", functions.mPageCount);
        Find(library, "poppler_document_get_page", functions.mPage);
        Find(library, "poppler_page_get_text", functions.mPageText);
        // GObject comes with poppler-glib.
        Find(library, "g_object_unref", functions.mUnref);
        return functions;
    }();
    return poppler;
}
} // namespace

bool ReadPDFText(const std::string& inPath, std::string& outText)
{
    const SPoppler& poppler = Poppler();
    if (!poppler.IsLoaded())
        return false;
    GError* error = nullptr;
    // inPath has to be absolute: GLib makes no URI from a relative path, and the read then fails.
    gchar* uri = g_filename_to_uri(inPath.c_str(), nullptr, &error);
    if (!uri)
    {
        g_clear_error(&error);
        return false;
    }
    PopplerDocument* document = poppler.mNewFromFile(uri, nullptr, &error);
    g_free(uri);
    if (!document)
    {
        g_clear_error(&error);
        return false;
    }
    const int pages = poppler.mPageCount(document);
    for (int i = 0; i < pages; ++i)
    {
        PopplerPage* page = poppler.mPage(document, i);
        // A page that cannot be had is skipped, and the result is still true.
        if (!page)
            continue;
        if (gchar* text = poppler.mPageText(page))
        {
            outText += text;
            outText += '\n'; // pages part their words
            g_free(text);
        }
        // Each page is released before the next is fetched, so a long document does not hold them
        // all in memory.
        poppler.mUnref(page);
    }
    poppler.mUnref(document);
    return true;
}
