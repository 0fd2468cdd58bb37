/*
 * Keeps named configurations as private files in one folder: finds, creates, lists, renames,
 * copies, deletes, saves and loads them. ConfigurationPath turns a name into a path and refuses
 * the default configuration, which has no file here; saving that one calls a notice instead.
 * Passwords are handled beside the file by its list of realms, which is read while the file is
 * still at its old path. Several calls return noErr without doing anything when the target is
 * taken or the source is absent, so noErr does not prove that a file changed.
 */
#include "ConfigurationFiles.h"

#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "ConfigurationPasswords.h"
#include "FileSystem.h"
#include "PosixIO.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr mode_t kConfigurationFileMode = 0600;

// Atomic, so it can be set on one thread while another saves; null means that nobody is told.
std::atomic<DefaultConfigurationNotice> sDefaultNotice{nullptr};

// The path of the named file in the configurations folder; its error when the
// name is refused or there is no folder.
OSErr ConfigurationPath(const char* inName, std::string& outPath)
{
    if (!inName || IsDefaultConfigurationName(inName))
        return fnfErr;
    if (!gAppGlobals || !gAppGlobals->mConfigurationsFolder.IsValid())
        return fnfErr;
    // The checks below run on the UTF-8 form, since that is what becomes the file's name.
    const std::string fileName = ProgramTextToUTF8(inName);
    // ListConfigurationNames skips names with a leading dot, so such a file would never show up in
    // the list.
    if (fileName.starts_with('.'))
        return bdNamErr;
    if (const OSErr err = CheckChildName(fileName))
        return err;
    outPath = JoinPath(gAppGlobals->mConfigurationsFolder.mPath, fileName);
    return noErr;
}

// noErr for a regular file, fnfErr when nothing is there, notAFileErr for
// anything else (a folder, or a link that could lead out of the folder).
OSErr CheckRegularFile(const std::string& inPath)
{
    struct stat info
    {
    };
    // lstat looks at a link itself; stat would report the file it points to and let the link pass
    // as regular.
    if (::lstat(inPath.c_str(), &info) != 0)
        return OSErrFromErrno(errno);
    return S_ISREG(info.st_mode) ? OSErr(noErr) : OSErr(notAFileErr);
}

// Makes an empty file that no one else can read; dupFNErr when something is there.
OSErr CreateEmptyFile(const std::string& inPath)
{
    // O_EXCL makes the test and the creation one step, so of two callers only one gets the file
    // and the other sees dupFNErr.
    const CFileDescriptor file(
        ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kConfigurationFileMode));
    return file.IsOpen() ? OSErr(noErr) : OSErrFromErrno(errno);
}

// Finds without creating, unlike GetConfigurationFile. outFile is set only on success.
OSErr ExistingFile(const char* inName, FSRef& outFile)
{
    std::string path;
    if (const OSErr err = ConfigurationPath(inName, path))
        return err;
    if (const OSErr err = CheckRegularFile(path))
        return err;
    outFile.mPath = path;
    return noErr;
}
} // namespace

bool IsDefaultConfigurationName(const char* inName)
{
    const std::size_t length = std::strlen(kDefaultConfigurationName);
    // Equal length is required, so a name that merely begins with the default name is not taken
    // for it. A null name is not the default.
    return inName && std::strlen(inName) == length &&
           CompareNoCase(inName, kDefaultConfigurationName, length) == 0;
}

// Creates the file when it is missing, so even a lookup can leave an empty file behind. A folder
// or link under that name is an error and stays untouched.
OSErr GetConfigurationFile(const char* inName, FSRef& outFile)
{
    std::string path;
    if (const OSErr err = ConfigurationPath(inName, path))
        return err;
    OSErr err = CheckRegularFile(path);
    if (err == fnfErr)
    {
        err = CreateEmptyFile(path);
        // Made by someone else meanwhile: take it as found.
        if (err == dupFNErr)
            err = CheckRegularFile(path);
    }
    if (err == noErr)
        outFile.mPath = path;
    return err;
}

bool ConfigurationFileExists(const char* inName)
{
    // False for every failure, so a folder with this name also counts as not existing; callers
    // still need a create or rename that refuses to replace.
    FSRef file;
    return ExistingFile(inName, file) == noErr;
}

OSErr ListConfigurationNames(CFixedStringList& outNames)
{
    // Cleared first, so a failure leaves an empty list and not the previous names.
    outNames.Clear();
    if (!gAppGlobals || !gAppGlobals->mConfigurationsFolder.IsValid())
        return fnfErr;
    const std::string& folderPath = gAppGlobals->mConfigurationsFolder.mPath;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(folderPath.c_str()), ::closedir);
    if (!folder)
        return OSErrFromErrno(errno);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder.get()))
    {
        if (entry->d_name[0] == '.')
            continue;
        if (CheckRegularFile(JoinPath(folderPath, entry->d_name)) != noErr)
            continue;
        std::string name = UTF8ToProgramText(entry->d_name);
        // A name too long for the list's strings could not be used to find its file again, and the
        // default name would be refused by ConfigurationPath.
        if (name.size() < CFixedString256::kCapacity && !IsDefaultConfigurationName(name.c_str()))
            names.push_back(std::move(name));
    }
    // In the order a user reads them: ASCII letters without regard to case.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              {
                  // Unsigned, so that bytes above 127 sort after ASCII whether or not char is
                  // signed.
                  const auto folded = [](char c) { return static_cast<unsigned char>(AsciiToUpper(c)); };
                  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [&](char x, char y) { return folded(x) < folded(y); }))
                      return true;
                  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                   [&](char x, char y) { return folded(x) < folded(y); }))
                      return false;
                  // Names that differ only in case are ordered by their bytes, "ABC" before "abc",
                  // so the order does not depend on how the folder was read.
                  return a < b;
              });
    for (const std::string& name : names)
        outNames.Append(name.c_str());
    return noErr;
}

OSErr RenameConfigurationFile(const char* inOldName, const char* inNewName)
{
    // A taken name is left alone and reported as success; this also covers renaming a
    // configuration to its own name.
    if (IsDefaultConfigurationName(inNewName) || ConfigurationFileExists(inNewName))
        return noErr;
    FSRef oldFile;
    if (const OSErr err = ExistingFile(inOldName, oldFile))
        return err;
    std::string newPath;
    if (const OSErr err = ConfigurationPath(inNewName, newPath))
        return err;
    // Read before the rename, because afterwards oldFile's path leads to nothing.
    CRealmList realms;
    ReadConfigurationRealms(oldFile, realms);
    // Never over a file that appeared meanwhile.
    if (::renameat2(AT_FDCWD, oldFile.mPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) != 0)
        return errno == EEXIST ? OSErr(noErr) : OSErrFromErrno(errno);
    // Only after the rename has succeeded, so a failed one leaves the passwords as they were.
    CopyConfigurationPasswords(inOldName, inNewName, realms, true);
    return noErr;
}

OSErr DeleteConfigurationFile(const char* inName)
{
    FSRef file;
    const OSErr err = ExistingFile(inName, file);
    // A file that is already gone counts as deleted, but the default name keeps its fnfErr.
    if (err == fnfErr && !IsDefaultConfigurationName(inName))
        return noErr;
    if (err)
        return err;
    // The realms are known only from the file, so they are collected before it is unlinked.
    CRealmList realms;
    ReadConfigurationRealms(file, realms);
    if (::unlink(file.mPath.c_str()) != 0)
        return errno == ENOENT ? OSErr(noErr) : OSErrFromErrno(errno);
    DeleteConfigurationPasswords(inName, realms);
    return noErr;
}

OSErr DuplicateConfigurationFile(const char* inSourceName, const char* inNewName)
{
    FSRef source;
    if (ConfigurationFileExists(inNewName) || ExistingFile(inSourceName, source) != noErr)
        return noErr;
    // The source is read whole before anything is created, so an unreadable source leaves no new
    // file.
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (const OSErr err = ReadWholeFile(source.mPath, bytes, count))
        return err;
    std::string newPath;
    if (const OSErr err = ConfigurationPath(inNewName, newPath))
        return err;
    // The empty file claims the name first. Without it, the write below could replace a file that
    // appeared after the check above.
    if (const OSErr err = CreateEmptyFile(newPath))
        return err == dupFNErr ? OSErr(noErr) : err;
    if (const OSErr err =
            WriteFileAtomically(newPath, bytes.get(), std::size_t(count), kConfigurationFileMode))
    {
        ::unlink(newPath.c_str());
        // The claimed file was removed again, so a failed copy does not stay behind as an empty
        // configuration.
        return err;
    }
    CRealmList realms;
    ReadConfigurationRealms(source, realms);
    CopyConfigurationPasswords(inSourceName, inNewName, realms, false);
    return noErr;
}

OSErr SaveConfiguration(const CConfiguration& inConfiguration, const char* inName)
{
    if (IsDefaultConfigurationName(inName))
    {
        // Loaded once, so the pointer tested is the one called even if another thread changes it
        // in between.
        if (const DefaultConfigurationNotice notice = sDefaultNotice.load())
            notice();
        return noErr;
    }
    FSRef file;
    if (const OSErr err = GetConfigurationFile(inName, file))
        return err;
    return inConfiguration.Save(file);
}

OSErr LoadNamedConfiguration(CConfiguration& ioConfiguration, const char* inName)
{
    FSRef file;
    // Any failure to find the file leaves ioConfiguration as it was and still returns noErr; only
    // errors from loading reach the caller.
    if (ExistingFile(inName, file) != noErr)
        return noErr;
    return ioConfiguration.Load(file);
}

void SetDefaultConfigurationNotice(DefaultConfigurationNotice inNotice)
{
    sDefaultNotice.store(inNotice);
}
