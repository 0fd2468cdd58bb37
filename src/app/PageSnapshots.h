#pragma once
// Page snapshots: the page shown in the web window as a picture of the whole
// document (plus 20 pixels right and below, white), to the clipboard as PNG, to
// a file the user names in the save chooser, or (batch imaging) to a file the
// caller names, in any graphics exporter's format or as PDF. A saved file keeps
// the URL it shows (gImageURL, without a login) as its comment and origin. Files
// are written whole or not at all. Main thread.

#include "CBitmapContext.h"
#include "CFBase.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "PageliftExports.h"

#include <memory>
#include <string>

// The URL last entered in the URL prompt (or set for each page of a batch), kept
// with the snapshot files; null when none. Owned here: SetImageURL releases the
// previous one and keeps a reference of its own.
extern CFStringRef gImageURL;
void SetImageURL(CFStringRef inURL);

// The picture of the page: the document's size plus 20 each way; null when there
// is no view or page, the picture would be too large or cannot be drawn. The
// reason, in words, goes to outError.
std::unique_ptr<CBitmapContext> SnapshotWebView(HIViewRef inView, std::string* outError = nullptr);

// The snapshot to the clipboard (PNG), or to a file chosen in the save chooser,
// in the format of its extension at the quality chosen there; the file is opened
// afterwards when "Open Image File" is on. True when written. A cancelled chooser
// gives false and no error; other failures say why in outError.
bool ImageWebWindow(HIViewRef inView, Boolean inToClipboard, std::string* outError = nullptr);

// Batch imaging: the snapshot to a new file of that name in the folder (a unique
// name when one exists), in the format of the name's extension at high quality.
bool SaveWebViewImage(HIViewRef inView, const FSRef& inFolder, CFStringRef inFileName,
                      std::string* outError = nullptr);
// The snapshot as a PDF document of one page, to the file of that name in the
// folder (replacing one there).
bool SaveWebViewPDF(HIViewRef inView, const FSRef& inFolder, CFStringRef inFileName,
                    std::string* outError = nullptr);

// Writes the bytes to the path in one step and stores gImageURL with the file;
// false (the reason in outError) when writing fails.
bool WriteSnapshotFile(const std::string& inPath, const std::vector<UInt8>& inBytes, std::string* outError);
