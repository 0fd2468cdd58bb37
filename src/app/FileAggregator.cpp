#include "FileAggregator.h"

#include "AsciiText.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "ExtendedAttributes.h"
#include "FileChooser.h"
#include "FileSystem.h"
#include "LApplication.h"
#include "LCaption.h"
#include "LWindow.h"
#include "PosixIO.h"
#include "StandardAlert.h"
#include "TextEncoding.h"
#include "WindowResources.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// The progress window: its description and the caption naming the item moved.
constexpr ResIDT kProgressWindowID = PPob_AggregatorProgress;
constexpr PaneIDT kProgressItemCaptionID = FOUR_CHAR_CODE("ITEM");
// The progress window is drawn again after this many items.
constexpr int kItemsPerDraw = 25;

class CFolderDescriptor
{
public:
    CFolderDescriptor() = default;
    explicit CFolderDescriptor(int inDescriptor) : mDescriptor(inDescriptor) {}
    ~CFolderDescriptor()
    {
        if (mDescriptor >= 0)
            ::close(mDescriptor);
    }
    CFolderDescriptor(CFolderDescriptor&& inOther) noexcept : mDescriptor(inOther.mDescriptor)
    {
        inOther.mDescriptor = -1;
    }
    CFolderDescriptor& operator=(CFolderDescriptor&&) = delete;
    CFolderDescriptor(const CFolderDescriptor&) = delete;
    CFolderDescriptor& operator=(const CFolderDescriptor&) = delete;
    int Get() const { return mDescriptor; }
    bool IsOpen() const { return mDescriptor >= 0; }

private:
    int mDescriptor = -1;
};

struct SItem
{
    std::string mName;
    struct stat mInfo; // of the item itself, not of what a link leads to
};

// The items directly in the open folder, sorted by name.
std::vector<SItem> ListItems(int inFolder)
{
    std::vector<SItem> items;
    const int copy = ::dup(inFolder);
    if (copy < 0)
        return items;
    DIR* folder = ::fdopendir(copy);
    if (!folder)
    {
        ::close(copy);
        return items;
    }
    ::rewinddir(folder);
    while (const dirent* entry = ::readdir(folder))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        SItem item;
        item.mName = entry->d_name;
        if (::fstatat(inFolder, entry->d_name, &item.mInfo, AT_SYMLINK_NOFOLLOW) == 0)
            items.push_back(std::move(item));
    }
    ::closedir(folder);
    std::sort(items.begin(), items.end(), [](const SItem& a, const SItem& b) { return a.mName < b.mName; });
    return items;
}

// Items whose names begin with "." are the desktop's hidden files: never moved.
bool IsHidden(const SItem& inItem)
{
    return !inItem.mName.empty() && inItem.mName[0] == '.';
}

// A folder of its own (a link to a folder is not one).
bool IsPlainFolder(const SItem& inItem)
{
    return S_ISDIR(inItem.mInfo.st_mode);
}

// The text after the name's last '.', when there is one after other text.
std::string ExtensionOf(const std::string& inName)
{
    const std::size_t dot = inName.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return inName.substr(dot + 1);
}

// The folder of that name inside inFolder, made when missing; not open when a
// child of that name is a link or anything but a folder.
CFolderDescriptor OpenOrMakeSubfolder(int inFolder, const std::string& inName)
{
    if (CheckChildName(inName) != noErr)
        return CFolderDescriptor();
    if (::mkdirat(inFolder, inName.c_str(), 0777) != 0 && errno != EEXIST)
        return CFolderDescriptor();
    return CFolderDescriptor(
        ::openat(inFolder, inName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Renames inName of inFrom to inNewName in inTo, never replacing what is there
// (EEXIST then). 0 or the errno.
int RenameNoReplace(int inFrom, const std::string& inName, int inTo, const std::string& inNewName)
{
    if (::renameat2(inFrom, inName.c_str(), inTo, inNewName.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look first.
    struct stat existing;
    if (::fstatat(inTo, inNewName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(inFrom, inName.c_str(), inTo, inNewName.c_str()) == 0 ? 0 : errno;
}

// The name with " - " and a new UUID before its extension (the UUID alone for
// an empty base), the base shortened so the name fits on disk.
std::string UniqueName(const std::string& inName)
{
    const std::string extension = ExtensionOf(inName);
    std::string base = extension.empty() ? inName : inName.substr(0, inName.size() - extension.size() - 1);
    const std::string uuid = NewUUIDText();
    const std::string tail = extension.empty() ? std::string() : "." + extension;
    const std::size_t room = kMaxNameBytes - uuid.size() - tail.size() - 3;
    if (base.size() > room)
    {
        base.resize(room);
        // Not in the middle of a character.
        while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
            base.pop_back();
        if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0)
            base.pop_back();
    }
    return base.empty() ? uuid + tail : base + " - " + uuid + tail;
}

// Copies a regular file's bytes and comment into a new file of the folder; 0 or the errno.
int CopyFileInto(int inFrom, const std::string& inName, int inTo, const std::string& inNewName)
{
    CFolderDescriptor source(::openat(inFrom, inName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (!source.IsOpen() || ::fstat(source.Get(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EISDIR;
    CFolderDescriptor target(
        ::openat(inTo, inNewName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!target.IsOpen())
        return errno;
    char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t got = ::read(source.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && WriteAll(target.Get(), buffer, std::size_t(got)) != noErr))
        {
            const int error = got < 0 ? errno : EIO;
            ::unlinkat(inTo, inNewName.c_str(), 0);
            return error;
        }
        if (got == 0)
            break;
    }
    char comment[4096];
    const ssize_t length = ::fgetxattr(source.Get(), kCommentAttribute, comment, sizeof comment);
    if (length > 0)
        ::fsetxattr(target.Get(), kCommentAttribute, comment, std::size_t(length), 0);
    return 0;
}

// The item named inName in inFrom moved (or copied) into inTo, under a unique
// name when its own is taken. 0 or the errno.
int MoveUnique(int inFrom, const std::string& inName, int inTo, bool inCopy)
{
    std::string name = inName;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const int error =
            inCopy ? CopyFileInto(inFrom, inName, inTo, name) : RenameNoReplace(inFrom, inName, inTo, name);
        if (error != EEXIST)
            return error;
        name = UniqueName(inName);
    }
    return EEXIST;
}

bool SameFolder(int inA, int inB)
{
    struct stat a;
    struct stat b;
    return ::fstat(inA, &a) == 0 && ::fstat(inB, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FormatTime(SInt64 inUnixTime, const char* inFormat)
{
    const time_t seconds = time_t(inUnixTime);
    struct tm parts;
    if (!::localtime_r(&seconds, &parts))
        return {};
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, inFormat, &parts);
    std::string result(text, length);
    // A locale's month name never names another folder.
    std::replace(result.begin(), result.end(), '/', '-');
    return result;
}

bool IsDigits(const std::string& inName)
{
    return !inName.empty() &&
           std::all_of(inName.begin(), inName.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Moves the items of inFolder (not plain folders, not hidden) into subfolders of
// inInto named by inFolderName of each item's modification time.
void MoveByDate(int inFolder, const std::string& inFolderPath, int inInto, const std::string& inIntoPath,
                std::string (*inFolderName)(SInt64), file_aggregator::SResult& ioResult,
                const std::function<void(const std::string&)>& inProgress)
{
    std::map<std::string, std::shared_ptr<CFolderDescriptor>> subfolders;
    for (const SItem& item : ListItems(inFolder))
    {
        if (IsHidden(item) || IsPlainFolder(item))
            continue;
        const std::string itemPath = inFolderPath + "/" + item.mName;
        if (inProgress)
            inProgress(item.mName);
        const std::string folderName = inFolderName(SInt64(item.mInfo.st_mtim.tv_sec));
        std::shared_ptr<CFolderDescriptor>& subfolder = subfolders[folderName];
        if (!subfolder)
            subfolder = std::make_shared<CFolderDescriptor>(OpenOrMakeSubfolder(inInto, folderName));
        const std::string folderPath = inIntoPath + "/" + folderName;
        std::fprintf(stderr, "Moving: %s\n", itemPath.c_str());
        const int error =
            subfolder->IsOpen() ? MoveUnique(inFolder, item.mName, subfolder->Get(), false) : ENOTDIR;
        if (error != 0)
        {
            std::fprintf(
                stderr,
                "The file \"%s\" could not be moved to \"%s\". A file by the same name may exists there "
                "already.\n",
                itemPath.c_str(), folderPath.c_str());
            ioResult.mNotMoved.push_back(item.mName);
            continue;
        }
        std::fprintf(stderr, "Moved \"%s\" to \"%s\"\n", item.mName.c_str(), folderName.c_str());
        ++ioResult.mMoved;
    }
}

CFRef<CFStringRef> MakeCFString(const std::string& inUTF8)
{
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, inUTF8.c_str(), kCFStringEncodingUTF8));
}

void RunAggregation(bool inByDate)
{
    const char* message =
        inByDate ? "Select a folder to aggregate by modification date." : "Select a folder to aggregate.";
    const std::optional<std::string> folder = ChooseFolderToAggregate(message);
    if (!folder)
        return;
    std::string name = *folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    const std::string question = std::string("Are you sure you want to aggregate the files in \"") + name +
                                 (inByDate ? "\" by modification date?" : "\" by extension?");
    if (RunOKCancelAlert(MakeCFString(question), MakeCFString("This operation can not be undone.")) !=
        kAlertStdAlertOKButton)
        return;

    std::unique_ptr<LWindow> progress(
        LWindow::CreateWindow(kProgressWindowID, LApplication::GetApplication()));
    LCaption* itemCaption = progress ? progress->FindPaneByIDAs<LCaption>(kProgressItemCaptionID) : nullptr;
    if (progress)
    {
        progress->Show();
        progress->Select();
        LApplication::ProcessModalPass(std::chrono::milliseconds(0));
    }
    int items = 0;
    const auto onItem = [&](const std::string& inItem)
    {
        if (itemCaption)
            itemCaption->SetDescriptorText(UTF8ToProgramText(inItem));
        if (progress && ++items % kItemsPerDraw == 0)
            LApplication::ProcessModalPass(std::chrono::milliseconds(0));
    };
    const file_aggregator::SResult result = inByDate ? file_aggregator::ByModificationDate(*folder, onItem)
                                                     : file_aggregator::ByExtension(*folder, onItem);
    progress.reset();

    std::string explanation;
    if (!result.mNotMoved.empty())
    {
        explanation =
            std::to_string(result.mNotMoved.size()) +
            (result.mNotMoved.size() == 1 ? " item could not be moved and stayed where it was: "
                                          : " items could not be moved and stayed where they were: ");
        for (std::size_t i = 0; i < result.mNotMoved.size() && i < 10; ++i)
            explanation += (i ? ", " : "") + result.mNotMoved[i];
        if (result.mNotMoved.size() > 10)
            explanation += ", …";
    }
    RunOKAlert(MakeCFString(inByDate ? "The files have been aggregated by modification date."
                                     : "The files have been aggregated by extension."),
               MakeCFString(explanation));
}
} // namespace

namespace file_aggregator
{
std::string YearText(SInt64 inUnixTime)
{
    return FormatTime(inUnixTime, "%Y");
}

std::string DayText(SInt64 inUnixTime)
{
    return FormatTime(inUnixTime, "%b %d, %Y");
}

SResult ByExtension(const std::string& inFolder, const std::function<void(const std::string&)>& inProgress)
{
    SResult result;
    // The chosen folder itself may be reached through links: the user named it.
    const CFolderDescriptor folder(::open(inFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return result;
    // One subfolder per extension whatever its letter case, as on a file system
    // that does not tell them apart: the first spelling met names it.
    std::map<std::string, std::shared_ptr<CFolderDescriptor>> subfolders;
    std::vector<SItem> items = ListItems(folder.Get());
    for (const SItem& item : items)
    {
        if (IsHidden(item))
            continue;
        const std::string extension = ExtensionOf(item.mName);
        if (extension.empty())
            continue;
        if (inProgress)
            inProgress(item.mName);
        std::shared_ptr<CFolderDescriptor>& subfolder = subfolders[AsciiLowered(extension)];
        if (!subfolder)
        {
            std::string name = extension;
            for (const SItem& existing : items)
                if (IsPlainFolder(existing) && AsciiLowered(existing.mName) == AsciiLowered(extension))
                {
                    name = existing.mName;
                    break;
                }
            subfolder = std::make_shared<CFolderDescriptor>(OpenOrMakeSubfolder(folder.Get(), name));
            if (!subfolder->IsOpen())
                std::fprintf(stderr, "Quillfin: An error occurred moving a folder or file. Error code = %d\n",
                             int(OSErrFromErrno(errno)));
        }
        const int error = subfolder->IsOpen()
                              ? RenameNoReplace(folder.Get(), item.mName, subfolder->Get(), item.mName)
                              : ENOTDIR;
        if (error != 0)
        {
            std::fprintf(stderr, "Quillfin: \"%s\" could not be moved into \"%s\" (%s)\n", item.mName.c_str(),
                         extension.c_str(), std::strerror(error));
            result.mNotMoved.push_back(item.mName);
            continue;
        }
        ++result.mMoved;
    }
    return result;
}

SResult ByModificationDate(const std::string& inFolder,
                           const std::function<void(const std::string&)>& inProgress)
{
    SResult result;
    const CFolderDescriptor folder(::open(inFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return result;
    // First level: the items of the folder into year folders.
    MoveByDate(folder.Get(), inFolder, folder.Get(), inFolder, &YearText, result, inProgress);
    // Second level: the items of every year folder (a plain folder named by digits
    // only, made now or earlier) into day folders inside it.
    for (const SItem& item : ListItems(folder.Get()))
    {
        if (IsHidden(item) || !IsPlainFolder(item) || !IsDigits(item.mName))
            continue;
        const CFolderDescriptor year(
            ::openat(folder.Get(), item.mName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!year.IsOpen())
            continue;
        const std::string yearPath = inFolder + "/" + item.mName;
        MoveByDate(year.Get(), yearPath, year.Get(), yearPath, &DayText, result, inProgress);
    }
    return result;
}
} // namespace file_aggregator

std::optional<std::string> ChooseFolderToAggregate(const char* inMessage)
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    // The chooser has no room for a message of its own: it is the title.
    request.title = inMessage ? inMessage : "Choose";
    return RunFileChooser(request);
}

bool MoveItemToFolder(const std::string& inItemPath, const std::string& inFolderPath, bool inCopy)
{
    const std::size_t slash = inItemPath.find_last_of('/');
    if (slash == std::string::npos || slash + 1 >= inItemPath.size())
    {
        std::fprintf(stderr, "An error occurred moving an object. Error number = %d\n", int(paramErr));
        return false;
    }
    const std::string parentPath = slash == 0 ? "/" : inItemPath.substr(0, slash);
    const std::string name = inItemPath.substr(slash + 1);
    const CFolderDescriptor parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const CFolderDescriptor target(::open(inFolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat item;
    if (!parent.IsOpen() || !target.IsOpen() ||
        ::fstatat(parent.Get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
    {
        std::fprintf(stderr, "An error occurred moving an object. Error number = %d\n",
                     int(OSErrFromErrno(errno)));
        return false;
    }
    if (SameFolder(parent.Get(), target.Get()))
        return true;
    if (const int error = MoveUnique(parent.Get(), name, target.Get(), inCopy); error != 0)
    {
        std::fprintf(stderr, "An error occurred: %d\n", int(OSErrFromErrno(error)));
        return false;
    }
    std::fprintf(stderr, "Moved \"%s\" to \"%s\"\n", name.c_str(),
                 inFolderPath.substr(inFolderPath.find_last_of('/') + 1).c_str());
    return true;
}

void AggregateByExtension()
{
    RunAggregation(false);
}

void AggregateByModificationDate()
{
    RunAggregation(true);
}
