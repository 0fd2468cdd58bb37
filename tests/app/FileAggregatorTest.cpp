// The file aggregator on fixture folders: by extension (letter cases, hidden
// items, names already taken, subfolders that are links or files), by date (two
// levels, a second pass, hand-made year folders, names taken), moving one item,
// and the commands' dialogs.

#include "FileAggregator.h"
#include "FileChooser.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "WindowResources.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace fs = std::filesystem;

namespace
{
// Every item below the folder, as "path" for files and links and "path/" for
// folders, relative to it (links not followed).
std::set<std::string> Tree(const fs::path& inFolder)
{
    std::set<std::string> tree;
    for (auto it = fs::recursive_directory_iterator(inFolder); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string relative = it->path().lexically_relative(inFolder).string();
        tree.insert(it->is_directory() && !it->is_symlink() ? relative + "/" : relative);
    }
    return tree;
}

std::string Read(const fs::path& inFile)
{
    std::ifstream in(inFile);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Noon of a day in local time, so the day is the same in every time zone.
time_t LocalNoon(int inYear, int inMonth, int inDay)
{
    struct tm parts = {};
    parts.tm_year = inYear - 1900;
    parts.tm_mon = inMonth - 1;
    parts.tm_mday = inDay;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    return ::mktime(&parts);
}

class FileAggregator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mSandbox.Root() / "downloads";
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        SetModalScript(nullptr);
        SetFileChooser(nullptr);
    }

    fs::path Write(const std::string& inName, const std::string& inText = "x", time_t inModified = 0)
    {
        const fs::path path = mFolder / inName;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << inText;
        if (inModified)
        {
            const struct timespec times[2] = {{inModified, 0}, {inModified, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
        return path;
    }

    testing_support::Sandbox mSandbox;
    fs::path mFolder;
};
} // namespace

TEST_F(FileAggregator, ByExtensionMovesEachItemIntoItsExtensionsFolder)
{
    Write("a.jpg", "a");
    Write("b.JPG", "b");
    Write("notes", "notes");
    Write("page.html");
    Write(".hidden.jpg");
    fs::create_directories(mFolder / "site.folder" / "inside");
    fs::create_directories(mFolder / "plain");
    fs::create_symlink(mFolder / "a.jpg", mFolder / "alias.jpg");
    // Names taken: a file named like an extension, a link named like one (to a
    // folder outside), and a file already in its extension's folder.
    Write("png", "a file, not a folder");
    Write("d.png");
    const fs::path outside = mSandbox.Root() / "outside";
    fs::create_directories(outside);
    fs::create_symlink(outside, mFolder / "gif");
    Write("e.gif", "e");
    Write("pdf/f.pdf", "already there");
    Write("f.pdf", "the newer one");

    const file_aggregator::SResult result = file_aggregator::ByExtension(mFolder.string());
    EXPECT_EQ(Tree(mFolder),
              (std::set<std::string>{".hidden.jpg", "d.png", "e.gif", "f.pdf", "gif", "html/",
                                     "html/page.html", "jpg/", "jpg/a.jpg", "jpg/alias.jpg", "jpg/b.JPG",
                                     "notes", "pdf/", "pdf/f.pdf", "plain/", "png", "folder/",
                                     "folder/site.folder/", "folder/site.folder/inside/"}));
    EXPECT_EQ(result.mMoved, 5);
    EXPECT_EQ(result.mNotMoved, (std::vector<std::string>{"d.png", "e.gif", "f.pdf"}));
    // Nothing was replaced, nothing reached outside, and the link moved as a link.
    EXPECT_EQ(Read(mFolder / "pdf/f.pdf"), "already there");
    EXPECT_EQ(Read(mFolder / "f.pdf"), "the newer one");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_symlink(mFolder / "jpg/alias.jpg"));
}

TEST_F(FileAggregator, ByModificationDateSortsIntoYearsThenDays)
{
    const time_t march5 = LocalNoon(2007, 3, 5);
    const time_t july1 = LocalNoon(2008, 7, 1);
    Write("report.pdf", "r", march5);
    Write("notes.txt", "n", july1);
    Write(".hidden", "h", march5);
    Write("same.txt", "outer", march5);
    Write("2007/" + file_aggregator::DayText(march5) + "/same.txt", "inner", march5);
    // A year folder made by hand gets its files sorted too.
    Write("1999/old.txt", "o", march5);
    // A link named like a year is an item like any other: moved as the link, by
    // its own date, never into.
    const fs::path outside = mSandbox.Root() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "kept.txt") << "k";
    fs::create_symlink(outside, mFolder / "2010");
    struct stat link;
    ASSERT_EQ(::lstat((mFolder / "2010").c_str(), &link), 0);
    const std::string linkYear = file_aggregator::YearText(link.st_mtim.tv_sec);
    const std::string linkDay = file_aggregator::DayText(link.st_mtim.tv_sec);

    const std::string day2007 = file_aggregator::DayText(march5);
    const std::string day2008 = file_aggregator::DayText(july1);
    EXPECT_EQ(file_aggregator::YearText(march5), "2007");

    const file_aggregator::SResult first = file_aggregator::ByModificationDate(mFolder.string());
    EXPECT_TRUE(first.mNotMoved.empty());
    std::set<std::string> tree = Tree(mFolder);
    // The two same.txt: the later one gets a new name, the first keeps its text.
    std::string renamed;
    for (const std::string& item : tree)
        if (item.rfind("2007/" + day2007 + "/same - ", 0) == 0)
            renamed = item;
    ASSERT_FALSE(renamed.empty()) << "no renamed same.txt";
    EXPECT_EQ(renamed.size(), ("2007/" + day2007 + "/same - ").size() + 36 + 4);
    EXPECT_EQ(Read(mFolder / renamed), "outer");
    EXPECT_EQ(Read(mFolder / ("2007/" + day2007 + "/same.txt")), "inner");
    tree.erase(renamed);
    EXPECT_EQ(tree, (std::set<std::string>{".hidden", "1999/", "1999/" + day2007 + "/",
                                           "1999/" + day2007 + "/old.txt", "2007/", "2007/" + day2007 + "/",
                                           "2007/" + day2007 + "/report.pdf", "2007/" + day2007 + "/same.txt",
                                           "2008/", "2008/" + day2008 + "/", "2008/" + day2008 + "/notes.txt",
                                           linkYear + "/", linkYear + "/" + linkDay + "/",
                                           linkYear + "/" + linkDay + "/2010"}));
    EXPECT_TRUE(fs::is_symlink(mFolder / linkYear / linkDay / "2010"));
    EXPECT_EQ(Tree(outside), (std::set<std::string>{"kept.txt"}));

    // A second pass moves nothing.
    const file_aggregator::SResult second = file_aggregator::ByModificationDate(mFolder.string());
    EXPECT_EQ(second.mMoved, 0);
    EXPECT_EQ(Tree(mFolder).size(), tree.size() + 1);
}

TEST_F(FileAggregator, MovingOneItemKeepsItsCommentAndNeverReplaces)
{
    const fs::path item = Write("page.html", "mine");
    ::setxattr(item.c_str(), "user.xdg.comment", "http://example.com/", 19, 0);
    const fs::path target = mSandbox.Root() / "target";
    Write("../target/page.html", "theirs");

    // Already where it should be: nothing to do.
    EXPECT_TRUE(MoveItemToFolder(item.string(), mFolder.string(), false));
    // A copy keeps the original, takes a new name and the comment.
    EXPECT_TRUE(MoveItemToFolder(item.string(), target.string(), true));
    EXPECT_TRUE(fs::exists(item));
    EXPECT_EQ(Read(target / "page.html"), "theirs");
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(target))
        if (entry.path().filename() != "page.html")
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Read(copies[0]), "mine");
    char comment[64] = {};
    EXPECT_EQ(::getxattr(copies[0].c_str(), "user.xdg.comment", comment, sizeof comment), 19);
    // A move takes the item away under a new name too.
    EXPECT_TRUE(MoveItemToFolder(item.string(), target.string(), false));
    EXPECT_FALSE(fs::exists(item));
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3);
    EXPECT_FALSE(MoveItemToFolder((mFolder / "missing").string(), target.string(), false));
}

TEST_F(FileAggregator, TheCommandsAskFirstAndTellTheEnd)
{
    RegisterClasses();
    InstallWindowResources();
    Write("a.jpg");
    Write("png", "in the way");
    Write("b.png");
    std::vector<std::string> chooserTitles;
    std::optional<std::string> chosen;
    SetFileChooser(
        [&](const SFileChooserRequest& inRequest)
        {
            chooserTitles.push_back(inRequest.title);
            return chosen;
        });
    std::vector<std::string> alerts;
    SInt16 answer = kAlertStdAlertCancelButton;
    SetModalScript(
        [&](LWindow* inAlert)
        {
            alerts.push_back(inAlert->FindPaneByID(kAlertMessageID)->GetDescriptorText() + "|" +
                             inAlert->FindPaneByID(kAlertExplanationID)->GetDescriptorText());
            LPushButton* button = inAlert->FindPaneByIDAs<LPushButton>(answer);
            if (!button)
                button = inAlert->FindPaneByIDAs<LPushButton>(kAlertStdAlertOKButton);
            button->SimulateHotSpotClick(kControlButtonPart);
        });

    // Cancelled in the chooser, then at the question: nothing moves.
    AggregateByExtension();
    chosen = mFolder.string();
    AggregateByExtension();
    EXPECT_EQ(Tree(mFolder), (std::set<std::string>{"a.jpg", "b.png", "png"}));
    EXPECT_EQ(chooserTitles,
              (std::vector<std::string>{"Select a folder to aggregate.", "Select a folder to aggregate."}));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Are you sure you want to aggregate the files in \"downloads\" by extension?|This "
                         "operation can not be undone.");

    answer = kAlertStdAlertOKButton;
    AggregateByExtension();
    EXPECT_EQ(Tree(mFolder), (std::set<std::string>{"jpg/", "jpg/a.jpg", "b.png", "png"}));
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2], "The files have been aggregated by extension.|1 item could not be moved and stayed "
                         "where it was: b.png");
    EXPECT_EQ(LWindow::GetWindowList().size(), 0u) << "the progress window went";

    AggregateByModificationDate();
    EXPECT_EQ(chooserTitles.back(), "Select a folder to aggregate by modification date.");
    ASSERT_EQ(alerts.size(), 5u);
    EXPECT_EQ(alerts[3].substr(0, alerts[3].find('|')),
              "Are you sure you want to aggregate the files in \"downloads\" by modification date?");
    EXPECT_EQ(alerts[4], "The files have been aggregated by modification date.|");
}
