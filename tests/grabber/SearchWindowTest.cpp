// The search window and its thread without a display: a search typed and run
// over a folder of fixtures, its options, Stop, the folder texts the window
// refuses, the last folder kept, and closing the window during a search.

#include "AccessibleNames.h"
#include "CDDTextField.h"
#include "CHierOutlineTable.h"
#include "CItemItem.h"
#include "CNodeItem.h"
#include "CSearchIterator.h"
#include "CSearcher.h"
#include "FileChooser.h"
#include "LCaption.h"
#include "LChasingArrows.h"
#include "LException.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LRadioGroupView.h"
#include "RegisterClasses.h"
#include "SearchWindows.h"
#include "ThreadManager.h"
#include "UReanimator.h"
#include "WindowResources.h"

#include "ScopedAppGlobals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
// One file row of the result tree in a form that can be compared with an expected list. Sorting
// goes by folder and name alone, which is enough because a name occurs once in a folder, while
// equality takes in the size as well.
struct SFoundFile
{
    std::string mFolders; // the folder rows above the file, joined by '/'
    std::string mName;
    std::string mSize;
    bool operator<(const SFoundFile& inOther) const
    {
        return std::tie(mFolders, mName) < std::tie(inOther.mFolders, inOther.mName);
    }
    bool operator==(const SFoundFile&) const = default;
};

// Walks the rows below inItem depth first. A folder row is not recorded itself but lends its name
// to the path handed down, so a file under Root, tmp and site arrives with "/Root/tmp/site". Rows
// of other kinds are passed over together with what lies below them.
void CollectFiles(const LOutlineItem* inItem, const std::string& inFolders, std::vector<SFoundFile>& ioFound)
{
    for (const LOutlineItem* sub : inItem->GetSubItems())
    {
        if (const auto* file = dynamic_cast<const CItemItem*>(sub))
            ioFound.push_back({inFolders, file->GetNameText(), file->GetSizeText()});
        else if (const auto* folder = dynamic_cast<const CNodeItem*>(sub))
            CollectFiles(folder, inFolders + "/" + folder->GetNode()->name.c_str(), ioFound);
    }
}

// Each test gets a new folder of files to search. A search runs in a thread of its own that moves
// on while the test yields, so Search starts one and yields until the window has no thread left;
// Found then turns the tree of results into a sorted list.
class SearchWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses();
        InstallWindowResources();
        mSite = mSandbox.Root() / "site";
        Write("index.html", "<html><title>Web grab</title><body>Web grabbing with Quillfin</body></html>");
        Write("about.txt", "grab the web");
        Write("notes/readme.txt", "nothing relevant here");
        Write("notes/deep/grabber.txt", "a grabber only");
        // The length is given because the text holds zero bytes, and a plain C string would end at
        // the first of them. The 25 bytes include web and grab, yet the tests expect this file to
        // be counted as searched and not as a match.
        Write("pictures/pic.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR web grab", 25));
        fs::create_directories(mSite / "empty");
        // The link points to a file that matches. It must not appear as a third result, though it
        // does count as a step of the progress bar.
        fs::create_symlink(mSite / "about.txt", mSite / "alias.txt");
    }
    void TearDown() override
    {
        // The window goes before the folder it may be searching, and the command target is shared
        // state that would otherwise carry over into the next test.
        mWindow.reset();
        LCommander::SwitchTarget(nullptr);
    }

    void Write(const std::string& inName, const std::string& inText)
    {
        const fs::path path = mSite / inName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inText;
    }

    CSearcher* Open()
    {
        // The new window is made before reset deletes the old one. A test that needs the old one
        // gone first has to call reset itself.
        mWindow.reset(OpenSearchWindow());
        return mWindow.get();
    }
    template <class T> T* Pane(PaneIDT inID) { return mWindow->FindPaneByIDAs<T>(inID); }
    std::string Caption(PaneIDT inID) { return Pane<LPane>(inID)->GetDescriptorText(); }
    void SetRadio(PaneIDT inGroup, PaneIDT inRadio)
    {
        Pane<LRadioGroupView>(inGroup)->SetCurrentRadioID(inRadio);
    }
    void Type(PaneIDT inField, const std::string& inText) { Pane<CDDTextField>(inField)->SetText(inText); }

    // Starts a search and lets it run to its end.
    void Search(const std::string& inQuery)
    {
        // SearchOrStop would stop a running search, so this has to be called with the window idle.
        // A failed wait leaves just this helper, not the test that called it.
        Type(CSearcher::kQueryFieldID, inQuery);
        mWindow->SearchOrStop();
        ASSERT_TRUE(YieldUntil([&] { return mWindow->GetSearchThread() == nullptr; }, 60s));
    }

    // The files listed, each with the folders above it below the site's folder.
    std::vector<SFoundFile> Found()
    {
        std::vector<SFoundFile> found;
        CollectFiles(mWindow->GetResults()->GetRootRow(), "", found);
        // The tree starts at a row named Root and repeats the absolute path below it. With the
        // site at /tmp/x/site, "/Root/tmp/x/site/notes" becomes "site/notes"; a file outside the
        // site keeps its long path and so fails the comparison.
        const std::string prefix = "/Root" + mSite.string();
        for (SFoundFile& file : found)
            if (file.mFolders.rfind(prefix, 0) == 0)
                file.mFolders = "site" + file.mFolders.substr(prefix.size());
        std::sort(found.begin(), found.end());
        return found;
    }

    testing_support::Sandbox mSandbox;
    fs::path mSite;
    std::unique_ptr<CSearcher> mWindow;
};
} // namespace

TEST_F(SearchWindow, ASearchListsTheMatchingFilesByFolder)
{
    Open();
    ASSERT_NE(mWindow, nullptr);
    EXPECT_TRUE(mWindow->IsVisible());
    // As built: the heading's columns, an idle window.
    EXPECT_EQ(Pane<LPushButton>(CSearcher::kSearchButtonID)->GetDescriptorText(), "Search");
    EXPECT_TRUE(Pane<LPushButton>(CSearcher::kSearchButtonID)->IsDefaultButton());
    EXPECT_FALSE(Pane<LChasingArrows>(CSearcher::kBusyIndicatorID)->IsVisible());
    EXPECT_EQ(mWindow->GetResults()->GetRootRow()->GetSubItems().size(), 0u);

    mWindow->SetDirectory(mSite.string() + "/"); // a trailing slash names the same folder
    Search("web  grab");
    // Both words must occur whole, in any case. The title of index.html supplies them although its
    // body says grabbing, about.txt has them in reverse order, and grabber.txt has neither as a
    // whole word. The last values are the file sizes in bytes.
    EXPECT_EQ(Found(), (std::vector<SFoundFile>{{"site", "about.txt", "12"}, {"site", "index.html", "75"}}));
    // Files searched: the regular files (not the folders, not the link).
    EXPECT_EQ(Caption(CSearcher::kMatchesCaptionID), "2");
    EXPECT_EQ(Caption(CSearcher::kSearchedCaptionID), "5");
    EXPECT_EQ(Caption(CSearcher::kFileCaptionID), " ");
    EXPECT_FALSE(mWindow->IsBusy());
    EXPECT_EQ(Pane<LPushButton>(CSearcher::kSearchButtonID)->GetDescriptorText(), "Search");
    EXPECT_FALSE(Pane<LProgressBar>(CSearcher::kProgressBarID)->IsVisible());
    EXPECT_FALSE(Pane<LChasingArrows>(CSearcher::kBusyIndicatorID)->IsVisible());
    // The progress ran over every item below the folder: 6 files and links, 4 folders.
    EXPECT_EQ(Pane<LProgressBar>(CSearcher::kProgressBarID)->GetMaxValue(), 10);
    // The folders are notes, deep, pictures and empty; with five files and one link that makes
    // ten. A value equal to the maximum shows that no item was left uncounted.
    EXPECT_EQ(Pane<LProgressBar>(CSearcher::kProgressBarID)->GetValue(), 10);
    // The whole tree is open, from the root row down.
    CHierOutlineTable* results = mWindow->GetResults();
    EXPECT_EQ(results->GetRootRow()->GetSubItems().size(), 1u);
    EXPECT_TRUE(results->GetRootRow()->GetSubItems()[0]->IsExpanded());
    // A screen reader hears each row's cells: a folder by its name alone, a file
    // with its size in bytes and its date.
    for (TableIndexT row = 1; results->FindItemForRow(row); ++row)
    {
        const LOutlineItem* item = results->FindItemForRow(row);
        SCOPED_TRACE(results->GetCellAccessibleText(STableCell(row, 1)));
        if (const auto* file = dynamic_cast<const CItemItem*>(item))
        {
            EXPECT_EQ(results->GetCellAccessibleText(STableCell(row, 1)), file->GetNameText());
            EXPECT_EQ(results->GetCellAccessibleText(STableCell(row, 2)), file->GetSizeText() + " bytes");
            EXPECT_EQ(results->GetCellAccessibleText(STableCell(row, 3)), file->GetDateText());
        }
        else
        {
            EXPECT_FALSE(results->GetCellAccessibleText(STableCell(row, 1)).empty());
            EXPECT_EQ(results->GetCellAccessibleText(STableCell(row, 2)), "");
        }
    }
}

TEST_F(SearchWindow, TheOptionsDecideWhatMatches)
{
    Open();
    mWindow->SetDirectory(mSite.string());
    const struct
    {
        const char* name;
        const char* query;
        // A zero means that the row does not set this option and takes the default of the group.
        PaneIDT caseRadio, allRadio, wholeRadio;
        std::set<std::string> files;
    } cases[] = {
        {"defaults: any case, all terms, whole words", "WEB GRAB", 0, 0, 0, {"about.txt", "index.html"}},
        {"case sensitive", "Web", CSearcher::kCaseSensitiveRadio, 0, 0, {"index.html"}},
        {"any term", "relevant grabber", 0, CSearcher::kAnyTermRadio, 0, {"readme.txt", "grabber.txt"}},
        {"substrings", "grab", 0, 0, CSearcher::kSubstringsRadio, {"about.txt", "index.html", "grabber.txt"}},
        {"whole words", "grab", 0, 0, CSearcher::kWholeWordsRadio, {"about.txt", "index.html"}},
        {"a query of only spaces finds nothing", "   ", 0, 0, 0, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The rows share one window, so the three groups are set afresh for each; otherwise a
        // choice such as case sensitive would leak into the rows after it.
        SetRadio(CSearcher::kCaseGroupID, test.caseRadio ? test.caseRadio : CSearcher::kCaseInsensitiveRadio);
        SetRadio(CSearcher::kAllOrAnyGroupID, test.allRadio ? test.allRadio : CSearcher::kAllTermsRadio);
        SetRadio(CSearcher::kWholeWordsGroupID,
                 test.wholeRadio ? test.wholeRadio : CSearcher::kWholeWordsRadio);
        Search(test.query);
        std::set<std::string> names;
        for (const SFoundFile& file : Found())
            names.insert(file.mName);
        EXPECT_EQ(names, test.files);
        EXPECT_EQ(Caption(CSearcher::kMatchesCaptionID), std::to_string(test.files.size()));
    }
}

TEST_F(SearchWindow, ReturnInTheQueryFieldSearchesAndStopEndsASearchAtOnce)
{
    Open();
    mWindow->SetDirectory(mSite.string());
    Type(CSearcher::kQueryFieldID, "grab");
    EventRecord key{};
    key.message = '\r';
    Pane<CDDTextField>(CSearcher::kQueryFieldID)->HandleKeyPress(key);
    // Busy before anything has yielded: the key press creates the thread, but the thread has not
    // run yet. The second press below relies on this.
    EXPECT_TRUE(mWindow->IsBusy());
    ASSERT_NE(mWindow->GetSearchThread(), nullptr);
    EXPECT_EQ(Pane<LPushButton>(CSearcher::kSearchButtonID)->GetDescriptorText(), "Stop");
    EXPECT_TRUE(Pane<LProgressBar>(CSearcher::kProgressBarID)->IsVisible());

    // Pressed again before the thread ran: the window is idle at once, and the
    // thread ends without walking.
    mWindow->SearchOrStop();
    EXPECT_FALSE(mWindow->IsBusy());
    EXPECT_EQ(Pane<LPushButton>(CSearcher::kSearchButtonID)->GetDescriptorText(), "Search");
    // A third press waits for the stopped thread instead of starting another.
    CSearchIterator* stopped = mWindow->GetSearchThread();
    mWindow->SearchOrStop();
    EXPECT_EQ(mWindow->GetSearchThread(), stopped);
    ASSERT_TRUE(YieldUntil([&] { return mWindow->GetSearchThread() == nullptr; }, 30s));
    EXPECT_EQ(Caption(CSearcher::kSearchedCaptionID), "0");
    EXPECT_TRUE(Found().empty());
    EXPECT_EQ(Pane<LPushButton>(CSearcher::kSearchButtonID)->GetDescriptorText(), "Search");

    // The next search runs whole.
    Search("grab");
    EXPECT_EQ(Found().size(), 2u);
}

TEST_F(SearchWindow, FolderTextsThatNameNoFolder)
{
    Open();
    // An empty query: nothing happens, whatever the folder says.
    mWindow->SetDirectory("/no/such/folder");
    mWindow->SearchOrStop();
    // The text is untouched, so the query is tested before the folder; once there is a query, the
    // same path is replaced by the error text below.
    EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(), "/no/such/folder");

    Type(CSearcher::kQueryFieldID, "grab");
    for (const std::string& text :
         {std::string("/no/such/folder"), std::string("relative/path"), std::string()})
    {
        SCOPED_TRACE(text);
        mWindow->SetDirectory(text);
        mWindow->SearchOrStop();
        EXPECT_FALSE(mWindow->IsBusy());
        EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(),
                  CSearcher::kInvalidDirectoryText);
    }
    // A file: nothing happens.
    mWindow->SetDirectory((mSite / "about.txt").string());
    mWindow->SearchOrStop();
    EXPECT_FALSE(mWindow->IsBusy());
    EXPECT_EQ(mWindow->GetSearchThread(), nullptr);
    EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(), (mSite / "about.txt").string());
    // A folder that cannot be read: the search ends and says so.
    const fs::path locked = mSandbox.Root() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::none);
    // Root may read a folder whatever its permissions say, so under root the search would not fail
    // and the check is left out.
    if (::access(locked.c_str(), R_OK) != 0) // not as root
    {
        mWindow->SetDirectory(locked.string());
        Search("grab");
        EXPECT_EQ(Caption(CSearcher::kFileCaptionID), CSearchIterator::kUnreadableFolderText);
        EXPECT_FALSE(mWindow->IsBusy());
    }
}

TEST_F(SearchWindow, TheFolderButtonChoosesAFolderStartingWhereTheFieldSays)
{
    Open();
    std::vector<std::string> startedAt;
    // The chooser captures this by reference: the reset below turns the same chooser into one that
    // reports a cancelled dialog.
    std::optional<std::string> answer = mSite.string();
    SetFileChooser(
        [&](const SFileChooserRequest& inRequest)
        {
            EXPECT_EQ(inRequest.kind, SFileChooserRequest::kChooseFolder);
            startedAt.push_back(inRequest.folder);
            return answer;
        });
    // A folder named: the dialog starts there. Nothing named: at the support folder.
    mWindow->SetDirectory((mSite / "notes").string());
    mWindow->ChooseFolder();
    auto* field = Pane<CDDTextField>(CSearcher::kDirectoryFieldID);
    EXPECT_EQ(field->GetText(), mSite.string());
    SInt32 start = 0, end = 0;
    field->GetSelection(start, end);
    EXPECT_EQ(end - start, SInt32(mSite.string().size())) << "the chosen path is selected";
    mWindow->SetDirectory("/no/such/folder");
    answer.reset();
    mWindow->ChooseFolder();
    // Cancelled: the field keeps its text.
    EXPECT_EQ(field->GetText(), "/no/such/folder");
    ASSERT_EQ(startedAt.size(), 2u);
    EXPECT_EQ(startedAt[0], (mSite / "notes").string());
    EXPECT_EQ(startedAt[1], (mSandbox.Home() / ".local/share/Varnock Software/Quillfin").string());
    // The chooser refers to local variables of this test and must be taken out before they are
    // gone.
    SetFileChooser(nullptr);
}

TEST_F(SearchWindow, TheLastFolderIsShownInTheNextWindow)
{
    // The name has a space and letters of several bytes, which have to survive being stored and
    // read back. The folder is not created, so the text is kept without a test that it exists.
    const std::string folder = (mSandbox.Root() / "Caf\xC3\xA9 \xE6\x97\xA5").string();
    Open();
    EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(), "");
    mWindow->SetDirectory(folder);
    // The old window is destroyed first, so the next one can know the folder from stored state
    // alone.
    mWindow.reset();
    Open();
    EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(), folder);
    // A window opened for a folder shows that one.
    mWindow.reset(OpenSearchWindow(mSite.c_str()));
    EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(), mSite.string());
}

TEST_F(SearchWindow, ClosingTheWindowDuringASearchEndsItsThreadFirst)
{
    // The extra files make it likely that the walk is still going when the window is deleted.
    for (int i = 0; i < 60; ++i)
        Write("many/file" + std::to_string(i) + ".txt", "grab " + std::to_string(i));
    Open();
    mWindow->SetDirectory(mSite.string());
    Type(CSearcher::kQueryFieldID, "grab");
    mWindow->SearchOrStop();
    const std::size_t threads = CThread::sThreadList.Count();
    // A count other than zero shows that the thread is past its start and has begun to go through
    // files.
    ASSERT_TRUE(YieldUntil([&] { return Caption(CSearcher::kSearchedCaptionID) != "0"; }, 30s));
    mWindow.reset();
    // Lower right after the delete, with no yield in between: the window's destructor has to end
    // its thread, which would otherwise go on with a window that is gone.
    EXPECT_LT(CThread::sThreadList.Count(), threads);
}

TEST_F(SearchWindow, HelpTagsAccessibleNamesAndTheOpenersAnswers)
{
    Open();
    // What a screen reader calls the controls.
    const struct
    {
        PaneIDT pane;
        const char* name;
    } names[] = {
        {CSearcher::kDirectoryFieldID, "Folder"},
        {CSearcher::kQueryFieldID, "Search for"},
        {CSearcher::kFolderButtonID, "Choose…"},
        {CSearcher::kSearchButtonID, "Search"},
        {CSearcher::kCaseSensitiveRadio, "Case sensitive: Yes"},
        {CSearcher::kSubstringsRadio, "Whole words: No"},
        {CSearcher::kHelpButtonID, "Help"},
    };
    // A radio button is named by its group and its own title together, since Yes or No alone would
    // tell a listener nothing.
    for (const auto& expected : names)
        EXPECT_EQ(AccessibleNameOf(*Pane<LPane>(expected.pane)), expected.name);

    std::string tag;
    EXPECT_TRUE(mWindow->GetHelpTag(CSearcher::kSearchButtonID, tag));
    EXPECT_EQ(tag, "Start/Stop the search");
    tag.clear();
    EXPECT_FALSE(mWindow->GetHelpTag(FOUR_CHAR_CODE("none"), tag));

    // Without its description the opener throws 'nilP' naming itself.
    UReanimator::SetDescriptionLookup([](ResIDT) { return std::optional<std::vector<UInt8>>(); });
    // From here no window can be opened, as every lookup comes back empty; the checks that need
    // one had to come first.
    try
    {
        OpenSearchWindow();
        FAIL() << "no exception";
    }
    catch (const LException& error)
    {
        EXPECT_EQ(error.GetErrorCode(), SInt32(FOUR_CHAR_CODE("nilP")));
        EXPECT_EQ(std::string(error.GetFunction()), "OpenSearchWindow");
    }
}

TEST_F(SearchWindow, TheSiteFolderOfAURLIsInItsConfigurationsDownloadFolder)
{
    testing_support::ScopedAppGlobals globals;
    Str255 defaultName;
    TextToPString("", defaultName);
    Str255 missingName;
    TextToPString("No such configuration", missingName);
    const std::string downloads = SearchFolderForURL("", defaultName);
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(SearchFolderForURL("", missingName), downloads);
    EXPECT_EQ(SearchFolderForURL("www.example.com/a/b.html", defaultName), downloads + "/www.example.com");
    // The scheme is recognized in capitals and dropped, and the port becomes a folder of its own,
    // the layout in which a grab saves its files. The path after the host plays no part.
    EXPECT_EQ(SearchFolderForURL("HTTPS://127.0.0.1:8080/x", defaultName), downloads + "/127.0.0.1/8080");
    // The opener shows the site's folder.
    mWindow.reset(OpenSearchWindowForURL("www.example.com", ""));
    EXPECT_EQ(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)->GetText(), downloads + "/www.example.com");
}
