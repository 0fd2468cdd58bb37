/*
 * Checks how a bookmark tree turns into a bookmarks file and back. Trees are built through the
 * folder calls, and odd or broken files are assembled by hand with FileBytes; both then go through
 * WriteBookmarksFile, SaveBookmarks or ReadBookmarksFile inside a sandbox made afresh for each
 * test. Results are compared as raw bytes or as the text from Dump, so the order of records and of
 * folders matters. One table holds unusual input that still reads with noErr, the other holds
 * input that returns an error yet keeps its readable records.
 */
#include "BookmarksFile.h"

#include "BookmarkTestSupport.h"
#include "CBookmarkGroup.h"
#include "FileText.h"
#include "LException.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using bookmark_test::Dump;
using bookmark_test::FileBytes;
using testing_support::FileText;

namespace
{
void WriteBytes(const fs::path& inPath, const std::string& inBytes)
{
    // Binary mode and the string's own length keep zero bytes and line ends exact. The stream is a
    // temporary, so it is flushed and closed at the end of this statement, before a test reads the
    // file back.
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inBytes;
}

ConfiguredURL Bookmark(const char* inURL, const char* inConfiguration = "")
{
    ConfiguredURL bookmark;
    bookmark.mURLText = inURL;
    bookmark.mConfigurationName = inConfiguration;
    return bookmark;
}

// Steps run from the outermost folder inward: {{"A", "a"}, {"B", "b"}} is B inside A. Within a
// step the folder name comes first, then its configuration name.
CGroupPath MakePath(std::initializer_list<std::pair<const char*, const char*>> inSteps)
{
    CGroupPath path;
    for (const auto& [name, configuration] : inSteps)
        path.AppendStep(name, configuration);
    return path;
}

// The tree of the example file: a root holding bookmark U1 and folder A, where A
// holds the empty folder B and bookmark U2.
void BuildExampleTree(CBookmarkGroup& ioRoot)
{
    CBookmarkGroup* news = ioRoot.FindOrCreateChild(CGroupPathStep("News", "Deep"));
    news->FindOrCreateChild(CGroupPathStep("Archive", ""));
    news->AddBookmark(Bookmark("http://news.example.com/", "Deep"));
    ioRoot.AddBookmark(Bookmark("http://www.example.com/index.html"));
}

// Dump lists a folder's bookmarks before its subfolders, so the news bookmark precedes Archive
// here although BuildExampleTree creates Archive first.
const char kExampleDump[] = "- http://www.example.com/index.html []\n"
                            "News [Deep]\n"
                            "  - http://news.example.com/ [Deep]\n"
                            "  Archive []\n";

class BookmarksFile : public ::testing::Test
{
protected:
    // Builds the path without creating the file, so a test starts with no bookmarks file until it
    // writes one.
    fs::path File() const { return mSandbox.Root() / "Bookmarks2"; }
    FSRef FileRef() const { return FSRef{File().string()}; }

    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(BookmarksFile, TheExampleFileIsWrittenByteForByteAndReadBackIntoTheSameTree)
{
    const std::string example = FileText(fs::path(EDITOR_FIXTURES) / "Bookmarks2");
    // Ends the test at once on an empty fixture, since byte comparisons with an empty text would
    // prove nothing.
    ASSERT_FALSE(example.empty());

    CBookmarkGroup root;
    BuildExampleTree(root);
    root.WriteBookmarksFile(FileRef());
    EXPECT_EQ(FileText(File()), example);

    CBookmarkGroup read;
    // Reads the fixture itself rather than the file just written, so the reader is checked against
    // known bytes and not against the writer's output.
    EXPECT_EQ(read.ReadBookmarksFile(FSRef{std::string(EDITOR_FIXTURES) + "/Bookmarks2"}), noErr);
    EXPECT_EQ(Dump(read), kExampleDump);
    EXPECT_EQ(Dump(read), Dump(root));
    read.WriteBookmarksFile(FileRef());
    EXPECT_EQ(FileText(File()), example);
}

TEST_F(BookmarksFile, EmptyFilesAndEmptyTrees)
{
    CBookmarkGroup root;
    root.WriteBookmarksFile(FileRef());
    // An empty tree is two four-byte counts, both zero: no empty folders and no bookmarks.
    EXPECT_EQ(FileText(File()), std::string(8, '\0'));
    EXPECT_EQ(root.ReadBookmarksFile(FileRef()), noErr);
    EXPECT_EQ(Dump(root), "");

    // A file with no bytes lacks even the two counts, yet it reads as an empty tree. A file cut
    // after two bytes, in the damaged-file test below, gives eofErr instead.
    WriteBytes(File(), "");
    EXPECT_EQ(root.ReadBookmarksFile(FileRef()), noErr);
    EXPECT_EQ(Dump(root), "");
    // The copy with this suffix is the mark of a damaged file, so its absence shows that an empty
    // file is not treated as damaged.
    EXPECT_FALSE(fs::exists(File().string() + kDamagedBookmarksSuffix));
}

TEST_F(BookmarksFile, WritingVisitsEachFolderAfterEverythingInsideIt)
{
    // A holds the empty folder B, C holds D holding a bookmark, E is empty.
    CBookmarkGroup root;
    // An empty path addresses the root itself.
    root.AddBookmarkAtPath(CGroupPath(), Bookmark("http://root.example/"));
    root.FindOrCreatePath(MakePath({{"A", "a"}, {"B", "b"}}));
    root.AddBookmarkAtPath(MakePath({{"A", "a"}}), Bookmark("http://a.example/", "x"));
    // Neither C nor D exists yet; adding by path creates both on the way down.
    root.AddBookmarkAtPath(MakePath({{"C", ""}, {"D", "d"}}), Bookmark("http://d.example/"));
    root.FindOrCreateChild(CGroupPathStep("E", "e"));
    root.WriteBookmarksFile(FileRef());

    // Only B and E have neither bookmarks nor subfolders, so they are the two empty-folder
    // records. C has no bookmark of its own but holds D, so it appears just as a step in D's path.
    // Among the bookmarks, the root's comes last because its subfolders are visited first.
    const std::string expected = FileBytes()
                                     .Count(2)
                                     .Path({{"A", "a"}, {"B", "b"}})
                                     .Path({{"E", "e"}})
                                     .Count(3)
                                     .Bookmark({{"A", "a"}}, "http://a.example/", "x")
                                     .Bookmark({{"C", ""}, {"D", "d"}}, "http://d.example/")
                                     .Bookmark({}, "http://root.example/")
                                     .Bytes();
    EXPECT_EQ(FileText(File()), expected);

    CBookmarkGroup read;
    // The result is compared with a literal dump, not with Dump(root): the original order A, C, E
    // comes back as A, E, C.
    EXPECT_EQ(read.ReadBookmarksFile(FileRef()), noErr);
    // Folders named by empty-folder records come before siblings named only by bookmarks.
    EXPECT_EQ(Dump(read), "- http://root.example/ []\n"
                          "A [a]\n"
                          "  - http://a.example/ [x]\n"
                          "  B [b]\n"
                          "E [e]\n"
                          "C []\n"
                          "  D [d]\n"
                          "    - http://d.example/ []\n");
}

TEST_F(BookmarksFile, ReadingTakesWhatTheFileSays)
{
    const std::string longName(300, 'n');
    // Each character takes two bytes, so 127 of them fill 254 bytes and the 128th would straddle
    // the limit. The expected name is therefore 254 bytes long, not 255.
    std::string accented; // 150 two-byte characters: byte 255 is the first half of one
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9";
    // A run of 0x8E bytes is not valid UTF-8, so there is no character boundary to respect and the
    // cut falls at exactly 255 bytes.
    const std::string macRoman(300, '\x8E');
    const std::string longURL = "http://long.example/" + std::string(280, 'p');

    // The first two cases fix what counts as the same: URLs that differ just in query or fragment
    // are duplicates and the first is kept, while folder names "A" and "a" are two folders. A
    // negative count takes up its four bytes and nothing more, so the field after it is read from
    // the right place.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string dump;
    } cases[] = {
        {"duplicates in one folder are dropped",
         FileBytes()
             .Count(0)
             .Count(3)
             .Bookmark({{"A", ""}}, "http://a.example/page?x=1", "first")
             .Bookmark({{"A", ""}}, "http://a.example/page#top", "second")
             .Bookmark({{"A", ""}}, "http://a.example/other")
             .Bytes(),
         "A []\n  - http://a.example/page?x=1 [first]\n  - http://a.example/other []\n"},
        {"a folder named twice is one folder with its first configuration name",
         FileBytes()
             .Count(1)
             .Path({{"A", "first"}})
             .Count(2)
             .Bookmark({{"A", "second"}}, "http://1.example/")
             .Bookmark({{"a", "third"}}, "http://2.example/")
             .Bytes(),
         "A [first]\n  - http://1.example/ []\na [third]\n  - http://2.example/ []\n"},
        {"a negative count of empty folders reads as none",
         FileBytes().Count(-1).Count(1).Bookmark({}, "http://root.example/").Bytes(),
         "- http://root.example/ []\n"},
        {"a negative count of bookmarks reads as none",
         FileBytes().Count(1).Path({{"A", ""}}).Count(-5).Bytes(), "A []\n"},
        {"a negative path count is the root",
         FileBytes().Count(0).Count(1).Count(-2).String("http://root.example/").String("").Bytes(),
         "- http://root.example/ []\n"},
        {"a long name is cut at 255 bytes and the next field read from its place",
         FileBytes().Count(1).Path({{longName, "cfg"}}).Count(0).Bytes(), std::string(255, 'n') + " [cfg]\n"},
        {"a UTF-8 name is cut before the character that byte 255 would split",
         FileBytes().Count(1).Path({{accented, ""}}).Count(0).Bytes(), accented.substr(0, 254) + " []\n"},
        {"a MacRoman name is cut at 255 bytes", FileBytes().Count(1).Path({{macRoman, ""}}).Count(0).Bytes(),
         macRoman.substr(0, 255) + " []\n"},
        {"a URL longer than 255 bytes is kept whole",
         FileBytes().Count(0).Count(1).Bookmark({}, longURL).Bytes(), "- " + longURL + " []\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteBytes(File(), test.bytes);
        // A fresh root per case, so that folders and bookmarks from the previous case cannot show
        // up in this dump.
        CBookmarkGroup root;
        EXPECT_EQ(root.ReadBookmarksFile(FileRef()), noErr);
        EXPECT_EQ(Dump(root), test.dump);
        EXPECT_EQ(FileText(File()), test.bytes); // reading never rewrites the file
    }
}

TEST_F(BookmarksFile, ADamagedFileKeepsTheWholeRecordsIsReportedOnceAndLeftAlone)
{
    const std::string example = FileText(fs::path(EDITOR_FIXTURES) / "Bookmarks2");
    // Longer than kMaxURLLength by the 20 characters of the prefix.
    const std::string tooLongURL = "http://long.example/" + std::string(kMaxURLLength, 'p');
    bookmark_test::Steps deep;
    // The <= is deliberate: it gives kMaxBookmarkFolderDepth + 1 steps, one more than the limit.
    for (int i = 0; i <= kMaxBookmarkFolderDepth; ++i)
        deep.push_back({"F", ""});

    // The cuts follow the example's layout. Its empty-folder record fills bytes 4 to 38, so 30
    // falls inside it; the first bookmark record starts at 43, and 70 lands three bytes into its
    // URL. Dropping the last ten bytes removes the final empty string's count and six bytes of the
    // URL before it. A cut ends the reading, whereas an overlong URL is skipped and the record
    // after it is still read.
    const struct
    {
        const char* name;
        std::string bytes;
        OSErr error;
        std::string dump;
    } cases[] = {
        {"cut inside the count of empty folders", example.substr(0, 2), eofErr, ""},
        {"cut inside the first empty-folder record", example.substr(0, 30), eofErr, ""},
        {"cut inside the first bookmark record", example.substr(0, 70), eofErr,
         "News [Deep]\n  Archive []\n"},
        {"cut inside the last string", example.substr(0, example.size() - 10), eofErr,
         "News [Deep]\n  - http://news.example.com/ [Deep]\n  Archive []\n"},
        {"a string count past the end", FileBytes().Count(1).Count(1).Count(0x7FFFFFF0).Bytes(), eofErr, ""},
        {"more records counted than written",
         FileBytes().Count(0).Count(1000).Bookmark({}, "http://root.example/").Bytes(), eofErr,
         "- http://root.example/ []\n"},
        {"folders nested too deep",
         FileBytes()
             .Count(0)
             .Count(2)
             .Bookmark({}, "http://root.example/")
             .Bookmark(deep, "http://x/")
             .Bytes(),
         kBookmarkFolderTooDeepErr, "- http://root.example/ []\n"},
        {"a URL too long for a URL record",
         FileBytes()
             .Count(0)
             .Count(2)
             .Bookmark({}, tooLongURL)
             .Bookmark({{"A", ""}}, "http://after.example/")
             .Bytes(),
         kURLTooLongErr, "A []\n  - http://after.example/ []\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteBytes(File(), test.bytes);
        // Removes the copy left by the previous case, so the one compared below must come from
        // this read. Removing a file that does not exist is not an error.
        fs::remove(File().string() + kDamagedBookmarksSuffix);
        CBookmarkGroup root;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(root.ReadBookmarksFile(FileRef()), test.error);
        // Ends the capture begun before the read; it has to be fetched before the next case starts
        // another.
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Dump(root), test.dump);
        // One line names the file; the file stays as it was, and a copy is kept aside.
        EXPECT_NE(report.find(File().string()), std::string::npos) << report;
        // The first newline must also be the last character, which means exactly one line. The
        // check above rules out an empty report, for which both sides would equal npos.
        EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
        EXPECT_EQ(FileText(File()), test.bytes);
        EXPECT_EQ(FileText(File().string() + kDamagedBookmarksSuffix), test.bytes);
    }
}

TEST_F(BookmarksFile, SavingBacksUpThePreviousFileWhenThePreferencesFolderExists)
{
    const fs::path preferences = mSandbox.Home() / ".config/Quillfin";
    const fs::path backup = preferences / kBookmarksBackupName;
    CBookmarkGroup root;
    BuildExampleTree(root);

    // Without the preferences folder the file is written and no backup made.
    ASSERT_FALSE(fs::exists(preferences));
    // The first save has no earlier file to back up and must not create the preferences folder
    // itself.
    SaveBookmarks(root, FileRef());
    EXPECT_FALSE(fs::exists(preferences));
    const std::string first = FileText(File());
    EXPECT_EQ(first, FileText(fs::path(EDITOR_FIXTURES) / "Bookmarks2"));

    fs::create_directories(preferences);
    // Makes the new contents differ from the first save, so the backup can be told apart from the
    // file just written.
    root.AddBookmark(Bookmark("http://second.example/"));
    SaveBookmarks(root, FileRef());
    // The backup holds what the file contained before this save, not the tree being saved.
    EXPECT_EQ(FileText(backup), first);
    CBookmarkGroup read;
    EXPECT_EQ(read.ReadBookmarksFile(FileRef()), noErr);
    EXPECT_EQ(Dump(read), Dump(root));

    // A bookmarks file that cannot be read leaves the earlier backup as it was.
    const std::string second = FileText(File());
    // Nothing exists at this path yet, so there is no previous file to copy. The save still has to
    // succeed, and as the tree is unchanged it gives the same bytes as the second save.
    const FSRef elsewhere{(mSandbox.Root() / "Elsewhere").string()};
    SaveBookmarks(root, elsewhere);
    EXPECT_EQ(FileText(backup), first);
    EXPECT_EQ(FileText(elsewhere.mPath), second);
}

TEST_F(BookmarksFile, AFailedWriteThrowsAndLeavesTheFileAsItWas)
{
    CBookmarkGroup root;
    BuildExampleTree(root);
    // A directory at the target path makes the write fail without relying on file permissions.
    const fs::path folder = mSandbox.Root() / "Folder";
    fs::create_directories(folder);
    try
    {
        root.WriteBookmarksFile(FSRef{folder.string()});
        // Records a failure without leaving the test, so the check after the catch block still
        // runs. The try block is used in place of EXPECT_THROW to look at the error code.
        ADD_FAILURE() << "writing over a folder should throw";
    }
    catch (const LException& error)
    {
        EXPECT_NE(error.GetErrorCode(), 0);
    }
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(BookmarksFile, AMovedFolderIsSavedUnderItsNewPlace)
{
    CBookmarkGroup root;
    root.AddBookmarkAtPath(MakePath({{"A", ""}, {"B", ""}}), Bookmark("http://b.example/"));
    root.FindOrCreatePath(MakePath({{"A", ""}, {"B", ""}, {"Empty", ""}}));
    CBookmarkGroup* target = root.FindOrCreateChild(CGroupPathStep("T", ""));
    CBookmarkGroup* a = root.FindChild("A");
    // A is handed to T while it is still listed in the root, and only then removed there. The
    // pointer is not used after the removal.
    target->AppendSubgroup(*a);
    root.mSubgroups.Remove(a);
    SaveBookmarks(root, FileRef());

    // Paths are expected to start at T, which shows they come from where a folder now sits. T and
    // A hold no bookmarks but do hold subfolders, so Empty alone gets an empty-folder record.
    EXPECT_EQ(FileText(File()), FileBytes()
                                    .Count(1)
                                    .Path({{"T", ""}, {"A", ""}, {"B", ""}, {"Empty", ""}})
                                    .Count(1)
                                    .Bookmark({{"T", ""}, {"A", ""}, {"B", ""}}, "http://b.example/")
                                    .Bytes());
    CBookmarkGroup read;
    EXPECT_EQ(read.ReadBookmarksFile(FileRef()), noErr);
    // Each folder here has at most one subfolder, so reading cannot reorder siblings and the two
    // dumps can be compared directly.
    EXPECT_EQ(Dump(read), Dump(root));
}
