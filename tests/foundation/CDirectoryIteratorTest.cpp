/*
 * Checks a recursive folder walk that hands each item it meets to a virtual HandleItem. A
 * recording subclass overrides that method to note the path relative to the root and, if asked, to
 * stop the walk after a number of items. The tests build small trees in temporary folders, run the
 * walk and compare count, order and result code, covering an early stop, a missing start folder,
 * symbolic links and a folder that cannot be read.
 */
#include "CDirectoryIterator.h"

#include "TestSupport.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Records every item relative to the walked folder; optionally stops after N.
class CRecordingIterator : public CDirectoryIterator
{
public:
    // Zero for inStopAfter means no limit, because HandleItem tests it as a condition first.
    CRecordingIterator(const fs::path& inFolder, UInt64 inStopAfter = 0)
        : CDirectoryIterator(FSRef{inFolder.string()}), mRoot(inFolder), mStopAfter(inStopAfter)
    {
    }
    void HandleItem(const FSRef& inItem) override
    {
        // The base version runs before the limit is checked: with a limit of 1 the count must
        // already include this item, or the walk would go on to a second.
        CDirectoryIterator::HandleItem(inItem);
        // lexically_relative works on the path text alone and never asks the disk, so a link is
        // recorded under its own name and not its target's.
        mSeen.push_back(fs::path(inItem.mPath).lexically_relative(mRoot).string());
        if (mStopAfter && GetItemCount() >= mStopAfter)
            Stop();
    }
    bool SawBefore(const std::string& a, const std::string& b) const
    {
        // mSeen grows in visit order, so comparing positions compares times. An item that was not
        // visited makes the result false, whichever of the two it is.
        const auto ia = std::find(mSeen.begin(), mSeen.end(), a),
                   ib = std::find(mSeen.begin(), mSeen.end(), b);
        return ia != mSeen.end() && ib != mSeen.end() && ia < ib;
    }
    bool Saw(const std::string& a) const { return std::find(mSeen.begin(), mSeen.end(), a) != mSeen.end(); }

    fs::path mRoot;
    UInt64 mStopAfter;
    std::vector<std::string> mSeen;
};

void Touch(const fs::path& inPath)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << "x";
}
} // namespace

TEST(CDirectoryIterator, VisitsEveryItemFolderBeforeItsContents)
{
    testing_support::Sandbox sandbox;
    const fs::path root = sandbox.Root() / "tree";
    for (const char* name : {"a", "b", "c", "sub/d", "sub/e"})
        Touch(root / name);
    CRecordingIterator walk(root);
    EXPECT_EQ(walk.Iterate(), noErr);
    // a, b, c, sub, sub/d and sub/e: a folder counts as an item, but the start folder does not.
    EXPECT_EQ(walk.GetItemCount(), 6u);
    EXPECT_TRUE(walk.SawBefore("sub", "sub/d"));
    EXPECT_TRUE(walk.SawBefore("sub", "sub/e"));

    // A second walk counts on; IterateFolder walks another folder the same way.
    EXPECT_EQ(walk.IterateFolder(FSRef{(root / "sub").string()}), noErr);
    // The count is not reset between walks: 6 + 2 for d and e, with sub itself left out as the
    // start.
    EXPECT_EQ(walk.GetItemCount(), 8u);
}

TEST(CDirectoryIterator, StopsAtOnceAndReportsAMissingStart)
{
    testing_support::Sandbox sandbox;
    const fs::path root = sandbox.Root() / "tree";
    for (const char* name : {"a", "b", "sub/c"})
        Touch(root / name);
    CRecordingIterator walk(root, 1);
    EXPECT_EQ(walk.Iterate(), noErr);
    EXPECT_EQ(walk.GetItemCount(), 1u);
    EXPECT_TRUE(walk.IsStopped());
    // Iterate clears the flag; IterateFolder does not.
    EXPECT_EQ(walk.IterateFolder(FSRef{root.string()}), noErr);
    // The flag left from the first walk does not keep this one from handling an item. The limit
    // applies to the running count, so HandleItem stops again at 2 >= 1.
    EXPECT_EQ(walk.GetItemCount(), 2u);

    CRecordingIterator missing(sandbox.Root() / "none");
    EXPECT_EQ(missing.Iterate(), fnfErr);
    EXPECT_EQ(missing.GetItemCount(), 0u);
}

TEST(CDirectoryIterator, LinksAreItemsButNotFollowed)
{
    testing_support::Sandbox sandbox;
    const fs::path root = sandbox.Root() / "tree";
    Touch(root / "real/file");
    fs::create_directory_symlink(root, root / "real/loop"); // would walk for ever
    // The target is never created, so this link leads nowhere.
    fs::create_directory_symlink(sandbox.Root() / "gone", root / "dangling");
    CRecordingIterator walk(root);
    EXPECT_EQ(walk.Iterate(), noErr);
    // real, real/file, real/loop and dangling.
    EXPECT_EQ(walk.GetItemCount(), 4u);
    EXPECT_TRUE(walk.Saw("real/loop"));
    EXPECT_TRUE(walk.Saw("dangling"));
}

// An unreadable folder is skipped and the walk goes on with its siblings. Root
// reads any folder whatever its mode, so the walk runs as an unprivileged user.
TEST(CDirectoryIterator, SkipsUnreadableFoldersAndGoesOn)
{
    testing_support::UnprivilegedFolder shared;
    // With an empty path, root below would be a plain "tree" in the current folder.
    ASSERT_FALSE(shared.Path().empty());
    const fs::path root = shared.Path() / "tree";
    for (const char* name : {"a/1", "locked/secret", "locked/inner/2", "m/3", "z/4"})
        Touch(root / name);
    // Setting the modes outright makes the tree readable to the other user whatever the umask was.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    // The iterator above gives only what lies inside root, not root itself.
    fs::permissions(root, fs::perms(0755));
    // Comes last, since the loop above would give the folder its 0755 back.
    fs::permissions(root / "locked", fs::perms::none);

    // The walk reports back as text: empty for success, otherwise the reason, which then appears
    // in the failed comparison.
    EXPECT_EQ(testing_support::RunUnprivileged(
                  [&]() -> std::string
                  {
                      CRecordingIterator walk(root);
                      if (walk.Iterate() != noErr)
                          return "the walk failed";
                      // a, a/1, locked, m, m/3, z, z/4: everything but the locked folder's contents.
                      if (walk.GetItemCount() != 7 || !walk.Saw("locked") || walk.Saw("locked/secret") ||
                          !walk.Saw("m/3") || !walk.Saw("z/4"))
                          return "wrong items: " + std::to_string(walk.GetItemCount());
                      return "";
                  }),
              "");
}
