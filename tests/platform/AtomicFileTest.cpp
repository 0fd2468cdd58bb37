/*
 * Writes real files through WriteFileAtomically in a sandbox folder of each test's own, then reads
 * back content, mode and attributes from the disk. Replacing a file has to keep what belongs to
 * the old one, and a failed write has to leave the folder as it was. Both are also checked by
 * looking for leftover files named with a dot and the target's name.
 */
#include "AtomicFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace
{
// Gives an empty string for a file that can't be opened as well as for an empty one.
std::string Contents(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps the permission bits with set-ID and sticky, and drops the file type.
mode_t ModeOf(const fs::path& inPath)
{
    struct stat info{};
    ::stat(inPath.c_str(), &info);
    return info.st_mode & 07777;
}
} // namespace

TEST(AtomicFile, ReplacesContentsKeepingModeAttributesAndLinks)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "data.bin";
    std::ofstream(file) << "a much longer old content";
    ::chmod(file.c_str(), 0640);
    // Not every file system takes user attributes, so they are checked only if this one did.
    const bool hasAttributes = ::setxattr(file.c_str(), "user.xdg.comment", "src", 3, 0) == 0;

    ASSERT_EQ(WriteFileAtomically(file.string(), "new", 3), noErr);
    EXPECT_EQ(Contents(file), "new");
    EXPECT_EQ(ModeOf(file), 0640u);
    if (hasAttributes)
    {
        // The stored value has no NUL; the zeroed buffer ends it.
        char value[8] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.xdg.comment", value, sizeof value), 3);
        EXPECT_STREQ(value, "src");
    }

    const fs::path link = sandbox.Root() / "link.bin";
    fs::create_symlink(file, link);
    ASSERT_EQ(WriteFileAtomically(link.string(), "", 0), noErr);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(file), 0u);

    // No temporary file stays behind.
    for (const auto& entry : fs::directory_iterator(sandbox.Root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".data.bin")) << entry.path();
}

TEST(AtomicFile, NewFilesFollowTheUmaskOrTheGivenMode)
{
    testing_support::Sandbox sandbox;
    // The umask belongs to the whole process, so it is put back below. A plain new file gets 0666
    // without 027, which is 0640.
    const mode_t old = ::umask(027);
    EXPECT_EQ(CurrentUmask(), 027u);
    ASSERT_EQ(WriteFileAtomically((sandbox.Root() / "plain").string(), "x", 1), noErr);
    ASSERT_EQ(WriteFileAtomically((sandbox.Root() / "secret").string(), "x", 1, 0600), noErr);
    ::umask(old);
    EXPECT_EQ(ModeOf(sandbox.Root() / "plain"), 0640u);
    EXPECT_EQ(ModeOf(sandbox.Root() / "secret"), 0600u);
}

TEST(AtomicFile, FailureLeavesNothingBehind)
{
    testing_support::Sandbox sandbox;
    EXPECT_EQ(WriteFileAtomically((sandbox.Root() / "missing/file").string(), "x", 1), fnfErr);
    EXPECT_EQ(WriteFileAtomically("", "x", 1), paramErr);
    // Renaming a file over a folder fails; the folder and its content stay.
    fs::create_directories(sandbox.Root() / "folder/inner");
    EXPECT_NE(WriteFileAtomically((sandbox.Root() / "folder").string(), "x", 1), noErr);
    EXPECT_TRUE(fs::is_directory(sandbox.Root() / "folder/inner"));
    for (const auto& entry : fs::directory_iterator(sandbox.Root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".folder")) << entry.path();
}
