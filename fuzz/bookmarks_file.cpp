// The bookmarks file as read at start-up, whatever a damaged disk or a traded
// file holds. A read either takes the whole file or reports damage and keeps
// the file's bytes aside, leaving the file alone; whatever the tree then holds
// must write out and read back to the same bookmarks and folders.

#include "BookmarksFile.h"
#include "CBookmarkGroup.h"
#include "FileSystem.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <cstddef> // size_t
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string gFile, gDamagedCopy, gRewritten;
// While fuzzing, the one line each damaged file reports would fill the log.
bool gQuiet = false;

std::string FileBytes(const std::string& inPath)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    FUZZ_CHECK(ReadWholeFile(inPath, bytes, count) == noErr);
    return std::string(bytes.get(), std::size_t(count));
}

bool Exists(const std::string& inPath)
{
    struct stat status;
    return ::stat(inPath.c_str(), &status) == 0;
}

OSErr Read(CBookmarkGroup& ioRoot, const std::string& inPath)
{
    int saved = -1;
    if (gQuiet)
    {
        saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    const OSErr result = ioRoot.ReadBookmarksFile(FSRef{inPath});
    if (saved >= 0)
    {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    return result;
}

// The tree as text in which the order of siblings does not count: the file lists
// empty folders before the others, so a tree read back may order its subfolders
// differently from the tree that was written, and that is all it may change.
std::string Canonical(const CBookmarkGroup& inFolder)
{
    std::vector<std::string> bookmarks, folders;
    for (const ConfiguredURL& bookmark : inFolder.mBookmarks)
        bookmarks.push_back(std::string(bookmark.mURLText.View()) + " [" +
                            bookmark.mConfigurationName.c_str() + "]");
    for (const CBookmarkGroup& folder : inFolder.mSubgroups)
        folders.push_back(std::string(folder.mName.View()) + " [" + folder.mConfigurationName.c_str() +
                          "] {" + Canonical(folder) + "}");
    std::sort(bookmarks.begin(), bookmarks.end());
    std::sort(folders.begin(), folders.end());
    std::string text;
    for (const std::string& line : bookmarks)
        text += "- " + line + "\n";
    for (const std::string& line : folders)
        text += line + "\n";
    return text;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* inArgc, char*** inArgv)
{
    fuzz_support::UsePrivateHome();
    const std::string home = std::getenv("HOME");
    gFile = home + "/Bookmarks2";
    gDamagedCopy = gFile + kDamagedBookmarksSuffix;
    gRewritten = home + "/Rewritten";
    // A corpus folder among the arguments means a fuzzing run; inputs named one by
    // one (a replay) keep their report.
    for (int i = 1; i < *inArgc; ++i)
    {
        struct stat status;
        const char* argument = (*inArgv)[i];
        if (argument[0] != '-' && ::stat(argument, &status) == 0 && S_ISDIR(status.st_mode))
            gQuiet = true;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string input(reinterpret_cast<const char*>(inData), inSize);
    ::unlink(gDamagedCopy.c_str());
    FUZZ_CHECK(WriteFileAtomically(gFile, input.data(), input.size()) == noErr);

    CBookmarkGroup root;
    const OSErr result = Read(root, gFile);
    FUZZ_CHECK(result == noErr || result == eofErr || result == kBookmarkFolderTooDeepErr ||
               result == kURLTooLongErr);
    // Reading never changes the file; damage leaves a copy of every byte beside it.
    FUZZ_CHECK(FileBytes(gFile) == input);
    if (result == noErr)
        FUZZ_CHECK(!Exists(gDamagedCopy));
    else
        FUZZ_CHECK(FileBytes(gDamagedCopy) == input);

    root.WriteBookmarksFile(FSRef{gRewritten});
    CBookmarkGroup again;
    FUZZ_CHECK(Read(again, gRewritten) == noErr);
    FUZZ_CHECK(Canonical(again) == Canonical(root));
    return 0;
}
