#include "PDFText.h"

#include <poppler.h>

bool ReadPDFText(const std::string& inPath, std::string& outText)
{
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(inPath.c_str(), nullptr, &error);
    if (!uri)
    {
        g_clear_error(&error);
        return false;
    }
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!document)
    {
        g_clear_error(&error);
        return false;
    }
    const int pages = poppler_document_get_n_pages(document);
    for (int i = 0; i < pages; ++i)
    {
        PopplerPage* page = poppler_document_get_page(document, i);
        if (!page)
            continue;
        if (gchar* text = poppler_page_get_text(page))
        {
            outText += text;
            outText += '\n'; // pages part their words
            g_free(text);
        }
        g_object_unref(page);
    }
    g_object_unref(document);
    return true;
}
