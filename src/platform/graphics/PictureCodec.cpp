/*
 * Turns pictures into JPEG bytes, and image or PDF bytes into bitmap contexts. Decoding chooses by
 * content: data with a PDF header goes to poppler, everything else to the gdk-pixbuf loader, and
 * both paths end in a fresh CBitmapContext or null. Limits are checked in stages, on the byte
 * count, on the announced size and again when the context is created. The C libraries report
 * trouble in their own ways, libjpeg by a jump, the loader by return values, cairo by its status,
 * and here these become an empty result or null.
 */
#include "PictureCodec.h"

#include "CBitmapContextAccess.h"
#include "PosixIO.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poppler.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// ---- JPEG

struct JPEGError
{
    // Must stay the first member: JPEGErrorExit gets a pointer to the manager and casts it to the
    // whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's default handler ends the process, and this hook must not return, so it jumps back to
// the setjmp in CompressJPEG.
void JPEGErrorExit(j_common_ptr inInfo)
{
    std::longjmp(reinterpret_cast<JPEGError*>(inInfo->err)->jump, 1);
}

void JPEGQuiet(j_common_ptr) {}

// Premultiplied 0xAARRGGBB words to RGB over white.
void ToRGBOverWhite(const UInt8* inRow, SInt32 inWidth, UInt8* outRGB)
{
    for (SInt32 x = 0; x < inWidth; ++x)
    {
        UInt32 word;
        std::memcpy(&word, inRow + SInt64(x) * 4, sizeof word);
        // Premultiplied components do not exceed alpha, so the sums stay within 255. For
        // 0x80400000 alpha is 128 and background 127, giving red 64 + 127 = 191 and 127 for green
        // and blue.
        const unsigned background = 255 - (word >> 24);
        *outRGB++ = UInt8(((word >> 16) & 0xFF) + background);
        *outRGB++ = UInt8(((word >> 8) & 0xFF) + background);
        *outRGB++ = UInt8((word & 0xFF) + background);
    }
}

// Holds only plain C data, so the error path's longjmp skips no destructor.
bool CompressJPEG(const UInt8* inPixels, SInt32 inWidth, SInt32 inHeight, int inQuality, UInt8* ioRow,
                  unsigned char** outBytes, unsigned long* outLength)
{
    jpeg_compress_struct info;
    JPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JPEGErrorExit;
    error.manager.output_message = JPEGQuiet;
    // Returns 0 when set and 1 when JPEGErrorExit jumps back, so it has to come before the calls
    // that can fail.
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, outBytes, outLength);
    info.image_width = JDIMENSION(inWidth);
    info.image_height = JDIMENSION(inHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality of
    // their own, so ours comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, inQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // Rows go one at a time through ioRow, which must hold width × 3 bytes;
        // jpeg_write_scanlines advances next_scanline and so ends the loop.
        ToRGBOverWhite(inPixels + SInt64(info.next_scanline) * inWidth * 4, inWidth, ioRow);
        JSAMPROW row = ioRow;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// ---- image loaders

struct LoadWatch
{
    bool refused = false;
};

void OnSizePrepared(GdkPixbufLoader* inLoader, gint inWidth, gint inHeight, gpointer inWatch)
{
    if (IsAcceptedBitmapSize(inWidth, inHeight))
        return;
    static_cast<LoadWatch*>(inWatch)->refused = true;
    // A size of zero makes the loader stop before it allocates the pixels.
    gdk_pixbuf_loader_set_size(inLoader, 0, 0);
}

std::unique_ptr<CBitmapContext> FromPixbuf(GdkPixbuf* inPixbuf)
{
    const int width = gdk_pixbuf_get_width(inPixbuf);
    const int height = gdk_pixbuf_get_height(inPixbuf);
    const int channels = gdk_pixbuf_get_n_channels(inPixbuf);
    if (gdk_pixbuf_get_colorspace(inPixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(inPixbuf) != 8 || (channels != 3 && channels != 4))
        return nullptr;
    auto picture = CBitmapContext::Create(width, height);
    if (!picture)
        return nullptr;
    const int stride = gdk_pixbuf_get_rowstride(inPixbuf);
    const guchar* source = gdk_pixbuf_read_pixels(inPixbuf);
    UInt8* target = picture->Data();
    for (int y = 0; y < height; ++y)
    {
        // Source rows can be padded, so each start is computed from the stride rather than from
        // where the last row ended.
        const guchar* in = source + SInt64(y) * stride;
        UInt8* out = target + SInt64(y) * picture->RowBytes();
        for (int x = 0; x < width; ++x, in += channels, out += 4)
        {
            const unsigned alpha = channels == 4 ? in[3] : 255;
            // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The result
            // never exceeds alpha, which ToRGBOverWhite relies on.
            auto times = [alpha](unsigned c) { return (c * alpha + 127) / 255; };
            const UInt32 word = (alpha << 24) | (times(in[0]) << 16) | (times(in[1]) << 8) | times(in[2]);
            std::memcpy(out, &word, sizeof word);
        }
    }
    picture->PixelsChanged();
    return picture;
}

// The PNG loader draws what it has of a cut file without complaint; a PNG is
// whole when its chunks run on to the closing IEND chunk.
bool IsWholePNGOrOther(const UInt8* inBytes, SInt64 inLength)
{
    static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (inLength < 8 || std::memcmp(inBytes, kSignature, 8) != 0)
        return true;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the 12. A
    // 13-byte IHDR at 8 puts the next chunk at 33. Each step advances by at least 12, so the loop
    // ends, and a length reaching past the data ends it without IEND. Checksums are not looked at.
    for (SInt64 at = 8; at + 12 <= inLength;)
    {
        const SInt64 length =
            (SInt64(inBytes[at]) << 24) | (inBytes[at + 1] << 16) | (inBytes[at + 2] << 8) | inBytes[at + 3];
        if (std::memcmp(inBytes + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

std::unique_ptr<CBitmapContext> LoadImage(const void* inBytes, SInt64 inLength)
{
    if (!IsWholePNGOrOther(static_cast<const UInt8*>(inBytes), inLength))
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    LoadWatch watch;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &watch);
    // Fed in pieces so that a refused size stops the work at the next piece.
    constexpr SInt64 kPiece = 64 * 1024;
    const auto* bytes = static_cast<const guchar*>(inBytes);
    bool ok = true;
    for (SInt64 at = 0; ok && !watch.refused && at < inLength; at += kPiece)
    {
        // The last piece may be short: 150000 bytes go in as 65536, 65536 and 18928.
        const SInt64 piece = inLength - at < kPiece ? inLength - at : kPiece;
        ok = gdk_pixbuf_loader_write(loader, bytes + at, gsize(piece), nullptr);
    }
    // Closing after an error or a refusal reports that again; only its success counts.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok && !watch.refused;
    std::unique_ptr<CBitmapContext> picture;
    // The pixbuf belongs to the loader, so its pixels are copied before the loader is released.
    if (GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr)
        picture = FromPixbuf(pixbuf);
    g_object_unref(loader);
    return picture;
}
} // namespace

std::vector<UInt8> EncodeJPEG(const CBitmapContext& inPicture, int inQuality)
{
    std::vector<UInt8> result;
    const int quality = inQuality < 1 ? 1 : inQuality > 100 ? 100 : inQuality;
    // Allocated here rather than in CompressJPEG, where the jump would skip the vector's
    // destructor.
    std::vector<UInt8> row(std::size_t(inPicture.Width()) * 3);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (CompressJPEG(inPicture.Data(), inPicture.Width(), inPicture.Height(), quality, row.data(), &bytes,
                     &length))
        result.assign(bytes, bytes + length);
    std::free(bytes);
    return result;
}

bool IsPDFData(const void* inBytes, SInt64 inLength)
{
    // Readers accept the header anywhere in the first kilobyte.
    const SInt64 span = inLength < 1024 ? inLength : 1024;
    // A zero or negative length fails the span test, so memmem never gets it as a huge unsigned
    // size.
    return inBytes && span >= 5 && memmem(inBytes, std::size_t(span), "%PDF-", 5) != nullptr;
}

std::unique_ptr<CBitmapContext> RenderPDFFirstPage(const void* inBytes, SInt64 inLength)
{
    if (!inBytes || inLength <= 0 || inLength > kMaxPictureDataBytes)
        return nullptr;
    // Wraps the caller's bytes without copying, so they must stay in place until the document is
    // released, which happens before this function returns.
    GBytes* data = g_bytes_new_static(inBytes, gsize(inLength));
    PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, nullptr);
    g_bytes_unref(data);
    if (!document)
        return nullptr;
    std::unique_ptr<CBitmapContext> picture;
    PopplerPage* page =
        poppler_document_get_n_pages(document) > 0 ? poppler_document_get_page(document, 0) : nullptr;
    if (page)
    {
        double width = 0, height = 0;
        // Sizes come as fractions: 595.28 by 841.89 becomes a 595 by 841 picture. A NaN side fails
        // the comparisons below and leaves picture null.
        poppler_page_get_size(page, &width, &height);
        // Checked before the conversion so that a huge or broken size is refused, not wrapped.
        if (width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide)
            picture = CBitmapContext::Create(SInt32(width), SInt32(height));
        if (picture)
        {
            picture->SetFillColor(1, 1, 1, 1);
            picture->FillRect(0, 0, picture->Width(), picture->Height());
            cairo_t* cr = CBitmapContextAccess::Cairo(*picture);
            cairo_save(cr);
            poppler_page_render(page, cr);
            cairo_restore(cr);
            // A cairo context keeps its first error, so this one check covers the drawing before
            // it.
            if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
                picture.reset();
        }
        g_object_unref(page);
    }
    g_object_unref(document);
    return picture;
}

std::unique_ptr<CBitmapContext> DecodePicture(const void* inBytes, SInt64 inLength)
{
    if (!inBytes || inLength <= 0 || inLength > kMaxPictureDataBytes)
        return nullptr;
    if (IsPDFData(inBytes, inLength))
        return RenderPDFFirstPage(inBytes, inLength);
    return LoadImage(inBytes, inLength);
}

std::unique_ptr<CBitmapContext> DecodePictureFile(const char* inPath)
{
    if (!inPath)
        return nullptr;
    const CFileDescriptor file(::open(inPath, O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return nullptr;
    struct stat info;
    // Asked of the open descriptor, so size and kind are those of the very file read next.
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        info.st_size > kMaxPictureDataBytes)
        return nullptr;
    std::vector<UInt8> bytes(std::size_t(info.st_size));
    std::size_t have = 0;
    // Fewer bytes than fstat announced, as when the file shrinks meanwhile, count as no picture.
    if (ReadFully(file.Get(), bytes.data(), bytes.size(), have) != noErr || have != bytes.size())
        return nullptr;
    return DecodePicture(bytes.data(), SInt64(have));
}
