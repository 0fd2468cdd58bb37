/*
 * Draws the web view's whole document into a bitmap, encodes it and sends it to the clipboard or a
 * file. SnapshotWebView makes the bitmap for the three public ways out: ImageWebWindow asks the
 * user for a path, while SaveWebViewImage and SaveWebViewPDF take a folder and a name. Files end
 * in WriteSnapshotFile, which also stores the URL in gImageURL with them, so that URL has to be
 * set before the save. Failures travel as false, null or empty bytes, with the words in outError.
 */
#include "PageSnapshots.h"

#include "CExporterInfo.h"
#include "Clipboard.h"
#include "CoreFoundation.h"
#include "DesktopOpen.h"
#include "ExtendedAttributes.h"
#include "FileReferences.h"
#include "FileSystem.h"
#include "PictureExport.h"
#include "Preferences.h"
#include "SnapshotSaveChooser.h"
#include "TextEncoding.h"
#include "URLLogin.h"
#include "WebWindowBinding.h"

#include <cstring>
#include <unistd.h>

CFStringRef gImageURL = nullptr;

namespace
{
void SetError(std::string* outError, std::string inText)
{
    // Callers may pass null when they want no reason.
    if (outError)
        *outError = std::move(inText);
}

// The URL kept with the files, never with a login in it.
std::string ImageURLText()
{
    return gImageURL ? URLWithoutLogin(static_cast<const CFString*>(gImageURL)->UTF8()) : std::string();
}

std::string UTF8Of(CFStringRef inText)
{
    return inText ? static_cast<const CFString*>(inText)->UTF8() : std::string();
}

std::string ExtensionOf(const std::string& inPath)
{
    // A dot counts only with at least one character between it and the last slash. In "/a/b.png"
    // the slash is at 2 and the dot at 4, giving "png"; in "/a/.png" the dot at 3 is below 4, so
    // there is no extension, and a dot in a folder's name is ignored too.
    const std::size_t slash = inPath.find_last_of('/');
    const std::size_t dot = inPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2))
        return {};
    return inPath.substr(dot + 1);
}

// The picture in the format of the path's extension, or empty with the reason.
std::vector<UInt8> EncodeForPath(const CBitmapContext& inPicture, const std::string& inPath, SInt32 inQuality,
                                 std::string* outError)
{
    const std::string extension = ExtensionOf(inPath);
    OSType type = 0;
    // The exporter is found from the extension alone, so the name decides the format.
    if (extension.empty() || !FindExporterForExtension(extension, type))
    {
        SetError(outError, extension.empty()
                               ? "The file name has no extension that names a picture format."
                               : "No picture format is written as \"." + extension + "\" files.");
        return {};
    }
    // Empty bytes are the failure sign the callers test; the reason is already set by then.
    std::vector<UInt8> bytes = ExportPicture(inPicture, type, inQuality);
    if (bytes.empty())
        SetError(outError, "The picture could not be written as \"." + extension + "\".");
    return bytes;
}
} // namespace

void SetImageURL(CFStringRef inURL)
{
    // The new reference is taken before the old one is released: when both are the same string,
    // releasing first could free it. Null just clears the URL.
    if (inURL)
        CFRetain(inURL);
    if (gImageURL)
        CFRelease(gImageURL);
    gImageURL = inURL;
}

bool WriteSnapshotFile(const std::string& inPath, const std::vector<UInt8>& inBytes, std::string* outError)
{
    const OSErr written = WriteFileAtomically(inPath, inBytes.data(), inBytes.size());
    if (written != noErr)
    {
        SetError(outError,
                 "The file " + inPath + " could not be written (error " + std::to_string(written) + ").");
        return false;
    }
    // Read at the time of writing; without a URL the file gets neither comment nor origin.
    const std::string url = ImageURLText();
    if (!url.empty())
    {
        // Where the file system keeps no attributes the picture is still written.
        const FSRef file{inPath};
        // Attributes belong to an existing file, so they follow the write, and their results do
        // not change the answer.
        SetFinderComment(file, UTF8ToProgramText(url).c_str());
        SetItemOriginURL(file, UTF8ToProgramText(url).c_str());
    }
    return true;
}

std::unique_ptr<CBitmapContext> SnapshotWebView(HIViewRef inView, std::string* outError)
{
    if (!inView || !PluginIsLoaded())
    {
        SetError(outError, "There is no web page to take a picture of.");
        return nullptr;
    }
    SInt32 width = 0;
    SInt32 height = 0;
    PluginGetDocumentSize(inView, &width, &height);
    // The size includes the 20 pixels of margin, so 20 or less on either side means the document
    // itself has no extent.
    if (width <= 20 || height <= 20)
    {
        SetError(outError, "The size of the page could not be found.");
        return nullptr;
    }
    // Checked before the bitmap is allocated, so a huge page is refused with its size in the
    // message.
    if (!IsAcceptedBitmapSize(width, height))
    {
        SetError(outError, "The page is too large for a picture (" + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels; at most " + std::to_string(kMaxBitmapSide) +
                               " on a side).");
        return nullptr;
    }
    std::unique_ptr<CBitmapContext> picture = CreateRGBBitmapContext(width, height);
    if (!picture)
    {
        SetError(outError, "There is not enough memory for a picture of the page.");
        return nullptr;
    }
    // The drawing goes straight into the bitmap's memory; the row length is passed along because a
    // row may be longer than its pixels need.
    if (!PageliftBinding().DrawDocument(inView, picture->Data(), width, height, SInt32(picture->RowBytes())))
    {
        SetError(outError, "The page could not be drawn.");
        return nullptr;
    }
    // The context has to be told, since the pixels were changed behind its back.
    picture->PixelsChanged();
    return picture;
}

bool ImageWebWindow(HIViewRef inView, Boolean inToClipboard, std::string* outError)
{
    // Emptied first, so that a cancelled chooser does not leave the reason of an earlier call.
    SetError(outError, "");
    if (!inView)
        return false;
    if (inToClipboard)
    {
        std::unique_ptr<CBitmapContext> picture = SnapshotWebView(inView, outError);
        if (!picture)
            return false;
        // Encoding comes before ClearClipboard, so a failure up to here leaves the user's
        // clipboard contents alone.
        const std::vector<UInt8> png = picture->EncodePNG();
        if (png.empty())
        {
            SetError(outError, "The picture could not be made into a PNG image.");
            return false;
        }
        ClearClipboard();
        PutClipboardPNG(png);
        return true;
    }

    const CExporterTable& table = LoadGraphicsExporters();
    // Normal quality is the value the chooser starts with; the one chosen there replaces it.
    SInt32 quality = kExportQualityNormal;
    const std::string title = PageliftBinding().DocumentTitle(inView);
    const std::string url = UTF8ToProgramText(ImageURLText());
    const std::optional<std::string> path = AskSnapshotFile(table, title, url, quality);
    if (!path)
        return false; // cancelled
    // The page is drawn after the chooser closes: cancelling costs no drawing, and the picture
    // shows the page as it is then.
    std::unique_ptr<CBitmapContext> picture = SnapshotWebView(inView, outError);
    if (!picture)
        return false;
    const std::vector<UInt8> bytes = EncodeForPath(*picture, *path, quality, outError);
    if (bytes.empty() || !WriteSnapshotFile(*path, bytes, outError))
        return false;
    if (GetOpenImageFile())
        OpenFileWithDesktop(*path);
    return true;
}

bool SaveWebViewImage(HIViewRef inView, const FSRef& inFolder, CFStringRef inFileName, std::string* outError)
{
    SetError(outError, "");
    if (!inView || !inFileName)
        return false;
    FSRef file;
    // The file is made before the page is drawn, which settles its name. From here on file.mPath
    // is used, since a unique name may differ from the one asked for.
    const OSErr created = CreateFileNamedCF(inFolder, inFileName, file, true);
    if (created != noErr)
    {
        SetError(outError, "The file " + UTF8Of(inFileName) + " could not be made (error " +
                               std::to_string(created) + ").");
        return false;
    }
    std::vector<UInt8> bytes;
    // A failed snapshot leaves bytes empty, so both kinds of failure reach the unlink below.
    if (std::unique_ptr<CBitmapContext> picture = SnapshotWebView(inView, outError))
        bytes = EncodeForPath(*picture, file.mPath, kExportQualityHigh, outError);
    if (!bytes.empty() && WriteSnapshotFile(file.mPath, bytes, outError))
        return true;
    ::unlink(file.mPath.c_str()); // no empty file is left behind
    return false;
}

bool SaveWebViewPDF(HIViewRef inView, const FSRef& inFolder, CFStringRef inFileName, std::string* outError)
{
    SetError(outError, "");
    if (!inView || !inFileName)
        return false;
    const std::string name = UTF8Of(inFileName);
    // The name is checked before it is joined to the folder's path and before the costly drawing.
    if (CheckChildName(name) != noErr || !inFolder.IsValid())
    {
        SetError(outError, "\"" + name + "\" cannot name a file in the folder.");
        return false;
    }
    std::unique_ptr<CBitmapContext> picture = SnapshotWebView(inView, outError);
    if (!picture)
        return false;
    // Nothing has been created on disk yet, so unlike SaveWebViewImage a failure here has no file
    // to remove.
    const std::vector<UInt8> bytes = EncodePDF(*picture);
    if (bytes.empty())
    {
        SetError(outError, "The page could not be made into a PDF document.");
        return false;
    }
    return WriteSnapshotFile(JoinPath(inFolder.mPath, name), bytes, outError);
}
