// The application's commands, their menu status, and the requests of other
// programs (CQuillfinApp.h).

#include "CQuillfinApp.h"

#include "AppCommands.h"
#include "BatchServices.h"
#include "BrowserQuery.h"
#include "CAboutBox.h"
#include "CAppGlobals.h"
#include "CBatchDownloadWindow.h"
#include "CBookmarkGroup.h"
#include "CPreferencesWindow.h"
#include "CWindowMenu.h"
#include "ConfigurationFiles.h"
#include "ConfigurationWindows.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "ExportBookmarks.h"
#include "FileAggregator.h"
#include "FileUtilities.h"
#include "GrabberWindows.h"
#include "HelpBook.h"
#include "LException.h"
#include "LWindow.h"
#include "OutsideInput.h"
#include "PageSetup.h"
#include "Preferences.h"
#include "SearchWindows.h"
#include "TextEncoding.h"
#include "WebCommands.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace
{
// Commands whose windows or services are not part of the program yet: their
// menu items stay disabled (never a silent no-op). Each leaves this list when
// its code comes in, with its case in ObeyCommand.
// Every window is part of the program now.
constexpr std::array<CommandT, 0> kCommandsToCome{};

// Tells both command methods whether a command is still on the list above. ObeyCommandSelf then
// hands it to the base class, and FindCommandStatus leaves it disabled.
bool IsCommandToCome(CommandT inCommand)
{
    return std::find(std::begin(kCommandsToCome), std::end(kCommandsToCome), inCommand) !=
           std::end(kCommandsToCome);
}

// The window description each opening command builds.
ResIDT DescriptionOfCommand(CommandT inCommand)
{
    // The menu status and the opening code both take the description from here, so an item is
    // enabled for the same window that its command builds. Several commands share one description
    // and differ only in what is set on the window afterwards: cmd_GrabQuickly and cmd_DownloadOne
    // both give PPob_QuickGrabber, and the second also gets SetDownloadOnePage. A command that
    // opens no window by description gives 0.
    switch (inCommand)
    {
    case cmd_Grab:
    case cmd_GrabBrowserURL:
        return PPob_StandardGrabber;
    case cmd_GrabQuickly:
    case cmd_DownloadOne:
    case cmd_GrabBrowserURLQuickly:
    case cmd_DownloadOneBrowserURL:
        return PPob_QuickGrabber;
    case cmd_GrabMedia:
    case cmd_GrabBrowserURLMedia:
        return PPob_MediaGrabber;
    case cmd_ShowBookmarks:
    case cmd_ExportBookmarks:
        return PPob_BookmarksWindow;
    case cmd_Configurations:
        return PPob_ConfigurationsWindow;
    case cmd_Search:
        return PPob_SearchWindow;
    case cmd_Update:
        return PPob_UpdateWindow;
    case cmd_ShowPreferences:
        return PPob_PreferencesWindow;
    default:
        return 0;
    }
}

// The prefix and fixed title of the front browser's URL commands.
struct SBrowserCommand
{
    CommandT command;
    // Put before the page's title when the menu shows the browser's current page.
    const char* prefix;
    // Used whole when the menu does not ask the browser.
    const char* fixedTitle;
};

// Each command that FindCommandStatus passes to FindBrowserCommandStatus needs a row here. Without
// one the item stays disabled and its title is not touched.
constexpr SBrowserCommand kBrowserCommands[] = {
    {cmd_DownloadOneBrowserURL, "Download One: ", "Download One Current Browser URL..."},
    {cmd_GrabBrowserURLQuickly, "Grab Quickly: ", "Crawl Current Browser URL Quickly..."},
    {cmd_GrabBrowserURL, "Grab: ", "Crawl Current Browser URL..."},
    {cmd_GrabBrowserURLMedia, "Grab Media: ", "Download Media Current Browser URL..."},
    {cmd_ImageBrowserURL, "Image Browser URL: ", "Image Current Browser URL..."},
    {cmd_ImageBrowserURLToClipboard,
     "Image Browser URL to Clipboard: ", "Image Current Browser URL to Clipboard..."},
};

// The result points into the constant table, so it stays valid and nobody frees it. It is null for
// a command without a row.
const SBrowserCommand* BrowserCommand(CommandT inCommand)
{
    for (const SBrowserCommand& entry : kBrowserCommands)
        if (entry.command == inCommand)
            return &entry;
    return nullptr;
}

// "Default", or the preference "Default Configuration" when it is present.
std::string DefaultConfigurationName()
{
    std::string name = kDefaultConfigurationName;
    if (char* stored = GetPreference(kPrefDefaultConfiguration))
    {
        // The preference comes as an array that belongs to the caller, so the text is copied into
        // the string before the array is deleted.
        name = stored;
        delete[] stored;
    }
    return name;
}

// The batch window, opened when there is none, with the application's prompt,
// web view and snapshots.
CBatchDownloadWindow* OpenBatchWindow(LCommander* inSuper)
{
    // This runs at each call, before the window is opened or found, so the services are in place
    // by the time a caller asks the window to import or search.
    InstallBatchServices(inSuper);
    return CBatchDownloadWindow::Open(inSuper);
}

// Fills a Pascal string: the length goes into byte 0 and the text into the bytes after it, with no
// terminating zero. "Grab: News" gives a length byte of 10 and fills bytes 1 to 10. Text over 255
// bytes is cut, because the length byte can hold no more and the array has 256 bytes.
void SetName(Str255 outName, const std::string& inText)
{
    const std::size_t length = std::min<std::size_t>(inText.size(), 255);
    outName[0] = UInt8(length);
    std::copy_n(inText.data(), length, reinterpret_cast<char*>(outName + 1));
}
} // namespace

// Wraps ObeyCommandSelf, where the commands are carried out, and turns each standard exception
// into a log line and an alert. The methods below can therefore throw when a window cannot be
// made, without handling it themselves.
Boolean CQuillfinApp::ObeyCommand(CommandT inCommand, void* ioParam)
{
    // A command that fails is told, and the program goes on: nothing is thrown
    // into the toolkit's signal handlers or the event loop.
    try
    {
        return ObeyCommandSelf(inCommand, ioParam);
    }
    catch (const std::exception& error)
    {
        LogLine(std::string("A command could not be carried out: ") + error.what());
        // The user is told what failed, not where in the source.
        const auto* failure = dynamic_cast<const LException*>(&error);
        // An LException carries a code and the name of the function that failed, so a bookmarks
        // window that cannot be built reads "Error", the code in decimal, then "in
        // MakeBookmarksWindow." Other exceptions show their own text.
        const std::string reason = failure ? "Error " + std::to_string(failure->GetErrorCode()) + " in " +
                                                 failure->GetFunction() + "."
                                           : std::string(error.what());
        CFStringRef explanation = CreateStringFromUTF8OrMacRoman(reason);
        RunOKAlert(CFSTR("The command could not be carried out."), explanation);
        CFRelease(explanation);
        // The failed command counts as handled, since the user has already been told.
        return true;
    }
}

// Tries the Window menu first, then the application's own commands, and leaves the rest to the
// base class. True means the command was handled, even when there was nothing to act on, as with
// cmd_Close and no active window.
Boolean CQuillfinApp::ObeyCommandSelf(CommandT inCommand, void* ioParam)
{
    // The Window menu's items have numbers made up at run time, which no case below could name, so
    // they are looked up before the switch.
    if (mWindowMenu)
        if (LWindow* window = mWindowMenu->WindowOfCommand(inCommand))
        {
            window->Select();
            return true;
        }
    if (IsCommandToCome(inCommand))
        return LApplication::ObeyCommand(inCommand, ioParam);

    switch (inCommand)
    {
    case cmd_About:
        ShowAboutBox(this);
        return true;
    case cmd_Quit:
        AttemptQuit();
        return true;
    case cmd_Close:
        // The same test as in FindCommandStatus, repeated here so that the command does nothing
        // when it arrives while its item would be disabled.
        if (LWindow* window = LWindow::GetActiveWindow(); window && window->HasAttribute(windAttr_CloseBox))
            window->AttemptClose();
        return true;
    case cmd_Zoom:
        if (LWindow* window = LWindow::GetActiveWindow(); window && window->HasAttribute(windAttr_Zoomable))
            window->DoSetZoom(!window->IsZoomed());
        return true;
    case cmd_PageSetup:
        AskPageSetup();
        return true;
    case cmd_ShowBookmarks:
        if (HasWindowDescription(PPob_BookmarksWindow))
            MakeBookmarksWindow(true);
        return true;
    case cmd_ShowLogFile:
        ShowLogFile();
        return true;
    case cmd_ExportBookmarks:
        // The export reads the bookmarks file, not the window, but it goes ahead only while the
        // window exists, in step with the menu item's status.
        if (GetBookmarksWindow())
            ExportBookmarksFile();
        return true;
    case cmd_Grab:
        ShowNewGrabber();
        return true;
    case cmd_GrabQuickly:
        ShowQuickerGrabber(false, false);
        return true;
    case cmd_DownloadOne:
        ShowQuickerGrabber(true, false);
        return true;
    case cmd_GrabMedia:
        ShowQuickerGrabber(false, true);
        return true;
    case cmd_DownloadOneBrowserURL:
    case cmd_GrabBrowserURLQuickly:
    case cmd_GrabBrowserURL:
    case cmd_GrabBrowserURLMedia:
        GrabBrowserURL(inCommand);
        return true;
    case cmd_Configurations:
        ShowConfigurationsWindow(this);
        return true;
    case cmd_Search:
        OpenSearchWindow();
        return true;
    case cmd_ShowPreferences:
    case cmd_Preferences:
        OpenPreferencesWindow();
        return true;
    case cmd_AggregateByDate:
        AggregateByModificationDate();
        return true;
    case cmd_AggregateByExtension:
        AggregateByExtension();
        return true;
    case cmd_Update:
        // Each of these windows opens from its description once the program has it.
        if (LWindow* window =
                CreateWindowOrThrow<LWindow>(DescriptionOfCommand(inCommand), this, "ObeyCommand"))
        {
            window->Show();
            window->Select();
        }
        return true;
    case cmd_HelpBook:
    case cmd_ReadMe:
    case cmd_Tour:
    case cmd_StorePage:
    case cmd_WebSite:
    case cmd_MailSupport:
        ObeyHelpCommand(inCommand);
        return true;
    case cmd_Batch:
        OpenBatchWindow(this);
        return true;
    case cmd_BatchImageSearch:
        OpenBatchWindow(this)->AskImageSearch();
        return true;
    case cmd_BatchBrowserHistory:
        OpenBatchWindow(this)->ImportSafariHistory();
        return true;
    case cmd_BatchBrowserURL:
        OpenBatchWindow(this)->ImportBrowserURL();
        return true;
    case cmd_OpenURL:
    case cmd_ImageURL:
    case cmd_ImageWebWindow:
    case cmd_ImageBrowserURL:
    case cmd_ImageBrowserURLToClipboard:
        // The web commands decide for themselves whether they handled the command, so their answer
        // is passed on instead of a fixed true.
        return ObeyWebCommand(inCommand, this);
    default:
        return LApplication::ObeyCommand(inCommand, ioParam);
    }
}

void CQuillfinApp::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                     UInt16& outMark, Str255 outName)
{
    // Disabled and unmarked is the starting point, so each early return below leaves the item
    // disabled unless its case says otherwise. The mark and the name are written only where they
    // apply.
    outEnabled = false;
    outUsesMark = false;
    if (mWindowMenu)
        if (LWindow* window = mWindowMenu->WindowOfCommand(inCommand))
        {
            outEnabled = true;
            // The mark is claimed for each window item, also for those that get noMark. That way
            // the check mark leaves a window's item when another window becomes active.
            outUsesMark = true;
            outMark = window == LWindow::GetActiveWindow() ? checkMark : noMark;
            return;
        }
    if (IsCommandToCome(inCommand))
        return;

    switch (inCommand)
    {
    case cmd_About:
    case cmd_Quit:
    case cmd_PageSetup:
    case cmd_Preferences:
    case cmd_ShowLogFile:
    case cmd_AggregateByDate:
    case cmd_AggregateByExtension:
        outEnabled = true;
        return;
    case cmd_Close:
    {
        const LWindow* window = LWindow::GetActiveWindow();
        outEnabled = window && window->HasAttribute(windAttr_CloseBox);
        return;
    }
    case cmd_Zoom:
    {
        const LWindow* window = LWindow::GetActiveWindow();
        outEnabled = window && window->HasAttribute(windAttr_Zoomable);
        return;
    }
    case cmd_ExportBookmarks:
        // Exports the bookmarks of the bookmarks window: only while there is one.
        outEnabled = GetBookmarksWindow() != nullptr;
        return;
    case cmd_DownloadOneBrowserURL:
    case cmd_GrabBrowserURLQuickly:
    case cmd_GrabBrowserURL:
    case cmd_GrabBrowserURLMedia:
        FindBrowserCommandStatus(inCommand, outEnabled, outName);
        // The title is set first and stays set even when the missing description then disables the
        // item. The two image commands below build no grabber window, so they skip this test.
        outEnabled = outEnabled && HasWindowDescription(DescriptionOfCommand(inCommand));
        return;
    case cmd_ImageBrowserURL:
    case cmd_ImageBrowserURLToClipboard:
        FindBrowserCommandStatus(inCommand, outEnabled, outName);
        return;
    case cmd_OpenURL:
    case cmd_ImageURL:
    case cmd_ImageWebWindow:
        FindWebCommandStatus(inCommand, outEnabled);
        return;
    case cmd_Grab:
    case cmd_GrabQuickly:
    case cmd_DownloadOne:
    case cmd_GrabMedia:
    case cmd_ShowBookmarks:
    case cmd_Configurations:
    case cmd_Search:
    case cmd_Update:
    case cmd_ShowPreferences:
        outEnabled = HasWindowDescription(DescriptionOfCommand(inCommand));
        return;
    case cmd_HelpBook:
    case cmd_ReadMe:
    case cmd_Tour:
    case cmd_StorePage:
    case cmd_WebSite:
    case cmd_MailSupport:
        // A help item is enabled only when there is something for it to open; an empty target
        // means there is nothing.
        outEnabled = !HelpCommandTarget(inCommand).empty();
        return;
    case cmd_Batch:
    case cmd_BatchImageSearch:
    case cmd_BatchBrowserHistory:
    case cmd_BatchBrowserURL:
        outEnabled = HasWindowDescription(kBatchWindowResource);
        return;
    default:
        LApplication::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
    }
}

// Reads the bookmarks file into a temporary group and hands that group to ExportBookmarks. An
// alert appears only when nothing could be read or the export itself failed.
void CQuillfinApp::ExportBookmarksFile()
{
    // The bookmarks window saves the file at every change, so the file holds what
    // the window shows.
    CBookmarkGroup root;
    std::string reason;
    // Without the settings object there is no path to read, which is treated like a missing file.
    OSErr error = gAppGlobals ? root.ReadBookmarksFile(gAppGlobals->mBookmarksFile) : OSErr(fnfErr);
    // A damaged file keeps the bookmarks read whole before the damage: those go out.
    if (error != noErr && root.IsEmpty())
        reason = "The bookmarks file cannot be read (error " + std::to_string(error) + ").";
    else
        error = ExportBookmarks(root, reason);
    // After a partly read file, the error here is the export's and no longer the reading's, so a
    // successful export of the rescued bookmarks raises no alert. Cancelling is the user's choice
    // and is not reported either.
    if (error == noErr || error == userCanceledErr)
        return;
    CFStringRef explanation = CreateStringFromUTF8OrMacRoman(reason);
    RunOKAlert(CFSTR("The bookmarks could not be exported."), explanation);
    CFRelease(explanation);
}

// Has two modes, chosen by a preference. With the full items off, the browser is not asked: the
// item is enabled under its fixed title, and an empty URL comes to light only when the command
// runs. With them on, the browser is asked at each status check, and the item carries the page's
// title.
void CQuillfinApp::FindBrowserCommandStatus(CommandT inCommand, Boolean& outEnabled, Str255 outName)
{
    const SBrowserCommand* entry = BrowserCommand(inCommand);
    if (!entry)
        return;
    if (!GetFullGrabCurrentMenuItems())
    {
        outEnabled = true;
        SetName(outName, entry->fixedTitle);
        return;
    }
    CFixedString256 url, title;
    GetFrontBrowserURLAndTitle(url, title);
    // Both the URL and the title must be there. For cmd_GrabBrowserURL a page titled "News" gives
    // "Grab: News", enabled; a page with a URL but no title gives "Grab: No Current Browser URL",
    // disabled.
    outEnabled = !url.IsEmpty() && !title.IsEmpty();
    SetName(outName, std::string(entry->prefix) + (outEnabled ? title.c_str() : "No Current Browser URL"));
}

void CQuillfinApp::GrabBrowserURL(CommandT inCommand)
{
    CFixedString256 url, title;
    // The browser is asked again here instead of relying on the menu's last answer, because the
    // page may have changed since, and with fixed titles the menu never asked.
    GetFrontBrowserURLAndTitle(url, title);
    if (url.IsEmpty())
    {
        RunOKAlert(CFSTR("The current web browser URL is empty."),
                   CFSTR("Please make sure that your web browser is displaying a web page."));
        return;
    }
    LWindow* window = MakeGrabberWindow(DescriptionOfCommand(inCommand), "ObeyCommand");
    if (!window)
        return;
    // The window is filled in before it is shown, so it does not appear first with other contents.
    // The other openers below keep the same order: set up, show, select.
    SetStartURLAndConfiguration(window, url.c_str(), DefaultConfigurationName().c_str());
    if (inCommand == cmd_DownloadOneBrowserURL)
        SetDownloadOnePage(window);
    window->Show();
    window->Select();
}

// Keeps two failures apart. A description the program does not have gives null, which callers pass
// over quietly; a description that fails to build a window throws, with inOpener as the name
// reported.
LWindow* CQuillfinApp::MakeGrabberWindow(ResIDT inResID, const char* inOpener)
{
    if (!HasWindowDescription(inResID))
        return nullptr;
    return CreateWindowOrThrow<LWindow>(inResID, this, inOpener);
}

LWindow* CQuillfinApp::ShowNewGrabber()
{
    LWindow* window = MakeGrabberWindow(PPob_StandardGrabber, "ShowNewGrabber");
    if (!window)
        return nullptr;
    SelectDefaultConfiguration(window);
    window->Show();
    window->Select();
    return window;
}

// inMedia alone picks the kind of window, and inDownloadOne only adds a setting to it.
// ObeyCommandSelf asks for (true, false) to download one page and (false, true) for media.
LWindow* CQuillfinApp::ShowQuickerGrabber(bool inDownloadOne, bool inMedia)
{
    LWindow* window =
        MakeGrabberWindow(inMedia ? PPob_MediaGrabber : PPob_QuickGrabber, "ShowQuickerGrabber");
    if (!window)
        return nullptr;
    SelectDefaultConfiguration(window);
    if (inDownloadOne)
        SetDownloadOnePage(window);
    window->Show();
    window->Select();
    return window;
}

void CQuillfinApp::HandleOpenApplication()
{
    if (!mStartedUp)
    {
        // The start-up brings up the first grabber window itself, so there is nothing to bring
        // forward afterwards.
        StartUp();
        return;
    }
    const std::vector<LWindow*> shown = CWindowMenu::ListedWindows();
    LWindow* front = LWindow::GetActiveWindow();
    // With no active window, the first one in the Window menu's list is taken. When that list is
    // empty too, nothing happens.
    if (!front && !shown.empty())
        front = shown.front();
    if (front)
        front->Select();
}

void CQuillfinApp::HandleURLEvent(const char* inURL)
{
    // The start-up creates the settings object and prepares the preferences' windows, so it runs
    // before the preferences are read and a window is made below.
    if (!mStartedUp)
        StartUp();
    std::string reason;
    // A null pointer is parsed as empty text. A refusal ends the event with a log line and no
    // alert.
    const auto url = ParseOutsideURL(inURL ? inURL : "", reason);
    if (!url)
    {
        LogLine("A URL from another program was refused: " + reason + ".");
        return;
    }
    // The site is what is grabbed: its scheme, host and port, not the page.
    const std::string site = url->Origin();
    // Preset to 1, so the standard grabber is used when the call below stores nothing. The value 2
    // picks the quick grabber and 3 the media grabber; any other value also falls back to the
    // standard one.
    SInt32 opens = 1;
    GetGetURLOpens(&opens);
    const ResIDT kind = opens == 2   ? PPob_QuickGrabber
                        : opens == 3 ? PPob_MediaGrabber
                                     : PPob_StandardGrabber;
    LogLine("Another program asks to grab " + site);
    if (!HasWindowDescription(kind))
        return;
    // This event throws nothing: a window that cannot be made makes nothing.
    LWindow* window = nullptr;
    try
    {
        // Called directly and not through MakeGrabberWindow, so a failure can show itself as null
        // or as an LException; both end with no window.
        window = LWindow::CreateWindow(kind, this);
    }
    catch (const LException& error)
    {
        LogLine(std::string("The grabber window cannot be made: ") + error.what());
    }
    if (!window)
        return;
    SetStartURLAndConfiguration(window, site.c_str(), DefaultConfigurationName().c_str());
    window->Show();
    window->Select();
}

// Unlike HandleURLEvent, this keeps the whole URL, because one page is wanted and not its site. It
// also always uses the quick grabber, whatever the "GetURLOpens" preference says.
void CQuillfinApp::HandleDownloadOneURL(const char* inURL)
{
    if (!mStartedUp)
        StartUp();
    std::string reason;
    const auto url = ParseOutsideURL(inURL ? inURL : "", reason);
    if (!url)
    {
        LogLine("A page to download from another program was refused: " + reason + ".");
        return;
    }
    LogLine("Another program asks to download one page: " + url->Text());
    // This does not run under ObeyCommand, so a window that cannot be built must be caught here;
    // it is logged, without an alert.
    try
    {
        LWindow* window = MakeGrabberWindow(PPob_QuickGrabber, "ServiceEventsHandler");
        if (!window)
            return;
        SetStartURLAndConfiguration(window, url->Text().c_str(), DefaultConfigurationName().c_str());
        SetDownloadOnePage(window);
        window->Show();
        window->Select();
    }
    catch (const LException& error)
    {
        LogLine(std::string("The grabber window cannot be made: ") + error.what());
    }
}

// Splits the text into accepted URLs and refusals, logs the refusals first, then opens one window
// for each URL. Three lines with one bad one give one refusal in the log and two windows. Text
// without a usable URL does not trigger the start-up, since that happens in HandleDownloadOneURL.
void CQuillfinApp::HandleDownloadOneText(const std::string& inText)
{
    std::vector<std::string> refused;
    const std::vector<SOutsideURL> urls = OutsideURLLines(inText, refused);
    for (const std::string& reason : refused)
        LogLine("A page to download from another program was refused: " + reason + ".");
    // Refusals have already been logged above, so this line is kept for text that held neither a
    // good nor a bad URL.
    if (urls.empty() && refused.empty())
        LogLine("Another program asked to download a page but gave no URL.");
    for (const SOutsideURL& url : urls)
        HandleDownloadOneURL(url.Text().c_str());
}
