/*
 * Asks for a file, gathers the bookmark URLs in one buffer and saves it, turning a write error
 * into a sentence. A cancelled chooser returns its code with an empty reason, so the caller can
 * tell it from a failure.
 */
#include "ExportBookmarks.h"

#include "CBookmarkGroup.h"
#include "CTextBuffer.h"
#include "FSRef.h"
#include "FileChooser.h"
#include "FileReferences.h"
#include "FileSystem.h"

#include <cstring>

namespace
{
// The result ends a sentence after a colon, hence no capital or full stop. An unlisted code keeps
// its number: -36 gives "error -36".
std::string WriteErrorText(OSErr inError)
{
    switch (inError)
    {
    case dskFulErr:
        return "the disk is full";
    case wPrErr:
    case vLckdErr:
        return "the disk is read-only";
    case permErr:
    case wrPermErr:
    case afpAccessDenied:
    case fLckdErr:
        return "you are not allowed to write there";
    case fnfErr:
    case dirNFErr:
        return "its folder does not exist";
    case errFSNameTooLong:
    case bdNamErr:
        return "its name or path is too long or not allowed";
    default:
        return "error " + std::to_string(inError);
    }
}
} // namespace

OSErr ExportBookmarks(const CBookmarkGroup& inRoot, std::string& outReason)
{
    // Clears what an earlier call left, since cancelling and success set no reason.
    outReason.clear();
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kSaveFile;
    request.title = "Export Bookmarks";
    request.defaultName = "Bookmarks Export.txt";
    const std::optional<std::string> path = RunFileChooser(request);
    if (!path)
        return userCanceledErr;

    CTextBuffer text;
    inRoot.AppendBookmarkURLs(text);
    // A new file (or the one the user chose to replace) is written whole, in one step.
    if (const OSErr error = text.SavePath(path->c_str()); error != noErr)
    {
        outReason = "The file " + *path + " could not be written: " + WriteErrorText(error) + ".";
        return error;
    }
    // The type can be set only once the file exists; failing here still returns noErr, because the
    // text is already saved.
    FSRef file;
    if (MakeFileRefFromPath(path->c_str(), file) == noErr)
        SetFileType(file, FOUR_CHAR_CODE("TEXT")); // where the file system keeps no codes, nothing is lost
    return noErr;
}
