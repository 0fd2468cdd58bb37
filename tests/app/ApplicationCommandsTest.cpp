// The application's menus and commands, headless: the menu bar from its
// description, each command's status as the program's windows come and go, the
// URL event and the download service with outside text, the quit dialog, the
// Help menu, the bookmarks export and the page setup.

#include "AppCommands.h"
#include "CAppGlobals.h"
#include "CBookmarkGroup.h"
#include "CFPreferences.h"
#include "CQuickLookWindow.h"
#include "CQuickerGrabber.h"
#include "CQuillfinApp.h"
#include "CoreFoundation.h"
#include "ExportBookmarks.h"
#include "FileChooser.h"
#include "GrabberWindows.h"
#include "HelpBook.h"
#include "Icons.h"
#include "LDialogBox.h"
#include "LMenuBar.h"
#include "LPeriodical.h"
#include "LPopupButton.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "MenuDescriptions.h"
#include "MenuHelp.h"
#include "PageSetup.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "TextEncoding.h"
#include "UReanimator.h"
#include "WindowResources.h"

#include "FileText.h"
#include "StoredPreferences.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
// Opens the start-up and the quit question to the tests, and replaces the answer to whether a grab
// is busy with a flag, so the question can be provoked without a running grab.
class TestApp : public CQuillfinApp
{
public:
    using CQuillfinApp::AttemptQuitSelf;
    using CQuillfinApp::StartUp;
    bool AnyGrabBusy() const override { return mBusy; }
    bool mBusy = false;
};

using testing_support::RemovePreference;

// Stores a real boolean, unlike SetPreference, which is given text. The bookmarks window cases
// depend on the difference: boolean true shows the window, the text "true" leaves it hidden.
void SetBooleanPreference(const char* inKey, bool inValue)
{
    CFPreferencesSetAppValue(CFStringMakeConstant(inKey), inValue ? kCFBooleanTrue : kCFBooleanFalse,
                             kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

// The program's descriptions, with plain stand-ins (tests/app/windows/StandIn*.txt)
// for the windows whose IDs are given.
// The search and configurations windows are part of the program: their own descriptions, not stand-ins.
const std::set<ResIDT> kAllStandIns = {PPob_StandardGrabber, PPob_QuickGrabber, PPob_MediaGrabber,
                                       PPob_BookmarksWindow, PPob_UpdateWindow};

// The windows of kAllStandIns that are not in inStandIns are missing, even those
// the program ships.
void UseStandIns(const std::set<ResIDT>& inStandIns)
{
    // The set is captured by value because the lookup stays installed after this function has
    // returned.
    UReanimator::SetDescriptionLookup(
        [inStandIns](ResIDT inResID) -> std::optional<std::vector<UInt8>>
        {
            // Three outcomes: an ID in inStandIns gets its .desc file from the test folder,
            // another ID of kAllStandIns gets an empty path and so counts as missing, and the rest
            // get the program's own description. With an empty set the standard grabber is
            // missing, but the search window is still found.
            const std::string path = inStandIns.count(inResID) ? std::string(QUILLFIN_TEST_WINDOWS_DIR) +
                                                                     "/" + std::to_string(inResID) + ".desc"
                                     : kAllStandIns.count(inResID) ? std::string()
                                                                   : FindWindowDescriptionPath(inResID);
            std::ifstream file(path, std::ios::binary);
            // A file that cannot be opened is reported as no description, which is not the same as
            // an empty one: the program asks whether a description is there to decide whether a
            // command is enabled.
            if (path.empty() || !file)
                return std::nullopt;
            return std::vector<UInt8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        });
}

// No window descriptions at all: as if no window were part of the program yet.
void UseNoDescriptions()
{
    UReanimator::SetDescriptionLookup([](ResIDT) { return std::optional<std::vector<UInt8>>(); });
}

// Asks for a command's status through the command chain, as a menu would, and can hand back the
// name the chain gave the item; that name is empty when the chain set none.
Boolean IsEnabled(LCommander& inCommander, CommandT inCommand, std::string* outName = nullptr)
{
    // Starts as true, so a disabled answer has to be written by the chain and cannot be a leftover
    // of the initial value.
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    inCommander.ProcessCommandStatus(inCommand, enabled, usesMark, mark, name);
    if (outName)
        *outName = PStringToText(name);
    return enabled;
}

// Titles in the order of the window list, hidden windows included; the tests count equal titles to
// learn how many windows of a kind there are.
std::vector<std::string> WindowTitles()
{
    std::vector<std::string> titles;
    for (LWindow* window : LWindow::GetWindowList())
        titles.push_back(window->GetDescriptorText());
    return titles;
}

// Starts each test with fresh class registration, the program's own descriptions and the listed
// preferences absent. The tests then replace the hooks they need, and TearDown takes them out
// again.
class Application : public ::testing::Test
{
protected:
    void SetUp() override
    {
        URegistrar::UnregisterAll();
        RegisterClasses();
        InstallWindowResources();
        // Absent preferences make the start-up use its defaults; a test that needs a value stores
        // it after this.
        for (const char* key : {kPrefGetURLOpens, kPrefFullGrabCurrentMenuItems, kPrefShowBookmarks,
                                kPrefDisplayHelpTags, kPrefDefaultCreatorCode, kPrefDefaultTypeCode})
            RemovePreference(key);
    }
    void TearDown() override
    {
        // The three hooks hold lambdas that capture a test's locals by reference, so none may stay
        // installed once the test body has ended.
        SetModalScript(nullptr);
        SetFileChooser(nullptr);
        SetPageSetupDialog(nullptr);
        InstallWindowResources();
    }

    // Reads the log from the sandbox's home afresh at each call. Lines written earlier in the same
    // test are still in it, so a search has to look for text that belongs to the step being
    // checked.
    std::string ProgramLog() const
    {
        return testing_support::FileText(mSandbox.Home() /
                                         ".local/share/Varnock Software/Quillfin/Quillfin.log");
    }

    testing_support::Sandbox mSandbox;
};
} // namespace

TEST(MenuDescriptions, DamagedDescriptionsAreRefusedWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case kCases[] = {
        {"menu 1 \"A\" {\n item \"B\" 'Grab' key \"N\"\n -\n}\n", ""},
        {"menu 1 \"A\" {\n item \"B\" 'Gra' }", "line 2: a code is four characters"},
        {"menu 1 \"A\" {\n item \"B\" 3\n", "line 3: unexpected end"},
        {"menu 1 \"A\" {\n item \"B\n\" 3 }", "line 2: a text without its closing quote"},
        {"menu 1 \"A\" { item \"B\" 3 key \"NN\" }", "line 1: a key is one visible character"},
        {"menu 1 \"A\" { }\nmenu 1 \"B\" { }", "line 2: menu 1 is described twice"},
        {"menu 0 \"A\" { }", "line 1: 0 is out of range"},
        {"window 1 \"A\" { }", "line 1: expected menu, got window"},
        {"menu 1 \"A\" { item \"\" 3 }", "line 1: an item needs a text"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.text);
        std::string error;
        // An error empties the whole result: in the case with menu 1 described twice the first
        // menu is well formed, yet no menu comes back.
        const auto menus = ReadMenuDescriptions(test.text, error);
        if (*test.error == '\0')
        {
            EXPECT_EQ(error, "");
            ASSERT_EQ(menus.size(), 1u);
            // The separator counts as an item, so one command and one "-" make two.
            EXPECT_EQ(menus[0]->CountItems(), 2);
            EXPECT_EQ(menus[0]->GetCommand(1), FOUR_CHAR_CODE("Grab"));
            EXPECT_EQ(menus[0]->GetItemCommandKey(1), 'N');
        }
        else
        {
            EXPECT_TRUE(menus.empty());
            // Compares just the beginning, so a message may go on after the expected words.
            EXPECT_EQ(error.rfind(test.error, 0), 0u) << error;
        }
    }
}

TEST_F(Application, TheMenuBarHoldsEveryCommandWithItsHelpTagsAndIcons)
{
    TestApp app;
    app.StartUp();
    LMenuBar* bar = app.GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> titles;
    for (const LMenu* menu : bar->GetMenus())
        titles.push_back(menu->GetTitle());
    // Compared as a whole, so a missing, added or moved menu fails as well as a changed title.
    EXPECT_EQ(titles, (std::vector<std::string>{"Quillfin", "Edit", "Grab", "Bookmarks", "Tools", "Web",
                                                "Window", "Help"}));

    // Every command the application answers has its item.
    for (const CommandT command : {cmd_About,
                                   cmd_Quit,
                                   cmd_Close,
                                   cmd_PageSetup,
                                   cmd_ShowBookmarks,
                                   cmd_ExportBookmarks,
                                   cmd_ShowLogFile,
                                   cmd_Configurations,
                                   cmd_DownloadOneBrowserURL,
                                   cmd_GrabBrowserURLQuickly,
                                   cmd_GrabBrowserURL,
                                   cmd_GrabBrowserURLMedia,
                                   cmd_GrabMedia,
                                   cmd_DownloadOne,
                                   cmd_GrabQuickly,
                                   cmd_Grab,
                                   cmd_Batch,
                                   cmd_BatchImageSearch,
                                   cmd_BatchBrowserHistory,
                                   cmd_BatchBrowserURL,
                                   cmd_OpenURL,
                                   cmd_ImageURL,
                                   cmd_ImageWebWindow,
                                   cmd_ImageBrowserURL,
                                   cmd_ImageBrowserURLToClipboard,
                                   cmd_Search,
                                   cmd_Update,
                                   cmd_AggregateByDate,
                                   cmd_AggregateByExtension,
                                   cmd_ShowPreferences,
                                   cmd_HelpBook,
                                   cmd_Tour,
                                   cmd_StorePage,
                                   cmd_WebSite,
                                   cmd_MailSupport,
                                   cmd_ReadMe,
                                   cmd_Zoom})
    {
        // FindMenuItem searches the whole bar, so this loop proves that an item exists but not
        // which menu holds it; the table below checks places for the commands it lists.
        LMenu* menu = nullptr;
        SInt16 item = 0;
        EXPECT_TRUE(bar->FindMenuItem(command, menu, item)) << command;
    }

    // The help tags sit on the items they speak of, and only while tags are on.
    struct Tagged
    {
        ResIDT menu;
        SInt16 item;
        CommandT command;
    };
    // Item numbers start at 1 and a separator takes a number too, so menu 129 goes from 4 to 6
    // here. A tag is tied to its place and not to its command, so an item inserted into a menu
    // shifts the tags after it; checking the command at each place catches that.
    const Tagged kTagged[] = {
        {129, 1, cmd_Grab},
        {129, 2, cmd_GrabQuickly},
        {129, 3, cmd_DownloadOne},
        {129, 4, cmd_GrabMedia},
        {129, 6, cmd_GrabBrowserURL},
        {129, 7, cmd_GrabBrowserURLQuickly},
        {129, 8, cmd_DownloadOneBrowserURL},
        {129, 9, cmd_GrabBrowserURLMedia},
        {129, 11, cmd_Batch},
        {129, 12, cmd_BatchImageSearch},
        {129, 13, cmd_BatchBrowserHistory},
        {130, 1, cmd_Cut},
        {130, 2, cmd_Copy},
        {130, 3, cmd_Paste},
        {130, 4, cmd_Clear},
        {131, 1, cmd_NewBookmark},
        {131, 2, cmd_NewBookmarkFolder},
        {131, 4, cmd_GrabBookmark},
        {131, 5, cmd_GrabBookmarkQuickly},
        {131, 6, cmd_DownloadOneBookmark},
        {131, 7, cmd_GrabBookmarkMedia},
        {131, 9, cmd_SearchBookmark},
        {131, 10, cmd_ViewBookmark},
        {131, 12, cmd_ChooseBookmarkConfiguration},
        {131, 14, cmd_ShowBookmarks},
        {131, 15, cmd_ExportBookmarks},
        {132, 1, cmd_Configurations},
        {132, 3, cmd_Search},
        {132, 4, cmd_AggregateByExtension},
        {132, 5, cmd_AggregateByDate},
        {132, 7, cmd_ShowBookmarks},
        {132, 9, cmd_PageSetup},
        {132, 10, cmd_Print},
        {137, 1, cmd_OpenURL},
        {137, 3, cmd_ImageURL},
        {137, 4, cmd_ImageWebWindow},
        {137, 5, cmd_ImageBrowserURL},
        {137, 6, cmd_ImageBrowserURLToClipboard},
    };
    // Switched on after the menu bar was built: the tag text follows this flag when it is asked
    // for, and the same item answers with an empty text once the flag is off again below.
    gAppGlobals->mDisplayHelpTags = true;
    for (const Tagged& tagged : kTagged)
    {
        SCOPED_TRACE(std::to_string(tagged.menu) + "/" + std::to_string(tagged.item));
        LMenu* menu = bar->FetchMenu(tagged.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetCommand(tagged.item), tagged.command);
        // ASSERT, because the comparison that follows needs a text to compare with.
        ASSERT_NE(MenuItemHelpText(tagged.menu, tagged.item), nullptr);
        EXPECT_EQ(menu->GetItemHelp(tagged.item), MenuItemHelpText(tagged.menu, tagged.item));
    }
    EXPECT_EQ(bar->FetchMenu(129)->GetItemHelp(1), "Grab (download) a website using the standard grabber");
    EXPECT_EQ(bar->FetchMenu(128)->GetItemHelp(1), "") << "the first menu has no tags";
    EXPECT_EQ(bar->FetchMenu(129)->GetItemHelp(5), "") << "a separator has none";
    gAppGlobals->mDisplayHelpTags = false;
    EXPECT_EQ(bar->FetchMenu(129)->GetItemHelp(1), "");

    // The icons come from the settings object's pictures.
    EXPECT_EQ(bar->FetchMenu(129)->GetItemIcon(1), IconRefPath(gAppGlobals->mGrabIcon));
    // The comparison above would also hold if both paths were empty; this rules that out.
    EXPECT_FALSE(bar->FetchMenu(129)->GetItemIcon(1).empty());
    EXPECT_EQ(bar->FetchMenu(131)->GetItemIcon(2), IconRefPath(gAppGlobals->mFolderIcon));
    EXPECT_EQ(bar->FetchMenu(132)->GetItemIcon(3), IconRefPath(gAppGlobals->mSearchIcon));
    // The batch item has a command and a tag but no picture, so an empty path is a normal answer.
    EXPECT_EQ(bar->FetchMenu(129)->GetItemIcon(11), "");

    // The Help menu's tour and web items go after its first item, once.
    app.AddHelpMenuItems();
    // The tour and web commands were already found in the bar before the call above, so that call
    // must not insert them again. The whole list is compared, which shows a doubled item or
    // separator.
    std::vector<std::string> help;
    for (const LMenu::SItem& item : bar->FetchMenu(kHelpMenuID)->GetItems())
        help.push_back(item.text);
    EXPECT_EQ(help, (std::vector<std::string>{"Quillfin Help", "-", "Quillfin Tour...", "-",
                                              "View in Mac App Store...", "View in Varnock Website...", "-",
                                              "Read Me Please", "Contact Support..."}));
}

TEST_F(Application, ACommandIsEnabledOnlyWhenTheProgramHasItsWindow)
{
    TestApp app;
    UseStandIns({}); // no grabber window at the start-up: none is active
    app.StartUp();
    // The bookmarks window the start-up made goes: export needs the window itself.
    for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
        delete window;
    // The file aggregator is part of the program; the search window too, with its
    // own description (not a stand-in).
    const CommandT kAlways[] = {cmd_About,
                                cmd_Quit,
                                cmd_PageSetup,
                                cmd_Preferences,
                                cmd_ShowLogFile,
                                cmd_HelpBook,
                                cmd_ReadMe,
                                cmd_OpenURL,
                                cmd_ImageURL,
                                cmd_ImageBrowserURL,
                                cmd_ImageBrowserURLToClipboard,
                                cmd_AggregateByDate,
                                cmd_AggregateByExtension};
    // These follow the descriptions: a command is enabled when the window it opens has one, so all
    // of them change between the two passes below.
    const CommandT kWithTheirWindows[] = {cmd_Grab,
                                          cmd_GrabQuickly,
                                          cmd_DownloadOne,
                                          cmd_GrabMedia,
                                          cmd_ShowBookmarks,
                                          cmd_Configurations,
                                          cmd_Search,
                                          cmd_Update,
                                          cmd_GrabBrowserURL,
                                          cmd_Batch,
                                          cmd_BatchImageSearch,
                                          cmd_BatchBrowserHistory,
                                          cmd_BatchBrowserURL,
                                          cmd_ShowPreferences};
    const std::vector<CommandT> kToCome; // every window is part of the program now
    // Both passes ask the same application, without the windows first and with them second. The
    // status must therefore follow the descriptions there are when it is asked, not those found at
    // the start-up.
    for (const bool withWindows : {false, true})
    {
        SCOPED_TRACE(withWindows ? "with the windows" : "without them");
        if (withWindows)
            UseStandIns(kAllStandIns);
        else
            UseNoDescriptions();
        for (const CommandT command : kAlways)
            EXPECT_TRUE(IsEnabled(app, command)) << command;
        for (const CommandT command : kWithTheirWindows)
            EXPECT_EQ(IsEnabled(app, command), withWindows) << command;
        for (const CommandT command : kToCome)
            EXPECT_FALSE(IsEnabled(app, command)) << command;
        // The settings of the maker's pages are empty in this build.
        for (const CommandT command : {cmd_Tour, cmd_StorePage, cmd_WebSite, cmd_MailSupport})
            EXPECT_FALSE(IsEnabled(app, command)) << command;
        // Export needs the bookmarks window itself, not just its description.
        EXPECT_FALSE(IsEnabled(app, cmd_ExportBookmarks));
        // No window is active: nothing to close or zoom.
        EXPECT_FALSE(IsEnabled(app, cmd_Close));
        // No web window is shown: nothing to take a picture of.
        EXPECT_FALSE(IsEnabled(app, cmd_ImageWebWindow));
    }

    // Each opening command opens its window, shown in front.
    const struct
    {
        CommandT command;
        const char* title;
    } kOpened[] = {
        {cmd_Grab, "Standard Grabber"},
        {cmd_GrabQuickly, "Quick Grabber"},
        {cmd_DownloadOne, "Quick Grabber"},
        {cmd_GrabMedia, "Media Grabber"},
        {cmd_Configurations, "Configurations"},
        {cmd_Search, "Search"},
        {cmd_Update, "Update"},
        {cmd_ShowBookmarks, "Bookmarks"},
    };
    // Windows stay open from one round to the next, so it is the front window that shows what a
    // command did. The order of the table matters: the bookmarks window comes last, so it is in
    // front, and there to be exported, when the loop ends.
    for (const auto& opened : kOpened)
    {
        SCOPED_TRACE(opened.title);
        ASSERT_TRUE(app.ProcessCommand(opened.command));
        LWindow* front = LWindow::GetActiveWindow();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->GetDescriptorText(), opened.title);
        EXPECT_TRUE(front->IsVisible());
    }
    // Disabled in both passes above and enabled now, because cmd_ShowBookmarks has made the
    // window.
    EXPECT_TRUE(IsEnabled(app, cmd_ExportBookmarks));
    EXPECT_TRUE(IsEnabled(app, cmd_Close));
    // Showing the bookmarks again brings the one window forward, never a second.
    const auto before = LWindow::GetWindowList().size();
    // The window count staying the same shows that no second window was made, and the next check
    // that the existing one is in front.
    app.ProcessCommand(cmd_ShowBookmarks);
    EXPECT_EQ(LWindow::GetWindowList().size(), before);
    EXPECT_EQ(app.GetBookmarksWindow(), LWindow::GetActiveWindow());

    // The Window menu lists the shown windows, checks the front one and brings
    // the chosen one forward.
    LMenu* windows = app.GetMenuBar()->FetchMenu(kWindowMenuID);
    // No event loop runs in a test, so the periodic work that brings the Window menu up to date is
    // given its time by hand.
    LPeriodical::DevoteTimeToRepeaters(EventRecord{});
    // (The hidden Quick Look window is not listed.)
    const auto shown = std::count_if(LWindow::GetWindowList().begin(), LWindow::GetWindowList().end(),
                                     [](const LWindow* inWindow) { return inWindow->IsVisible(); });
    // Two fixed items come first, then one for each visible window, so three visible windows would
    // make five items.
    ASSERT_EQ(windows->CountItems(), SInt16(2 + shown));
    SInt16 grabberItem = 0;
    // Starts at 3 to pass over the two fixed items; 0 stays as the sign that nothing was found,
    // since item numbers start at 1.
    for (SInt16 item = 3; item <= windows->CountItems(); ++item)
        if (windows->GetItemText(item) == "Standard Grabber")
            grabberItem = item;
    ASSERT_NE(grabberItem, 0);
    // Marks are written when the status is updated, so the update has to run before each look at
    // them: here the bookmarks window is in front, and after the choice the grabber is.
    app.GetMenuBar()->UpdateCommandStatus();
    EXPECT_EQ(windows->GetItemMark(grabberItem), noMark);
    EXPECT_TRUE(app.GetMenuBar()->ChooseItem(windows, grabberItem));
    EXPECT_EQ(LWindow::GetActiveWindow()->GetDescriptorText(), "Standard Grabber");
    app.GetMenuBar()->UpdateCommandStatus();
    EXPECT_EQ(windows->GetItemMark(grabberItem), checkMark);

    // Close closes the front window.
    LWindow* front = LWindow::GetActiveWindow();
    app.ProcessCommand(cmd_Close);
    // The window may be gone by now, so its pointer is just compared with those in the list and
    // must not be followed.
    EXPECT_EQ(std::count(LWindow::GetWindowList().begin(), LWindow::GetWindowList().end(), front), 0);
}

TEST_F(Application, TheStartUpMakesTheBookmarksWindowAsThePreferenceAsksAndKeepsStoredCodes)
{
    // Stored once before four start-ups, while the type code stays absent. At the end the stored
    // code must be unchanged and the absent one must read "TEXT".
    SetPreference("abcd", kPrefDefaultCreatorCode);
    struct Case
    {
        const char* name;
        int preference; // -1 absent, 0 false, 1 true, 2 a text
        bool exists;
        bool shown;
    };
    // Existing and being shown are separate answers. A boolean false alone prevents the window, a
    // boolean true alone shows it, and an absent value or one of another type makes it but keeps
    // it hidden.
    const Case kCases[] = {
        {"absent", -1, true, false},
        {"false", 0, false, false},
        {"true", 1, true, true},
        {"a text", 2, true, false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        if (test.preference < 0)
            RemovePreference(kPrefShowBookmarks);
        else if (test.preference < 2)
            SetBooleanPreference(kPrefShowBookmarks, test.preference == 1);
        else
            SetPreference("true", kPrefShowBookmarks);
        // Each case gets an application of its own, made after the preference is stored, because
        // the start-up is what acts on it.
        TestApp app;
        UseStandIns(kAllStandIns); // after the application, which points the reanimator at its own
        app.StartUp();
        LWindow* bookmarks = app.GetBookmarksWindow();
        EXPECT_EQ(bookmarks != nullptr, test.exists);
        if (bookmarks)
        {
            // Checked just when the window exists; for the false case the comparison above is the
            // whole test.
            EXPECT_EQ(bookmarks->IsVisible(), test.shown);
        }
        // The first grabber window opens with the start-up.
        const auto titles = WindowTitles();
        EXPECT_EQ(std::count(titles.begin(), titles.end(), "Standard Grabber"), 1);
    }
    // GetPreference hands over an array that the caller frees with delete[].
    char* creator = GetPreference(kPrefDefaultCreatorCode);
    char* type = GetPreference(kPrefDefaultTypeCode);
    EXPECT_STREQ(creator, "abcd");
    EXPECT_STREQ(type, "TEXT");
    delete[] creator;
    delete[] type;
}

TEST_F(Application, TheStartUpOpensTheFirstGrabberWindowWhenTheProgramHasIt)
{
    {
        // The program's own: a standard grabber window with the default configuration.
        TestApp app;
        app.StartUp();
        // Beside the hidden Quick Look window and the bookmarks window, which the start-up makes too.
        std::vector<CQuickerGrabber*> grabbers;
        // The list holds windows of several kinds, so the cast picks out the grabbers and the
        // others are passed over.
        for (LWindow* window : LWindow::GetWindowList())
            if (auto* grabber = dynamic_cast<CQuickerGrabber*>(window))
                grabbers.push_back(grabber);
        ASSERT_EQ(grabbers.size(), 1u);
        CQuickerGrabber* grabber = grabbers.front();
        EXPECT_EQ(grabber->GetDescriptorText(), "Grabber");
        EXPECT_TRUE(grabber->IsVisible());
        EXPECT_EQ(
            grabber->FindPaneByIDAs<LPopupButton>(FOUR_CHAR_CODE("MENU"))
                ->GetMenu()
                ->GetItemText(
                    grabber->FindPaneByIDAs<LPopupButton>(FOUR_CHAR_CODE("MENU"))->GetCurrentMenuItem()),
            "Default");
        // The grabber windows are closed through their own function first, and the loop then
        // deletes what is left.
        CloseAllGrabberWindows();
        // Walks a copy of the list, because deleting a window takes it out of the real list and
        // would upset the loop.
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            delete window;
    }
    {
        // A program without the window opens none.
        TestApp app;
        // With an empty set the standard grabber counts as missing, although the program ships
        // one.
        UseStandIns({});
        app.StartUp();
        for (LWindow* window : LWindow::GetWindowList())
            EXPECT_EQ(dynamic_cast<CQuickerGrabber*>(window), nullptr);
        EXPECT_TRUE(app.HasStartedUp());
    }
}

TEST_F(Application, ABookmarksWindowThatCannotBeMadeIsLoggedAndTheStartUpGoesOn)
{
    TestApp app;
    UseStandIns(kAllStandIns);
    std::optional<std::vector<UInt8>> grabber = UReanimator::FindDescription(PPob_StandardGrabber);
    UReanimator::SetDescriptionLookup(
        [grabber](ResIDT inResID) -> std::optional<std::vector<UInt8>>
        {
            // These bytes begin like a description and then stop, so the window is found but
            // cannot be built. Returning nullopt would test a missing window instead, which is not
            // an error.
            if (inResID == PPob_BookmarksWindow)
                return std::vector<UInt8>{'Q', 'W', 'i', 'n', 0, 1, 'o', 'b', 'j', 'd'}; // cut short
            if (inResID == PPob_StandardGrabber)
                return grabber;
            return std::nullopt;
        });
    app.StartUp();
    EXPECT_EQ(app.GetBookmarksWindow(), nullptr);
    EXPECT_NE(ProgramLog().find("The bookmarks window cannot be made: "), std::string::npos) << ProgramLog();
    const auto titles = WindowTitles();
    // The grabber window opening shows that the failure was caught around the bookmarks window and
    // did not end the whole start-up.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Standard Grabber"), 1) << "the start-up went on";
}

TEST_F(Application, ACommandThatFailsIsToldAndTheProgramGoesOn)
{
    TestApp app;
    app.StartUp();
    // The bookmarks window the start-up made goes, so no window is left over.
    for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
        delete window;
    // A damaged description: the window cannot be made.
    UReanimator::SetDescriptionLookup(
        [](ResIDT inResID) -> std::optional<std::vector<UInt8>>
        {
            // Found but cut short, so the command passes the test for a description and fails
            // later, while the window is being built.
            if (inResID == PPob_SearchWindow)
                return std::vector<UInt8>{'Q', 'W', 'i', 'n', 0, 1, 'o', 'b', 'j', 'd'};
            return std::nullopt;
        });
    // Filled in by the script while the alert is open, because its panes are there to be read only
    // until the button has closed it.
    std::string message, explanation;
    SetModalScript(
        [&](LWindow* inAlert)
        {
            message = inAlert->FindPaneByID(kAlertMessageID)->GetDescriptorText();
            explanation = inAlert->FindPaneByID(kAlertExplanationID)->GetDescriptorText();
            inAlert->FindPaneByIDAs<LPushButton>(kAlertStdAlertOKButton)
                ->SimulateHotSpotClick(kControlButtonPart);
        });
    // The start-up's own windows (the hidden Quick Look window) stay as they were.
    const auto windowsBefore = LWindow::GetWindowList();
    // A damaged description still counts as one for the status, so the failure can only come out
    // when the command is carried out.
    EXPECT_TRUE(IsEnabled(app, cmd_Search));
    // A command that failed still counts as handled; the user hears of the failure through the
    // alert and not through the result.
    EXPECT_TRUE(app.ProcessCommand(cmd_Search));
    EXPECT_EQ(message, "The command could not be carried out.");
    // The alert must not name a source file; the failure is recorded in the log, which is checked
    // next.
    EXPECT_EQ(explanation.find(".cpp"), std::string::npos) << explanation;
    EXPECT_NE(ProgramLog().find("A command could not be carried out: "), std::string::npos);
    // Compares the pointers and their order, so a window left half built, or one of the earlier
    // windows gone, would fail.
    EXPECT_EQ(LWindow::GetWindowList(), windowsBefore) << "no window left from the command";
    CloseAllGrabberWindows();
}

TEST_F(Application, TheStartUpOpensNoWindowThatTheProgramLacks)
{
    TestApp app;
    // Comes after the application is made, since making it sets its own lookup, and before the
    // start-up, which asks for the windows.
    UseNoDescriptions();
    app.StartUp();
    // Not even the Quick Look window, which is made hidden when its description is there.
    EXPECT_TRUE(LWindow::GetWindowList().empty());
    // The Quick Look object is made even when its window is not, so code that uses it has to check
    // GetWindow for null.
    ASSERT_NE(gQuickLookWindow, nullptr);
    EXPECT_EQ(gQuickLookWindow->GetWindow(), nullptr);
    EXPECT_TRUE(app.HasStartedUp());
}

TEST_F(Application, TheURLEventOpensTheSiteInTheWindowGetURLOpensChooses)
{
    struct Case
    {
        const char* opens; // null: absent
        const char* title;
    };
    // "2" chooses the quick grabber and "3" the media grabber. An absent value, "1" and the
    // numbers outside the range, here "0" and "7", fall to the standard grabber.
    const Case kCases[] = {{nullptr, "Standard Grabber"}, {"1", "Standard Grabber"},
                           {"0", "Standard Grabber"},     {"7", "Standard Grabber"},
                           {"2", "Quick Grabber"},        {"3", "Media Grabber"}};
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.opens ? test.opens : "absent");
        // Null removes the value, so nothing stored by the case before is left over.
        if (test.opens)
            SetPreference(test.opens, kPrefGetURLOpens);
        else
            RemovePreference(kPrefGetURLOpens);
        TestApp app;
        UseStandIns(kAllStandIns);
        // The event starts the program up first (opening the first standard window).
        app.HandleURLEvent("http://127.0.0.1:8080/docs/page.html?q=1#top");
        EXPECT_TRUE(app.HasStartedUp());
        LWindow* front = LWindow::GetActiveWindow();
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->GetDescriptorText(), test.title);
        EXPECT_TRUE(front->IsVisible());
    }
    // The site, not the page: scheme, host and port are kept.
    EXPECT_NE(ProgramLog().find("Another program asks to grab http://127.0.0.1:8080/\r"), std::string::npos)
        << ProgramLog();

    // Outside text that is no URL the program takes opens nothing.
    TestApp app;
    app.StartUp();
    // Counted after the start-up, whose own windows would otherwise be taken for the effect of a
    // refused URL.
    const auto before = LWindow::GetWindowList().size();
    // The refusals cover two schemes that are not taken, an empty text, a URL without a host and a
    // host with a space in it.
    for (const char* text : {"javascript:alert(1)", "file:///etc/passwd", "", "http://", "http://a b/"})
        app.HandleURLEvent(text);
    EXPECT_EQ(LWindow::GetWindowList().size(), before);
    EXPECT_NE(ProgramLog().find("A URL from another program was refused: only http, https and ftp URLs are "
                                "taken, not javascript:."),
              std::string::npos)
        << ProgramLog();
}

TEST_F(Application, TheDownloadServiceTakesOneURLPerLineUpToItsCap)
{
    TestApp app;
    UseStandIns(kAllStandIns);
    app.StartUp();
    // Counts by title at each call, so the totals below include the windows left from earlier
    // steps.
    const auto quickWindows = []
    {
        const auto titles = WindowTitles();
        return std::count(titles.begin(), titles.end(), "Quick Grabber");
    };
    app.HandleDownloadOneText(
        "  http://127.0.0.1:9/one.html\r\n\nmailto:someone@example.org\nexample.org/two\n");
    EXPECT_EQ(quickWindows(), 2);
    // The \r ends the log line, so the URL has to match to its last character.
    EXPECT_NE(ProgramLog().find("download one page: http://example.org/two\r"), std::string::npos)
        << ProgramLog();
    EXPECT_NE(ProgramLog().find("refused: only http, https and ftp URLs are taken, not mailto:."),
              std::string::npos);

    std::string many;
    // Twelve URLs, numbered 0 to 11, go over the cap by two.
    for (int i = 0; i < 12; ++i)
        many += "http://127.0.0.1/" + std::to_string(i) + "\n";
    app.HandleDownloadOneText(many);
    // The two windows from the first text are still open and ten of the twelve URLs are taken, so
    // twelve windows are there and the last two URLs have made none.
    EXPECT_EQ(quickWindows(), 2 + 10);
    EXPECT_NE(ProgramLog().find("more than 10 URLs at once"), std::string::npos);
}

TEST_F(Application, TheQuitAsksOnlyWhileAGrabIsBusyAndCancelKeepsTheProgramRunning)
{
    TestApp app;
    app.StartUp();
    // The script captures this list by reference and reads it when the dialog opens, so the answer
    // is set just before each attempt to quit. An empty list means closing the dialog without an
    // answer.
    std::vector<MessageT> answers;
    int asked = 0;
    SetModalScript(
        [&](LWindow* inDialog)
        {
            ++asked;
            EXPECT_EQ(inDialog->GetDescriptorText(), "Quit Quillfin");
            if (answers.empty())
            {
                inDialog->AttemptClose(); // closed without an answer
                return;
            }
            // The button's pane ID is the same number as the message it sends, so the answer
            // serves to find the button.
            inDialog->FindPaneByIDAs<LPushButton>(PaneIDT(answers.front()))
                ->SimulateHotSpotClick(kControlButtonPart);
            answers.erase(answers.begin());
        });

    // Nothing busy: no question.
    EXPECT_TRUE(app.AttemptQuitSelf());
    // The script is already installed, so a question would have been counted here.
    EXPECT_EQ(asked, 0);

    app.mBusy = true;
    // The beep count goes on through the whole process, so just the difference from this value
    // says anything.
    const UInt32 beeps = GetBeepCount();
    answers = {msg_Cancel};
    app.AttemptQuit();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(GetBeepCount(), beeps + 1);
    // The test never runs the event loop, so an application that is not quitting is still in its
    // starting state, even after StartUp.
    EXPECT_EQ(app.GetState(), LApplication::EState::kStarting) << "cancel keeps it running";
    answers = {};
    app.AttemptQuit();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(app.GetState(), LApplication::EState::kStarting) << "a closed dialog cancels";
    answers = {msg_OK};
    app.AttemptQuit();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(app.GetState(), LApplication::EState::kQuitting);

    // A quit the session asks for does not ask.
    TestApp other;
    other.mBusy = true;
    other.QuitWithoutAsking();
    // The flag says busy and the script is still installed, yet the count stays at 3: this way of
    // quitting passes the question by.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(other.GetState(), LApplication::EState::kQuitting);
}

TEST_F(Application, TheBrowserCommandsAreRetitledAndSayWhenThereIsNoBrowserPage)
{
    TestApp app;
    UseStandIns(kAllStandIns);
    app.StartUp();
    std::string name;
    SetPreference("true", kPrefFullGrabCurrentMenuItems);
    // With the preference on, the title is to carry the browser's page, so the page is looked for
    // when the status is asked; none is found, and the item is disabled and says why.
    EXPECT_FALSE(IsEnabled(app, cmd_GrabBrowserURL, &name));
    EXPECT_EQ(name, "Grab: No Current Browser URL");
    // Carries the status and the new titles over to the menu items, which are what the checks
    // below read.
    app.GetMenuBar()->UpdateCommandStatus();
    LMenu* menu = nullptr;
    SInt16 item = 0;
    ASSERT_TRUE(app.GetMenuBar()->FindMenuItem(cmd_ImageBrowserURL, menu, item));
    EXPECT_EQ(menu->GetItemText(item), "Image Browser URL: No Current Browser URL");
    EXPECT_FALSE(menu->IsItemEnabled(item));
    ASSERT_TRUE(app.GetMenuBar()->FindMenuItem(cmd_DownloadOneBrowserURL, menu, item));
    EXPECT_EQ(menu->GetItemText(item), "Download One: No Current Browser URL");
    EXPECT_FALSE(menu->IsItemEnabled(item));

    SetPreference("false", kPrefFullGrabCurrentMenuItems);
    // With the preference off the title is fixed and the item stays enabled; that there is no page
    // comes out when the command is chosen, as shown further down.
    EXPECT_TRUE(IsEnabled(app, cmd_GrabBrowserURLQuickly, &name));
    EXPECT_EQ(name, "Crawl Current Browser URL Quickly...");

    // This desktop cannot tell the browser's page: the command says so and opens nothing.
    std::string alert;
    SetModalScript(
        [&](LWindow* inAlert)
        {
            alert = inAlert->FindPaneByID(kAlertMessageID)->GetDescriptorText();
            inAlert->FindPaneByIDAs<LPushButton>(kAlertStdAlertOKButton)
                ->SimulateHotSpotClick(kControlButtonPart);
        });
    const auto before = LWindow::GetWindowList().size();
    app.ProcessCommand(cmd_GrabBrowserURL);
    EXPECT_EQ(alert, "The current web browser URL is empty.");
    // The alert takes the place of the grabber window, so the count must not have changed.
    EXPECT_EQ(LWindow::GetWindowList().size(), before);
}

TEST_F(Application, HelpCommandsOpenTheirPagesWithTheDesktopOpener)
{
    // Has to be in place before a command runs, so that the launch is recorded and no real browser
    // opens.
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    TestApp app;
    app.StartUp();
    const struct
    {
        CommandT command;
        const char* page;
    } kPages[] = {{cmd_HelpBook, "/help/index.html"}, {cmd_ReadMe, "/help/ReadMe.html"}};
    for (const auto& page : kPages)
    {
        SCOPED_TRACE(page.page);
        ASSERT_TRUE(app.ProcessCommand(page.command));
        const auto arguments = opener.WaitForArguments();
        // Stops the test before arguments[1] is read from a list that may be too short.
        ASSERT_EQ(arguments.size(), 2u);
        // Compares the end of the path, because the folder the help lies in depends on where the
        // program is.
        EXPECT_TRUE(arguments[1].ends_with(page.page)) << arguments[1];
        EXPECT_TRUE(std::filesystem::is_regular_file(arguments[1]));
    }
    // A window's page opens its own page; one not shipped opens the first page.
    ASSERT_EQ(OpenHelpPage("GrabberWindow.html"), noErr);
    EXPECT_TRUE(opener.WaitForArguments().back().ends_with("/help/GrabberWindow.html"));
    // A name that climbs out of the help folder finds no page there, so the first page opens in
    // its place and the result is still noErr.
    ASSERT_EQ(OpenHelpPage("../../etc/passwd"), noErr);
    EXPECT_TRUE(opener.WaitForArguments().back().ends_with("/help/index.html"));
}

TEST(HelpBook, EveryWindowHasItsHelpPage)
{
    // The list is kept by hand, so a new window's page has to be added here to be checked.
    for (const char* page : {"index.html",
                             "ReadMe.html",
                             "GrabQuicklyWindow.html",
                             "DownloadOneWindow.html",
                             "MediaGrabberWindow.html",
                             "GrabberWindow.html",
                             "SearchWindow.html",
                             "BatchDownloadWindow.html",
                             "Updates.html",
                             "PreferencesWindow.html",
                             "ConfigurationEditorWindow.html",
                             "GeneralPanel.html",
                             "AuthenticationPanel.html",
                             "NegativeFiltersPanel.html",
                             "PositiveFiltersPanel.html",
                             "OtherFiltersPanel.html",
                             "LoggingPanel.html",
                             "FormPanel.html",
                             "ConfigurationsWindow.html",
                             "BookmarksWindow.html",
                             "QuickLookWindow.html",
                             "WebWindow.html"})
    {
        SCOPED_TRACE(page);
        const std::string path = HelpPagePath(page);
        // An empty path is how HelpPagePath says that a page is not shipped.
        ASSERT_FALSE(path.empty());
        const std::string text = testing_support::FileText(path);
        EXPECT_NE(text.find("<title>"), std::string::npos);
        // Every local link of the page leads to a page that is shipped.
        for (std::size_t at = text.find("href=\""); at != std::string::npos;
             at = text.find("href=\"", at + 1))
        {
            // Six is the length of href=" itself. For href="a.html" found at 10, the value starts
            // at 16, the closing quote is at 22, and 22 - 10 - 6 gives its 6 characters.
            const std::string target = text.substr(at + 6, text.find('"', at + 6) - at - 6);
            // A colon means a URL with a scheme, and a leading # a place on the same page; neither
            // names another help page.
            if (target.find(':') == std::string::npos && target.front() != '#')
            {
                // The part after # is cut off, so Updates.html#new looks for Updates.html; without
                // a # the search gives npos and substr keeps the whole target.
                EXPECT_FALSE(HelpPagePath(target.substr(0, target.find('#'))).empty()) << target;
            }
        }
    }
}

TEST_F(Application, TheBookmarksExportIsWrittenWithTheUmaskAndItsFailuresAreTold)
{
    // One bookmark lies at the top and one in a subfolder, so the export has to go down into the
    // folders to find both.
    CBookmarkGroup root;
    const ConfiguredURL first("http://example.org/"), second("https://example.net/a?b=c");
    root.AddBookmark(first);
    CBookmarkGroup folder("Folder", "Default");
    folder.AddBookmark(second);
    root.AppendSubgroup(folder);

    const std::filesystem::path chosen = mSandbox.Root() / "Bookmarks Export.txt";
    std::vector<SFileChooserRequest> asked;
    // The chooser below reads this by reference at each call, so assigning it sets the next answer
    // and resetting it stands for a cancelled dialog.
    std::optional<std::string> answer = chosen.string();
    SetFileChooser(
        [&](const SFileChooserRequest& inRequest)
        {
            asked.push_back(inRequest);
            return answer;
        });
    // The mask belongs to the whole process, so it is fixed for this one export and put back
    // afterwards. A new file asked for with 0666 then gets 0666 without 022, which is 0644.
    const mode_t oldMask = ::umask(022);
    std::string reason;
    // EXPECT and not ASSERT, so that a failure still reaches the line that puts the old mask back.
    EXPECT_EQ(ExportBookmarks(root, reason), noErr) << reason;
    ::umask(oldMask);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, SFileChooserRequest::kSaveFile);
    EXPECT_EQ(asked[0].defaultName, "Bookmarks Export.txt");
    // The export is one flat list: the folder's name is not written, and each URL ends with a \r,
    // the last one too.
    EXPECT_EQ(testing_support::FileText(chosen), "http://example.org/\rhttps://example.net/a?b=c\r");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(chosen.c_str(), &info), 0);
    // st_mode also holds the file's type, so the mask keeps just the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0644u) << "never open to everyone";

    answer.reset();
    // A cancelled chooser has a result of its own, so a caller can tell it from a failure that the
    // user should hear about.
    EXPECT_EQ(ExportBookmarks(root, reason), userCanceledErr);

    // The chooser answers with a path whose parent does not exist; the export must report that in
    // words and not create the folder.
    answer = (mSandbox.Root() / "no-such-folder" / "export.txt").string();
    EXPECT_NE(ExportBookmarks(root, reason), noErr);
    EXPECT_NE(reason.find("could not be written: its folder does not exist"), std::string::npos) << reason;
}

TEST_F(Application, PageSetupKeepsWhatTheDialogAnswers)
{
    TestApp app;
    int shown = 0;
    bool accept = true;
    // The dialog changes the setup it is given before it answers, whether it accepts or not. The
    // refused round therefore shows that such changes are dropped when the answer is false.
    SetPageSetupDialog(
        [&](SPageSetup& ioSetup)
        {
            ++shown;
            ioSetup.mOrientation = SPageSetup::kLandscape;
            ioSetup.mPaperName = accept ? "iso_a5" : "na_letter";
            return accept;
        });
    ASSERT_TRUE(app.ProcessCommand(cmd_PageSetup));
    EXPECT_EQ(GetPageSetup().mPaperName, "iso_a5");
    EXPECT_EQ(GetPageSetup().mOrientation, SPageSetup::kLandscape);
    // The dialog reads this by reference, so the next round offers na_letter and then refuses it.
    accept = false;
    app.ProcessCommand(cmd_PageSetup);
    // Proves that the dialog did come up a second time; otherwise the unchanged paper name below
    // would show nothing.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(GetPageSetup().mPaperName, "iso_a5") << "a cancelled dialog changes nothing";
}
