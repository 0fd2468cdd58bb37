/*
 * Writes a picture as file bytes in a named format and lists the formats on offer. PNG and JPEG go
 * to the program's own encoders, PDF is drawn through a cairo stream surface, and another name
 * must appear in the list before the picture is copied over white and given to a gdk-pixbuf saver.
 * The list is built anew on each call from the savers gdk-pixbuf reports, with PDF added by hand.
 * Encoders here return an empty vector when the library reports failure, so emptiness is the error
 * sign.
 */
#include "PictureExport.h"

#include "PictureCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <cairo-pdf.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace
{
// Called by cairo with each run of PDF output. A C++ exception must not pass through cairo's C
// frames, so a failed allocation becomes a status, which EncodePDF later reads from the surface.
cairo_status_t AppendBytes(void* inBytes, const unsigned char* inData, unsigned int inLength)
{
    auto* out = static_cast<std::vector<UInt8>*>(inBytes);
    try
    {
        out->insert(out->end(), inData, inData + inLength);
    }
    catch (const std::bad_alloc&)
    {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The picture's pixels as a cairo surface (no copy; valid while the picture lives).
cairo_surface_t* SurfaceOf(const CBitmapContext& inPicture)
{
    // Data() finishes pending drawing; the surface only reads the pixels.
    auto* pixels = const_cast<UInt8*>(inPicture.Data());
    return cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, inPicture.Width(),
                                               inPicture.Height(), int(inPicture.RowBytes()));
}

// Straight RGB over white, as the savers without alpha want it.
GdkPixbuf* PixbufOverWhite(const CBitmapContext& inPicture)
{
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, inPicture.Width(), inPicture.Height());
    if (!pixbuf)
        return nullptr;
    guchar* out = gdk_pixbuf_get_pixels(pixbuf);
    // Rows can be padded past width × 3 bytes, so the stride sets where each one starts.
    const int outStride = gdk_pixbuf_get_rowstride(pixbuf);
    const UInt8* in = inPicture.Data();
    for (SInt32 y = 0; y < inPicture.Height(); ++y)
    {
        const auto* row = reinterpret_cast<const UInt32*>(in + y * inPicture.RowBytes());
        guchar* target = out + std::size_t(y) * std::size_t(outStride);
        for (SInt32 x = 0; x < inPicture.Width(); ++x)
        {
            const UInt32 pixel = row[x];
            const UInt32 white = 255 - (pixel >> 24); // premultiplied: add the white behind
            // For 0x80008000 white is 127, so the pixel becomes 127, 255, 127.
            target[0] = guchar(((pixel >> 16) & 0xFF) + white);
            target[1] = guchar(((pixel >> 8) & 0xFF) + white);
            target[2] = guchar((pixel & 0xFF) + white);
            target += 3;
        }
    }
    return pixbuf;
}

std::vector<UInt8> EncodeWithSaver(const CBitmapContext& inPicture, const char* inFormat, int inQuality)
{
    std::vector<UInt8> bytes;
    GdkPixbuf* pixbuf = PixbufOverWhite(inPicture);
    if (!pixbuf)
        return bytes;
    gchar* buffer = nullptr;
    gsize length = 0;
    gboolean saved = FALSE;
    // Options are key and value strings closed by a null, and each saver is given just those meant
    // for it. inQuality counts only in the webp and avif branch.
    if (std::strcmp(inFormat, "tiff") == 0)
        saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, inFormat, nullptr, "compression", "5",
                                          nullptr); // LZW: lossless and smaller
    else if (std::strcmp(inFormat, "webp") == 0 || std::strcmp(inFormat, "avif") == 0)
    {
        // Option values go in as text: 0 becomes "1" and 250 becomes "100".
        const std::string quality = std::to_string(std::clamp(inQuality, 1, 100));
        saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, inFormat, nullptr, "quality",
                                          quality.c_str(), nullptr);
    }
    else
        saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, inFormat, nullptr, nullptr);
    if (saved && buffer)
        bytes.assign(reinterpret_cast<const UInt8*>(buffer), reinterpret_cast<const UInt8*>(buffer) + length);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string inText)
{
    for (char& c : inText)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return inText;
}

// Takes over the null-ended list and frees it after copying; a null list gives an empty vector.
std::vector<std::string> TextList(gchar** inList)
{
    std::vector<std::string> list;
    for (gchar** item = inList; item && *item; ++item)
        list.push_back(Lower(*item));
    g_strfreev(inList);
    return list;
}
} // namespace

std::vector<SPictureFormat> WritablePictureFormats()
{
    std::vector<SPictureFormat> formats;
    // The list cells are the caller's to free but the formats stay the library's, so g_slist_free
    // alone is enough at the end.
    GSList* list = gdk_pixbuf_get_formats();
    for (GSList* item = list; item; item = item->next)
    {
        auto* format = static_cast<GdkPixbufFormat*>(item->data);
        if (!gdk_pixbuf_format_is_writable(format) || gdk_pixbuf_format_is_disabled(format))
            continue;
        // Both strings are fresh copies, freed once entry holds its own.
        gchar* name = gdk_pixbuf_format_get_name(format);
        gchar* description = gdk_pixbuf_format_get_description(format);
        SPictureFormat entry{name ? name : "", description ? description : "",
                             TextList(gdk_pixbuf_format_get_extensions(format)),
                             TextList(gdk_pixbuf_format_get_mime_types(format))};
        g_free(name);
        g_free(description);
        if (entry.mName.empty() || entry.mName == "ico" || entry.mExtensions.empty())
            continue;
        // JPEG files are mostly named .jpg.
        if (entry.mName == "jpeg")
        {
            // Erasing before inserting avoids a duplicate: jpeg, jpe, jpg becomes jpg, jpeg, jpe.
            std::erase(entry.mExtensions, "jpg");
            entry.mExtensions.insert(entry.mExtensions.begin(), "jpg");
        }
        formats.push_back(std::move(entry));
    }
    g_slist_free(list);
    // PNG and JPEG first, in that order; the rest keep the savers' order.
    const auto rank = [](const SPictureFormat& inFormat) {
        return inFormat.mName == "png" ? 0 : inFormat.mName == "jpeg" ? 1 : 2;
    };
    // A stable sort keeps equal ranks in their order: tiff, jpeg, bmp, png becomes png, jpeg,
    // tiff, bmp.
    std::stable_sort(formats.begin(), formats.end(),
                     [&](const SPictureFormat& a, const SPictureFormat& b) { return rank(a) < rank(b); });
    formats.push_back({"pdf", "PDF", {"pdf"}, {"application/pdf"}});
    return formats;
}

std::vector<UInt8> EncodePDF(const CBitmapContext& inPicture)
{
    std::vector<UInt8> bytes;
    cairo_surface_t* document =
        cairo_pdf_surface_create_for_stream(&AppendBytes, &bytes, inPicture.Width(), inPicture.Height());
    // If this yields an error surface, using it as the source puts cr in an error state, so the
    // status check below covers it too.
    cairo_surface_t* picture = SurfaceOf(inPicture);
    cairo_t* cr = cairo_create(document);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    // Finishing writes the rest of the document through AppendBytes, so bytes is complete and the
    // surface status final only after it. The status must be read before the surface is destroyed.
    cairo_surface_finish(document);
    const bool written = drawn && cairo_surface_status(document) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(document);
    cairo_surface_destroy(picture);
    // Drops a partly written document so that failure shows as empty.
    if (!written)
        bytes.clear();
    return bytes;
}

std::vector<UInt8> EncodePicture(const CBitmapContext& inPicture, std::string_view inFormat, int inQuality)
{
    // Names match in either case, but an extension is not a name: "JPEG" reaches the JPEG branch
    // and "jpg" does not.
    const std::string format = Lower(std::string(inFormat));
    if (format == "png")
        return inPicture.EncodePNG();
    if (format == "jpeg")
        return EncodeJPEG(inPicture, std::clamp(inQuality, 1, 100));
    if (format == "pdf")
        return EncodePDF(inPicture);
    // The names png, jpeg and pdf have returned by now, so only the other savers can match.
    for (const SPictureFormat& known : WritablePictureFormats())
        if (known.mName == format)
            return EncodeWithSaver(inPicture, format.c_str(), inQuality);
    return {};
}
