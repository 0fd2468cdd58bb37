/*
 * Checks paths, standard folders, bundle resources and atomic writes against a real but temporary
 * directory tree. The folder and write tests each make a sandbox and compare results with paths
 * built from its root or home. Environment variables and the umask belong to the whole process, so
 * a test that changes them puts them back. Several steps build on the state left by earlier ones,
 * such as a folder not yet created or a file already written, so their order matters.
 */
#include "FileSystem.h"
#include "Bundle.h"
#include "ExtendedAttributes.h"
#include "FSRef.h"
#include "Folders.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
std::string ReadText(const fs::path& inPath)
{
    // A file that cannot be opened reads as an empty string, so a comparison with the expected
    // text fails.
    std::ifstream file(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Sets an environment variable for one scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* inName, const char* inValue) : mName(inName)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned. The
        // flag tells a variable that was set but empty from one that was not set.
        if (const char* old = std::getenv(inName))
            mOld = old, mHadValue = true;
        // A null value removes the variable for the scope.
        if (inValue)
            ::setenv(inName, inValue, 1);
        else
            ::unsetenv(inName);
    }
    ~ScopedEnvironment()
    {
        if (mHadValue)
            ::setenv(mName.c_str(), mOld.c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }

private:
    std::string mName, mOld;
    bool mHadValue = false;
};
} // namespace

TEST(Paths, NormalisedSplitAndJoinedWithoutTheDisk)
{
    // The parent and last part are taken from the normal form: "/a//b/./c/" becomes "/a/b/c", then
    // "/a/b" and "c". The root has neither, and ".." at the root stays there.
    struct Case
    {
        const char* path;
        const char* normal;
        const char* parent;
        const char* last;
    } cases[] = {
        {"/a/b/c", "/a/b/c", "/a/b", "c"},
        {"/a//b/./c/", "/a/b/c", "/a/b", "c"},
        {"/a/../b", "/b", "/", "b"},
        {"/", "/", "", ""},
        {"/..", "/", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string normal = NormalizePath(c.path);
        EXPECT_EQ(normal, c.normal);
        EXPECT_EQ(ParentPath(normal), c.parent);
        EXPECT_EQ(LastPathComponent(normal), c.last);
    }
    // Just the first character is checked, since what goes before "rel" is not fixed by the test.
    EXPECT_EQ(NormalizePath("rel")[0], '/');
    // Joining to the root must not double the slash.
    EXPECT_EQ(JoinPath("/", "a"), "/a");
    EXPECT_EQ(SpecPath(FSSpec{"/x", "y"}), "/x/y");
}

TEST(Folders, FollowTheXDGBaseDirectories)
{
    testing_support::Sandbox sandbox;
    const fs::path home = sandbox.Home();
    // Application support is the bare data folder, while preferences and caches get a subfolder of
    // their own.
    EXPECT_EQ(FolderPath(kApplicationSupportFolderType), (home / ".local/share").string());
    EXPECT_EQ(FolderPath(kPreferencesFolderType), (home / ".config/Quillfin").string());
    EXPECT_EQ(FolderPath(kCachedDataFolderType), (home / ".cache/Quillfin").string());
    EXPECT_EQ(FolderPath(kDownloadsFolderType), (home / "Downloads").string());

    FSRef preferences;
    // Must come before the creating call: the fresh sandbox has no such folder yet, so a plain
    // lookup fails.
    EXPECT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, preferences), fnfErr);
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, preferences), noErr);
    EXPECT_TRUE(fs::is_directory(home / ".config/Quillfin"));
    EXPECT_EQ(preferences.mPath, (home / ".config/Quillfin").string());
    FSRef unknown;
    // An unknown type is an error even when creation is allowed.
    EXPECT_EQ(FSFindFolder(kUserDomain, FOUR_CHAR_CODE("????"), kCreateFolder, unknown), paramErr);

    {
        // A relative or empty value counts as unset.
        ScopedEnvironment relative("XDG_DATA_HOME", "relative/data");
        ScopedEnvironment empty("XDG_CACHE_HOME", "");
        EXPECT_EQ(FolderPath(kApplicationSupportFolderType), (home / ".local/share").string());
        EXPECT_EQ(FolderPath(kCachedDataFolderType), (home / ".cache/Quillfin").string());
    }
    {
        // An absolute value is taken as it stands, with nothing added.
        ScopedEnvironment absolute("XDG_DATA_HOME", (sandbox.Root() / "data").c_str());
        EXPECT_EQ(FolderPath(kApplicationSupportFolderType), (sandbox.Root() / "data").string());
    }

    // Written after the first Downloads check, which needs the default used when this file is
    // absent.
    std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                   << "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                   << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n";
    EXPECT_EQ(FolderPath(kDownloadsFolderType), (home / "Fetched").string());
    EXPECT_EQ(FolderPath(kDesktopFolderType), (home / "Desktop").string()); // "$HOME/" switches it off

    FSRef temporary;
    ASSERT_EQ(FSFindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, temporary), noErr);
    // Just the parent is compared, because the folder's own name is not fixed here.
    EXPECT_EQ(ParentPath(temporary.mPath), (sandbox.Root() / "tmp").string());
    struct stat info;
    ASSERT_EQ(::stat(temporary.mPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u); // private
    // A second request must give the same folder, not make another.
    FSRef again;
    ASSERT_EQ(FSFindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, again), noErr);
    EXPECT_EQ(again, temporary);
}

TEST(Bundle, FindsResourcesInTheShareFolder)
{
    // Looked up before the override below, so it uses the share folder of the run itself.
    const std::string entities = FindBundleResource("ISO8559");
    ASSERT_FALSE(entities.empty()) << "run with QUILLFIN_SHARE_DIR or from the build tree";
    EXPECT_EQ(LastPathComponent(entities), "ISO8559");
    EXPECT_TRUE(FindBundleResource("ISO8559", "missing").empty());
    // A name that would lead out of the share folder finds nothing, though the folder above it
    // exists.
    EXPECT_TRUE(FindBundleResource("..", "").empty());

    testing_support::Sandbox sandbox;
    const fs::path share = sandbox.Root() / "share";
    fs::create_directories(share);
    std::ofstream(share / "DefaultUserAgents.plist") << "<plist/>";
    ScopedEnvironment override("QUILLFIN_SHARE_DIR", share.c_str());
    EXPECT_EQ(BundleResourceFolder(), share.string());
    EXPECT_EQ(FindBundleResource("DefaultUserAgents", "plist"), (share / "DefaultUserAgents.plist").string());
}

TEST(FileSystem, AtomicWritesKeepModeAndAttributesAndFollowTheUmask)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "file";
    // Fixed so that the result does not depend on the caller's mask: 0666 without 022 is 0644.
    const mode_t oldMask = ::umask(022);
    ASSERT_EQ(WriteFileAtomically(file.string(), "first", 5), noErr);
    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A mode given by the caller is used for a new file in place of the default.
    ASSERT_EQ(WriteFileAtomically((sandbox.Root() / "secret").string(), "pw", 2, 0600), noErr);
    ASSERT_EQ(::stat((sandbox.Root() / "secret").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ::umask(oldMask);

    ::chmod(file.c_str(), 0604);
    // Together with mode 0604, which the mask of a new file would not give, this shows that
    // replacing a file carries over both its mode and its attributes.
    ASSERT_EQ(SetUserAttribute(file.string(), kCommentAttribute, "kept"), noErr);
    ASSERT_EQ(WriteFileAtomically(file.string(), "second", 6), noErr);
    EXPECT_EQ(ReadText(file), "second");
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    std::string comment;
    ASSERT_EQ(GetUserAttribute(file.string(), kCommentAttribute, comment), noErr);
    EXPECT_EQ(comment, "kept");
    EXPECT_EQ(GetUserAttribute(file.string(), kOriginURLAttribute, comment), kAttributeMissing);

    // Through a symbolic link the file it points at is replaced; no temporary file stays.
    fs::create_symlink(file, sandbox.Root() / "link");
    ASSERT_EQ(WriteFileAtomically((sandbox.Root() / "link").string(), "third", 5), noErr);
    EXPECT_TRUE(fs::is_symlink(sandbox.Root() / "link"));
    EXPECT_EQ(ReadText(file), "third");
    // Counts names that start with a dot, where a leftover temporary file would show. The iterator
    // itself skips "." and "..".
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(sandbox.Root()))
        entries += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0);

    // A missing parent folder is not created, and a directory is not replaced.
    EXPECT_EQ(WriteFileAtomically((sandbox.Root() / "none/file").string(), "x", 1), fnfErr);
    EXPECT_EQ(WriteFileAtomically(sandbox.Root().string(), "x", 1), notAFileErr);
}
