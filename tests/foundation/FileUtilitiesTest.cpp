/*
 * Checks the file helpers on real files below a sandbox: the application support folder and its
 * log, whole-file data, folder listings, path components, permissions, codes and dates, and the
 * move of old preferences. Each test builds its own sandbox and addresses items by FSRef, FSSpec
 * or folder path plus name. Lists are filled through an out parameter and turned into vectors of
 * strings, so that they can be compared in one step. Some tests run the same call twice, because
 * the first call changes what the second one finds.
 */
#include "FileUtilities.h"

#include "ExtendedAttributes.h"
#include "FileReferences.h"
#include "FileText.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Reduces a list to its sorted file names. Directory order is not defined, so sorting is what lets
// the tests compare against a fixed list.
std::vector<std::string> Names(CFSRefList& inList)
{
    std::vector<std::string> names;
    inList.Walk([&](FSRef& item) { names.push_back(fs::path(item.mPath).filename().string()); });
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(FileUtilities, AppSupportFolderIsMadeOnceAndTheLogOpens)
{
    testing_support::Sandbox sandbox;
    testing_support::XdgOpenStandIn xdgOpen(sandbox.Root());
    // Has to run before FindAppSupportFolder, which creates the folder; afterwards the case
    // without a folder could no longer be tested.
    ShowLogFile(); // no folder, no log: nothing happens
    FSRef folder;
    ASSERT_TRUE(FindAppSupportFolder(folder));
    EXPECT_EQ(fs::path(folder.mPath), sandbox.Home() / ".local/share/Varnock Software/Quillfin");
    EXPECT_TRUE(fs::is_directory(folder.mPath));
    FSRef again;
    ASSERT_TRUE(FindAppSupportFolder(again));
    EXPECT_EQ(again, folder);
    ShowLogFile(); // the folder but no log yet
    // Covers both earlier calls, the one without a folder and the one without a log.
    EXPECT_FALSE(xdgOpen.WasRun());

    std::ofstream(fs::path(folder.mPath) / "Quillfin.log") << "started\n";
    ShowLogFile();
    // The log path is expected at index 1; at() throws if there are too few arguments, so the test
    // fails instead of reading past the end.
    EXPECT_EQ(xdgOpen.WaitForArguments().at(1), (fs::path(folder.mPath) / "Quillfin.log").string());
}

TEST(FileUtilities, WholeFileReadsAndWrites)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "data";
    // This temporary stream closes the file at the end of the statement, so all 2500 bytes are on
    // disk before they are read.
    std::ofstream(file) << std::string(2500, 'r');
    CFRef<CFMutableDataRef> data(ReadFileToData(FSRef{file.string()}));
    EXPECT_EQ(CFDataGetLength(data), 2500);
    CFRef<CFMutableDataRef> none(ReadFileToData(FSRef{(sandbox.Root() / "missing").string()}));
    ASSERT_TRUE(none); // empty, not null
    EXPECT_EQ(CFDataGetLength(none), 0);

    // Overwriting the start keeps the length; replacing the data does not.
    std::ofstream(file, std::ios::trunc) << std::string(100, '.');
    // Ten bytes are written over the first ten of 100, so 90 dots must remain. WriteDataToFile
    // below replaces everything and leaves just three bytes.
    EXPECT_EQ(WriteDataForkBytes(FSRef{file.string()}, "0123456789", 10), noErr);
    EXPECT_EQ(testing_support::FileText(file), "0123456789" + std::string(90, '.'));
    CFRef<CFDataRef> shorter(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>("abc"), 3));
    EXPECT_EQ(WriteDataToFile(shorter, FSRef{file.string()}), noErr);
    EXPECT_EQ(testing_support::FileText(file), "abc");
    // Writing bytes needs an existing file; a missing one is an error and is not created.
    EXPECT_EQ(WriteDataForkBytes(FSRef{(sandbox.Root() / "missing").string()}, "x", 1), fnfErr);

    // A read-only file can still be read.
    ::chmod(file.c_str(), 0444);
    SInt64 count = 0;
    std::unique_ptr<char[]> bytes(ReadDataForkBytes(FSRef{file.string()}, &count));
    ASSERT_TRUE(bytes);
    // Built from pointer and count, so the check does not depend on a terminator after the data.
    EXPECT_EQ(std::string(bytes.get(), std::size_t(count)), "abc");
    EXPECT_EQ(ReadDataForkBytes(FSRef{(sandbox.Root() / "missing").string()}, &count), nullptr);
}

TEST(FileUtilities, FolderListings)
{
    testing_support::Sandbox sandbox;
    const fs::path root = sandbox.Root() / "list";
    fs::create_directories(root / "folders/one");
    fs::create_directories(root / "folders/two");
    fs::create_directories(root / "mixed/sub");
    fs::create_directories(root / "empty");
    std::ofstream(root / "mixed/a.txt") << "a";
    std::ofstream(root / "mixed/b.txt") << "b";

    CFSRefList list;
    // With true as last argument only files are listed. A folder that holds just subfolders
    // therefore gives an empty list and noErr, not an error.
    EXPECT_EQ(ListFolderItems(FSRef{(root / "folders").string()}, list, true), noErr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ListAllFolderItems(FSRef{(root / "empty").string()}, list), noErr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ListFolderItems(FSRef{(root / "mixed").string()}, list, true), noErr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Emptied so that the three names below can come only from the next call.
    list.Clear();
    EXPECT_EQ(ListAllFolderItems(FSRef{(root / "mixed").string()}, list), noErr);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(ListAllFolderItems(FSRef{(root / "none").string()}, list), fnfErr);
    // A failed listing leaves the entries of the previous one in the list.
    EXPECT_EQ(list.Count(), 3);

    EXPECT_TRUE(IsContainer(FSRef{(root / "mixed").string()}));
    EXPECT_FALSE(IsContainer(FSRef{(root / "mixed/a.txt").string()}));
    fs::create_directory_symlink(root / "mixed", root / "link");
    // A link to a folder is judged as the link itself, so it is not a container.
    EXPECT_FALSE(IsContainer(FSRef{(root / "link").string()}));
}

TEST(FileUtilities, PathComponentsFromTheRootDown)
{
    testing_support::Sandbox sandbox;
    const fs::path folder = sandbox.Root() / "a" / "b";
    fs::create_directories(folder);
    std::ofstream(folder / "file.txt") << "x";

    // Builds the expected list: "Root" for the slash, then each folder name down to the one given.
    // For /a/b that is Root, a, b.
    auto expected = [&](const fs::path& inLast)
    {
        std::vector<std::string> names{"Root"};
        for (const auto& part : inLast.relative_path())
            names.push_back(part.string());
        return names;
    };
    auto components = [](const fs::path& inItem)
    {
        CFixedStringList list;
        // Put in beforehand to prove that GetPathComponents clears the list instead of adding to
        // it.
        list.Append("stale");
        EXPECT_EQ(GetPathComponents(FSRef{inItem.string()}, list), noErr);
        std::vector<std::string> names;
        list.Walk([&](CFixedString256& name) { names.push_back(name.c_str()); });
        return names;
    };
    // For a file the list stops at the folder that holds it, so its own name is missing and the
    // result equals that of the folder.
    EXPECT_EQ(components(folder / "file.txt"), expected(folder));
    EXPECT_EQ(components(folder), expected(folder)); // a folder ends with its own name
    EXPECT_EQ(components("/"), (std::vector<std::string>{"Root"}));
    CFixedStringList list;
    EXPECT_EQ(GetPathComponents(FSRef{(folder / "missing").string()}, list), fnfErr);
}

TEST(FileUtilities, ReverseStringListTurnsTwoOrMoreAround)
{
    // Covers the empty list and the single item, which must come through unchanged, as well as
    // lists where items really change places.
    const std::vector<std::vector<std::string>> cases = {{}, {"one"}, {"a", "b"}, {"a", "b", "c", "d"}};
    for (const auto& items : cases)
    {
        CFixedStringList list;
        for (const std::string& item : items)
            list.Append(item.c_str());
        ReverseStringList(list);
        std::vector<std::string> got;
        list.Walk([&](CFixedString256& item) { got.push_back(item.c_str()); });
        EXPECT_EQ(got, std::vector<std::string>(items.rbegin(), items.rend()));
    }
}

TEST(FileUtilities, ReadWriteForAllFollowsTheUmask)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "saved.txt";
    std::ofstream(file) << "x";
    // The result is the old mode plus read and write for all, less the umask bits. For umask 022
    // and mode 0400 that is 0400 | (0666 & ~022) = 0644. With 0755 nothing is added, and the
    // execute bits stay.
    struct Case
    {
        mode_t umask, before, after;
    };
    for (const Case& c :
         {Case{022, 0400, 0644}, Case{077, 0400, 0600}, Case{002, 0600, 0664}, Case{022, 0755, 0755}})
    {
        SCOPED_TRACE(c.umask);
        ::chmod(file.c_str(), c.before);
        // The umask belongs to the whole process, so it is put back right after the call. The
        // check between is an EXPECT, because an ASSERT would leave the test before the old value
        // is restored.
        const mode_t old = ::umask(c.umask);
        EXPECT_EQ(MakeReadWriteForAll(FSRef{file.string()}), noErr);
        ::umask(old);
        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        // The mask 07777 also takes in the set-ID and sticky bits, so these must not appear
        // either.
        EXPECT_EQ(info.st_mode & 07777, c.after); // never 0666 for everyone
    }
    EXPECT_EQ(MakeFSSpecReadWriteForAll(FSSpec{sandbox.Root().string(), "missing"}), fnfErr);
}

TEST(FileUtilities, CodesDatesAndMigration)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "page.html";
    std::ofstream(file) << "x";
    const FSSpec fileSpec{sandbox.Root().string(), "page.html"};
    // Both codes start at 1 so that the zeros below show they were written for a file without
    // codes.
    OSType type = 1, creator = 1;
    GetTypeAndCreator(fileSpec, type, creator);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);
    // The sandbox may lie on a file system without user attributes, so the codes are checked only
    // where one can be stored.
    if (SetUserAttribute(file.string(), kFileTypeAttribute, "TEXT") == noErr)
    {
        SetUserAttribute(file.string(), kFileCreatorAttribute, "sfri");
        GetTypeAndCreator(fileSpec, type, creator);
        EXPECT_EQ(type, FOUR_CHAR_CODE("TEXT"));
        EXPECT_EQ(creator, FOUR_CHAR_CODE("sfri"));
    }

    const UInt32 macDate = UInt32(1'000'000'000 + kMacEpochOffset); // 2001-09-09
    EXPECT_EQ(SetItemDatesByName(sandbox.Root().c_str(), "page.html", macDate, 0), noErr);
    EXPECT_EQ(GetFSSpecModificationDate(fileSpec), macDate);
    EXPECT_EQ(SetItemDatesByName(sandbox.Root().c_str(), "", macDate + 60, 0), noErr); // the folder itself
    // The folder's own date is read by naming it as a child of its parent. The extra 60 seconds
    // tell it apart from the date given to the file.
    EXPECT_EQ(GetFSSpecModificationDate(
                  FSSpec{sandbox.Root().parent_path().string(), sandbox.Root().filename().string()}),
              macDate + 60);
    EXPECT_EQ(SetItemDatesByName(sandbox.Root().c_str(), "../escape", macDate, 0), bdNamErr);
    // The date is the return value, so there is no error code here and a missing item shows as 0.
    EXPECT_EQ(GetFSSpecModificationDate(FSSpec{sandbox.Root().string(), "missing"}), 0u);

    // The newest of the old preference items becomes "Quillfin"; the others stay.
    const fs::path preferences = sandbox.Home() / ".config/Quillfin";
    fs::create_directories(preferences / "Quillfin 4.0.1");
    fs::create_directories(preferences / "Quillfin 4.0.3");
    // The marker travels with its folder, so finding it under the new name proves which of the two
    // folders was renamed.
    std::ofstream(preferences / "Quillfin 4.0.3/marker") << "newest";
    EXPECT_EQ(MigratePreferencesItem(), noErr);
    EXPECT_TRUE(fs::exists(preferences / "Quillfin/marker"));
    EXPECT_TRUE(fs::exists(preferences / "Quillfin 4.0.1"));
    EXPECT_FALSE(fs::exists(preferences / "Quillfin 4.0.3"));
    // The older folder still matches an old name, so a second run must stop at the existing new
    // item and not move it as the next newest.
    EXPECT_EQ(MigratePreferencesItem(), noErr); // "Quillfin" exists: nothing moves
    EXPECT_TRUE(fs::exists(preferences / "Quillfin 4.0.1"));
}
