// quillfin-screenshots: the application on the display it is given (an X server
// of scripts/screenshots.sh's own), opening each window of the table below the
// way a user does, waiting until GTK has laid it out, and writing a PNG of it
// into the folder named by its one argument. A window that is not part of the
// program yet (its command is disabled) is left out and said so.
//
// A window is added with one line in kShots: its file name and the command that
// opens it (or, for a window no command opens, the steps that do).

#include "AppCommands.h"
#include "BookmarkIcons.h"
#include "Bundle.h"
#include "CAppGlobals.h"
#include "CBatchDownloadWindow.h"
#include "CBitmapContext.h"
#include "CBookmarkIconCache.h"
#include "CBookmarkItem.h"
#include "CBookmarksWindow.h"
#include "CConfiguration.h"
#include "CDDTextField.h"
#include "CEditConfigurationWindow.h"
#include "CGroupItem.h"
#include "CGtkMenuBar.h"
#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "CHierBookmarkTable.h"
#include "CHostsTable.h"
#include "CHostsWindow.h"
#include "CPreferencesWindow.h"
#include "CQuickLookWindow.h"
#include "CQuillfinApp.h"
#include "CSearcher.h"
#include "CUpdateIteratorWindow.h"
#include "ConfigurationFiles.h"
#include "ConfigurationWindows.h"
#include "CoreFoundation.h"
#include "FilePreview.h"
#include "GrabberWindows.h"
#include "GtkFileIcons.h"
#include "GtkToolkit.h"
#include "Icons.h"
#include "LControl.h"
#include "LInPlaceEditField.h"
#include "LPanePeer.h"
#include "LProgressBar.h"
#include "LRadioGroupView.h"
#include "LTabsControl.h"
#include "LWindow.h"
#include "PageSnapshots.h"
#include "PromptDialog.h"
#include "SearchWindows.h"
#include "SoftwareUpdateWindows.h"
#include "StandardAlert.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace
{
class CShotApp;

// One picture to take. When open is set, main calls it and ignores command, which is why those
// rows carry 0. When open is null, main checks that the command is enabled, runs it and captures
// the window that is then active.
struct SShot
{
    const char* name;                  // the PNG's name, without ".png"
    CommandT command;                  // the command that opens the window
    void (*open)(CShotApp&) = nullptr; // instead of a command: the steps that open it
};

// Declared ahead because kShots takes the addresses of these functions before their definitions.
void OpenQuitDialog(CShotApp& ioApp);
void OpenTextPrompt(CShotApp& ioApp);
void OpenMenu(CShotApp& ioApp);
void OpenGrabberMidCrawl(CShotApp& ioApp);
void OpenSearchWithResults(CShotApp& ioApp);
void OpenQuickLook(CShotApp& ioApp);
void OpenQuickLookWords(CShotApp& ioApp);
void OpenAggregatorProgress(CShotApp& ioApp);
void OpenConfigurations(CShotApp& ioApp);
void OpenEditorGeneral(CShotApp& ioApp);
void OpenEditorLogging(CShotApp& ioApp);
void OpenEditorAuthentication(CShotApp& ioApp);
void OpenEditorNegativeFilters(CShotApp& ioApp);
void OpenEditorPositiveFilters(CShotApp& ioApp);
void OpenEditorOtherFilters(CShotApp& ioApp);
void OpenEditorForm(CShotApp& ioApp);
void OpenHostsSheet(CShotApp& ioApp);
void OpenWebWindow(CShotApp& ioApp);
void OpenSnapshotChooser(CShotApp& ioApp);
void OpenBatchRunning(CShotApp& ioApp);
void OpenBatchLoginSheet(CShotApp& ioApp);
void OpenBatchFilterSheet(CShotApp& ioApp);
void OpenBatchURLEdit(CShotApp& ioApp);
void OpenBookmarksWindow(CShotApp& ioApp);
void OpenUpdateWindow(CShotApp& ioApp);
// A plain function pointer cannot carry a tab or window number, so the number is a template
// argument and every table row gets a function of its own: OpenPreferencesTab<3> ends in
// SelectTab(3).
template <SInt16 kTab> void OpenPreferencesTab(CShotApp& ioApp);
template <int kWindow> void OpenSoftwareUpdateWindow(CShotApp& ioApp);

// The windows, in the order they are taken.
const SShot kShots[] = {
    {"about-box", cmd_About},
    {"menu-grab", 0, &OpenMenu},
    {"quit-dialog", 0, &OpenQuitDialog},
    {"text-prompt", 0, &OpenTextPrompt},
    {"web-window", 0, &OpenWebWindow},
    {"snapshot-save-chooser", 0, &OpenSnapshotChooser},
    {"grabber-window", cmd_Grab},
    {"quick-grabber-window", cmd_GrabQuickly},
    {"download-one-window", cmd_DownloadOne},
    {"media-grabber-window", cmd_GrabMedia},
    {"grabber-mid-crawl", 0, &OpenGrabberMidCrawl},
    {"bookmarks-window", 0, &OpenBookmarksWindow},
    {"configurations-window", 0, &OpenConfigurations},
    {"configuration-editor-general", 0, &OpenEditorGeneral},
    {"configuration-editor-logging", 0, &OpenEditorLogging},
    {"configuration-editor-authentication", 0, &OpenEditorAuthentication},
    {"configuration-editor-negative-filters", 0, &OpenEditorNegativeFilters},
    {"configuration-editor-positive-filters", 0, &OpenEditorPositiveFilters},
    {"configuration-editor-other-filters", 0, &OpenEditorOtherFilters},

    // The Form panel of the configuration editor.
    {"configuration-editor-form", 0, &OpenEditorForm},

    {"hosts-sheet", 0, &OpenHostsSheet},
    {"search-window", 0, &OpenSearchWithResults},
    {"quick-look-window", 0, &OpenQuickLook},
    {"quick-look-words", 0, &OpenQuickLookWords},
    {"aggregator-progress", 0, &OpenAggregatorProgress},
    {"update-window", 0, &OpenUpdateWindow},
    {"batch-window", cmd_Batch},
    {"batch-window-running", 0, &OpenBatchRunning},
    {"batch-login-sheet", 0, &OpenBatchLoginSheet},
    {"batch-filter-sheet", 0, &OpenBatchFilterSheet},
    // The batch list's URL edited in place.
    {"batch-url-edit", 0, &OpenBatchURLEdit},
    {"preferences-general", 0, &OpenPreferencesTab<1>},
    {"preferences-updates", 0, &OpenPreferencesTab<2>},
    {"preferences-media-grabber", 0, &OpenPreferencesTab<3>},
    {"preferences-help-tags", 0, &OpenPreferencesTab<4>},
    {"preferences-aliases", 0, &OpenPreferencesTab<5>},
    {"preferences-defaults", 0, &OpenPreferencesTab<6>},
    {"preferences-email", 0, &OpenPreferencesTab<7>},
    {"preferences-grabbing", 0, &OpenPreferencesTab<8>},
    // The software update's windows.
    {"update-checking", 0, &OpenSoftwareUpdateWindow<0>},
    {"update-available", 0, &OpenSoftwareUpdateWindow<1>},
    {"update-up-to-date", 0, &OpenSoftwareUpdateWindow<2>},
    {"update-check-failed", 0, &OpenSoftwareUpdateWindow<3>},
    {"update-downloading", 0, &OpenSoftwareUpdateWindow<4>},
    {"update-downloaded", 0, &OpenSoftwareUpdateWindow<5>},
};

// Null for a null pane and for a pane without a peer, so callers need just one test.
GtkWidget* Widget(LPane* inPane)
{
    return inPane && inPane->GetPeer() ? inPane->GetPeer()->GetWidget() : nullptr;
}

// Shown in the size of its description, with its menu bar above when it has one.
bool LaidOut(LWindow* inWindow)
{
    GtkWidget* widget = Widget(inWindow);
    if (!widget || !gtk_widget_get_mapped(widget))
        return false;
    auto* peer = dynamic_cast<CGtkWindowPeer*>(inWindow->GetPeer());
    // The window's widget holds the menu bar as well as the described content, so the bar's height
    // is added to the expected one. A description 300 high under a visible bar of 25 is laid out
    // at 325; with no bar, or a hidden one, it is laid out at 300.
    const gint bar = peer && peer->GetMenuBar() && gtk_widget_get_visible(peer->GetMenuBar()->GetWidget())
                         ? gtk_widget_get_allocated_height(peer->GetMenuBar()->GetWidget())
                         : 0;
    Rect bounds;
    inWindow->GetGlobalBounds(bounds);
    // The height must match exactly, while the width may exceed the description's. Until GTK has
    // allocated the real size this stays false and Capture keeps waiting.
    return gtk_widget_get_allocated_height(widget) == RectHeight(bounds) + bar &&
           gtk_widget_get_allocated_width(widget) >= RectWidth(bounds);
}

// The real application with what the picture steps need on top: StartUp made callable from main, a
// way to seem busy, timed passes of the event loop, and Capture. It also carries the path and the
// count through which main and the opening steps talk to each other.
class CShotApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
    // The quit dialog shows only while a grab is busy: the shot pretends one is.
    bool AnyGrabBusy() const override { return mPretendBusy || CQuillfinApp::AnyGrabBusy(); }
    // True only around the Quit command in OpenQuitDialog; left on, it would make every later
    // question about busy grabs answer yes.
    bool mPretendBusy = false;

    // Passes of the loop (nested ones inside a modal window) for a while.
    void RunFor(std::chrono::milliseconds inTime, bool inModal)
    {
        // The time is checked between passes, so a single long pass can overrun it. The steady
        // clock keeps the wait unaffected by changes to the system time.
        const auto end = std::chrono::steady_clock::now() + inTime;
        // inModal chooses the kind of pass. It has to be true when the caller runs inside a modal
        // window's own loop, as the script of CaptureModals does, and false elsewhere.
        while (std::chrono::steady_clock::now() < end)
            if (inModal)
                LApplication::ProcessModalPass();
            else
                ProcessNextEvent();
    }

    // Waits until GTK shows the window laid out, then writes it: true when written.
    bool Capture(LWindow* inWindow, const std::string& inPath, bool inModal)
    {
        // The layout is tested before the clock, so a window that is ready at once is taken
        // without waiting. One that is not ready after ten seconds gives false, and no picture is
        // written.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!LaidOut(inWindow))
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            RunFor(20ms, inModal);
        }
        // A few frames to paint what was laid out.
        RunFor(100ms, inModal);
        // Capture does not touch mWritten. The caller adds to it, because a step may capture
        // something that is not yet its final picture, as OpenMenu does.
        return CaptureWindowToPNG(inWindow, inPath) == noErr;
    }

    // Where the current entry's PNG goes; main sets it before each entry, and the opening steps
    // write there.
    std::string mPath;
    // Pictures written so far. Main compares it before and after an entry, so a step reports
    // failure simply by returning without adding to it.
    int mWritten = 0;
};

// A modal window is taken from inside its own loop, then cancelled.
void CaptureModals(CShotApp& ioApp, const std::string& inPath)
{
    // The script stays installed after this returns, so the caller must clear it with
    // SetModalScript(nullptr) once its modal window is done. The path is copied into the script,
    // but the application is held by reference and has to outlive it.
    SetModalScript(
        [&ioApp, inPath](LWindow* inModal)
        {
            if (ioApp.Capture(inModal, inPath, true))
                ++ioApp.mWritten;
            // Closing a modal window cancels it.
            inModal->AttemptClose();
        });
}

// The script must be in place before the command runs, because the dialog's loop runs inside
// ProcessCommand and nothing after that call could reach the dialog while it shows. The script's
// close cancels the quit, so the run goes on to the next entry.
void OpenQuitDialog(CShotApp& ioApp)
{
    CaptureModals(ioApp, ioApp.mPath);
    ioApp.mPretendBusy = true;
    ioApp.ProcessCommand(cmd_Quit);
    ioApp.mPretendBusy = false;
    SetModalScript(nullptr);
}

void OpenTextPrompt(CShotApp& ioApp)
{
    CaptureModals(ioApp, ioApp.mPath);
    // The script closes the prompt, which counts as a cancel, so normally no text comes back. If
    // one does, it belongs to this function and is released.
    if (CFStringRef text = RunPromptDialog(CFSTR("Enter a URL:"), CFSTR("http://"), nullptr, &ioApp))
        CFRelease(text);
    SetModalScript(nullptr);
}

// The Grab menu dropped down from the About box's menu bar, taken from the screen.
void OpenMenu(CShotApp& ioApp)
{
    // The box is captured first to be sure it is laid out before the click. That picture lands at
    // the same path and is replaced by the one with the menu; if the menu does not open, mWritten
    // stays unchanged and main reports the entry as not taken.
    ioApp.ProcessCommand(cmd_About);
    LWindow* box = LWindow::GetActiveWindow();
    if (!box || !ioApp.Capture(box, ioApp.mPath, false))
        return;
    auto* peer = dynamic_cast<CGtkWindowPeer*>(box->GetPeer());
    LMenu* grab = ioApp.GetMenuBar()->FetchMenu(kGrabMenuID);
    // Index 0 asks for the menu's title in the bar rather than one of its items.
    GtkWidget* title = peer && peer->GetMenuBar() ? peer->GetMenuBar()->FindItem(grab, 0) : nullptr;
    if (!title)
        return;
    // A click on the menu's title, through the X server, as the user's.
    GtkAllocation area;
    // The allocation is relative to the window the title draws in, the same window the click is
    // sent to, so no conversion is needed. A title at x 40 with width 50 is clicked at x 65, its
    // middle.
    gtk_widget_get_allocation(title, &area);
    for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE})
        gdk_test_simulate_button(gtk_widget_get_window(title), area.x + area.width / 2,
                                 area.y + area.height / 2, 1, GdkModifierType(0), type);
    // The click travels through the X server and comes back as events, so the loop has to run
    // before the menu can be on screen.
    ioApp.RunFor(500ms, false);
    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
    GtkWidget* menuWindow = submenu ? gtk_widget_get_toplevel(submenu) : nullptr;
    if (!menuWindow || !gtk_widget_get_mapped(menuWindow))
        return;
    // The window and the menu over it, as the screen shows them.
    gint left, top, menuLeft, menuTop;
    // Both origins are in screen coordinates, so the edges of the two windows can be compared
    // directly.
    gdk_window_get_origin(gtk_widget_get_window(Widget(box)), &left, &top);
    gdk_window_get_origin(gtk_widget_get_window(menuWindow), &menuLeft, &menuTop);
    // The picture starts at the box's top left corner and grows right and down as far as the menu
    // needs. A box from 100 to 500 with a menu from 450 to 570 gives a right edge of 570 and a
    // picture 470 wide.
    const gint right = std::max(left + gtk_widget_get_allocated_width(Widget(box)),
                                menuLeft + gtk_widget_get_allocated_width(menuWindow));
    const gint bottom = std::max(top + gtk_widget_get_allocated_height(Widget(box)),
                                 menuTop + gtk_widget_get_allocated_height(menuWindow));
    // A dropped menu is a toplevel window of its own, so a picture of the box's window would not
    // contain it. The root window shows both.
    GdkPixbuf* screen =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), left, top, right - left, bottom - top);
    if (screen && gdk_pixbuf_save(screen, ioApp.mPath.c_str(), "png", nullptr, nullptr))
        ++ioApp.mWritten;
    if (screen)
        g_object_unref(screen);
    // The menu is closed before the box, which CloseWindows deletes after this entry. peer cannot
    // be null here: title was found through it.
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(peer->GetMenuBar()->GetWidget()));
    ioApp.RunFor(100ms, false);
}

// A grab of the site scripts/screenshots.sh serves (QUILLFIN_SCREENSHOT_SITE),
// taken while the crawl is under way: its captions, progress and log.
void OpenGrabberMidCrawl(CShotApp& ioApp)
{
    // Without the variable there is nothing to crawl; the step returns with no picture and main
    // counts the entry as failed.
    const char* site = std::getenv("QUILLFIN_SCREENSHOT_SITE");
    if (!site || !*site)
        return;
    LWindow* window = ioApp.ShowNewGrabber();
    if (!window)
        return;
    SetStartURLAndConfiguration(window, site, "Default");
    auto* start = window->FindPaneByIDAs<LControl>(FOUR_CHAR_CODE("GRAB"));
    auto* progress = window->FindPaneByIDAs<LControl>(FOUR_CHAR_CODE("Prog"));
    if (!start || !progress)
        return;
    // Presses the button through the control itself, so the grab starts as it does for a user.
    start->SimulateHotSpotClick(kControlButtonPart);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Waits for a visible progress bar that has reached 8, so that the log and captions have
    // something to show. When 30 seconds pass first, the window is taken in whatever state it has.
    while (!(progress->IsVisible() && progress->GetValue() >= 8) &&
           std::chrono::steady_clock::now() < deadline)
        ioApp.RunFor(20ms, false);
    if (ioApp.Capture(window, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// A small downloaded site in the sandboxed home, for the search window to find.
std::filesystem::path SampleSite()
{
    // Several entries call this, and each call writes the same files again, so an entry does not
    // depend on an earlier one having run.
    const char* home = std::getenv("HOME");
    const std::filesystem::path site =
        std::filesystem::path(home ? home : "/tmp") / "Downloads" / "Grabbed Files" / "www.example.com";
    const struct
    {
        const char* name;
        const char* text;
    } pages[] = {
        {"index.html", "<html><title>Offline reading</title><body>Grab a web site for offline reading: "
                       "every page, picture and style sheet, with links that work.</body></html>"},
        {"about.html", "<html><title>About</title><body>We grab sites and keep them for offline use."
                       "</body></html>"},
        {"guide/getting-started.html",
         "<html><body>Start a grab, then search the offline copy.</body></html>"},
        {"guide/filters.html", "<html><body>Filters decide which pages a crawl keeps.</body></html>"},
        {"notes/changes.txt", "Offline search finds words in every file of a grabbed site."},
    };
    // One fixed date (14 May 2024, 09:30 UTC), so every run shows the same dates.
    const struct timespec dates[2] = {{1715679000, 0}, {1715679000, 0}};
    // Names are relative to the site's folder, and subfolders are made as they come up:
    // guide/filters.html creates guide first.
    for (const auto& page : pages)
    {
        const std::filesystem::path path = site / page.name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. It has to be closed before the dates are set, since a later write would
        // replace the modification time.
        std::ofstream(path) << page.text;
        ::utimensat(AT_FDCWD, path.c_str(), dates, 0);
    }
    // A picture, which Quick Look shows as itself.
    if (auto picture = CBitmapContext::Create(320, 200))
    {
        // Each fill covers what was drawn before it. The circle's box spans 40 to 160 and the
        // strip 150 to 174, so the strip overlaps the circle by 10.
        picture->SetFillColor(0.85, 0.9, 0.97);
        picture->FillRect(0, 0, 320, 200);
        picture->SetFillColor(0.2, 0.45, 0.8);
        picture->FillEllipse(100, 40, 120, 120);
        picture->SetFillColor(0.95, 0.6, 0.2);
        picture->FillRect(30, 150, 260, 24);
        const std::vector<UInt8> png = picture->EncodePNG();
        std::filesystem::create_directories(site / "images");
        std::ofstream(site / "images" / "offline.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    return site;
}

// The search window after a search of the sample site.
void OpenSearchWithResults(CShotApp& ioApp)
{
    const std::filesystem::path site = SampleSite();
    CSearcher* search = OpenSearchWindow(site.c_str());
    // With the any-term choice, a file needs just one of the two words. The text of
    // guide/filters.html holds neither, while the other sample pages hold at least one.
    search->FindPaneByIDAs<CDDTextField>(CSearcher::kQueryFieldID)->SetText("offline grab");
    search->FindPaneByIDAs<LRadioGroupView>(CSearcher::kAllOrAnyGroupID)
        ->SetCurrentRadioID(CSearcher::kAnyTermRadio);
    // Starts the search and returns while it is still going. The loop below keeps the application
    // running until the window has no search thread, or for 30 seconds at most.
    search->SearchOrStop();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (search->GetSearchThread() && std::chrono::steady_clock::now() < deadline)
        ioApp.RunFor(20ms, false);
    if (ioApp.Capture(search, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// The Quick Look window showing a file, as a click on a found file shows it.
void ShowInQuickLook(CShotApp& ioApp, const char* inFile, bool inWords)
{
    // The Quick Look window is not created here. If the application has none, the step ends
    // without a picture.
    if (!gQuickLookWindow || !gQuickLookWindow->GetWindow())
        return;
    gQuickLookWindow->SetFile((SampleSite() / inFile).string());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Finding a file's words goes on after SetFile returns; a picture taken at once could show the
    // words sheet unfilled.
    while (gQuickLookWindow->IsFindingWords() && std::chrono::steady_clock::now() < deadline)
        ioApp.RunFor(20ms, false);
    // The command toggles, so it is sent only when the sheet is not yet in the wanted state:
    // wanted and hidden, or unwanted and showing.
    if (inWords != gQuickLookWindow->IsWordsSheetVisible())
        gQuickLookWindow->ProcessCommand(CQuickLookWindow::kToggleWordsCommand);
    if (ioApp.Capture(gQuickLookWindow->GetWindow(), ioApp.mPath, false))
        ++ioApp.mWritten;
    // CloseWindows hides this window instead of deleting it, so its state carries over to the next
    // entry. The sheet is put away here to leave it as the next user expects.
    if (gQuickLookWindow->IsWordsSheetVisible())
        gQuickLookWindow->ProcessCommand(CQuickLookWindow::kToggleWordsCommand);
}

// A picture file is shown as itself, so this entry asks for the words sheet to be hidden.
void OpenQuickLook(CShotApp& ioApp)
{
    ShowInQuickLook(ioApp, "images/offline.png", false);
}

void OpenQuickLookWords(CShotApp& ioApp)
{
    ShowInQuickLook(ioApp, "index.html", true);
}

// The file aggregator's progress window, as it shows while it moves files.
void OpenAggregatorProgress(CShotApp& ioApp)
{
    LWindow* progress = LWindow::CreateWindow(PPob_AggregatorProgress, &ioApp);
    if (!progress)
        return;
    // The caption is optional: if the description has no such pane, the window is still taken.
    if (auto* item = progress->FindPaneByID(FOUR_CHAR_CODE("ITEM")))
        item->SetDescriptorText("about.html");
    progress->Show();
    if (ioApp.Capture(progress, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// The update window after a walk over the sample site.
void OpenUpdateWindow(CShotApp& ioApp)
{
    const std::filesystem::path site = SampleSite();
    auto* window = CreateWindowOrThrow<CUpdateIteratorWindow>(CUpdateIteratorWindow::kResourceID, &ioApp,
                                                              "OpenUpdateWindow");
    window->SetFolder(site.string());
    // The bullet is the single byte 0xA5, not a UTF-8 sequence, so these lines are not UTF-8 text.
    const std::string bullet = std::string(1, char(0xA5)) + " ";
    // The log is written by hand, with one file that is saved and one that fails, so the picture
    // shows both outcomes without a real update or any network. The last line of each file's entry
    // carries its own carriage return.
    const std::string lines[] = {bullet + "index.html",
                                 "URL = http://www.example.com/",
                                 "grabbing...",
                                 "saving...\r",
                                 bullet + "about.html",
                                 "URL = http://www.example.com/about.html",
                                 "grabbing...",
                                 "The url could not be grabbed.\r",
                                 "Done."};
    for (const std::string& line : lines)
        window->AppendLog(line);
    window->Show();
    window->Select();
    ioApp.RunFor(100ms, false);
    if (ioApp.Capture(window, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// One tab of the preferences window.
template <SInt16 kTab> void OpenPreferencesTab(CShotApp& ioApp)
{
    // The table uses tabs 1 to 8, and the number goes to SelectTab unchanged. The passes that
    // follow let the new tab appear before the window is checked for its layout.
    CPreferencesWindow* window = OpenPreferencesWindow();
    window->SelectTab(kTab);
    ioApp.RunFor(100ms, false);
    if (ioApp.Capture(window, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// One of the software update's windows, as the check or the download shows it.
template <int kWindow> void OpenSoftwareUpdateWindow(CShotApp& ioApp)
{
    auto info = std::make_unique<CUpdateInfo>();
    info->mCurrentVersion = 242;
    info->mDownloadLocation = "https://www.example.com/downloads/Quillfin-2.4.2.tar.gz";
    info->mReleaseNotesLocation = "https://www.example.com/notes.html";
    // The holder must live until the capture is over. It is released when this function returns,
    // before main calls CloseWindows.
    std::unique_ptr<CUpdateWindowHolder> holder;
    // The number is the template argument: 0 checking, 1 available, 2 up to date, 3 check failed,
    // 4 downloading, and anything else the finished download, which the table asks for as 5.
    switch (kWindow)
    {
    case 0:
        holder = std::make_unique<CCheckingForSoftwareWindow>();
        break;
    case 1:
        holder = std::make_unique<CUpdateAvailableWindow>(
            std::move(info), "2.4.1",
            "<h1>Quillfin 2.4.2</h1><p>Grabs resume where they stopped after a lost connection.</p>"
            "<ul><li>The batch window keeps its column widths.</li>"
            "<li>Searches in large folders start sooner.</li>"
            "<li>Fixed: the media grabber skipped images of some galleries.</li></ul>");
        break;
    case 2:
        holder = std::make_unique<CUpToDateWindow>(std::move(info), "2.4.1");
        break;
    case 3:
        holder = std::make_unique<CUpdateCheckFailedWindow>(
            std::move(info), "Could not connect to the server: the connection timed out.");
        break;
    case 4:
    {
        // Reads the address out of info, so unlike the three cases before it this one does not
        // move info away.
        auto download = std::make_unique<CDownloadUpdateWindow>(nullptr, info->mDownloadLocation);
        if (LProgressBar* bar = download->GetProgressBar())
        {
            // A bar in indeterminate mode shows motion, not a value, so the mode is switched off
            // before the bar is set to 40.
            bar->SetIndeterminate(false);
            bar->SetValue(40);
        }
        holder = std::move(download);
        break;
    }
    default:
    {
        SUpdateDownload result;
        // Shows the successful outcome; the other fields of the result keep their defaults.
        result.mSucceeded = true;
        result.mArchivePath = "/home/user/Downloads/Quillfin-2.4.2.tar.gz";
        holder = std::make_unique<CUpdateResultWindow>(result);
        break;
    }
    }
    ioApp.RunFor(100ms, false);
    if (holder->GetWindow() && ioApp.Capture(holder->GetWindow(), ioApp.mPath, false))
        ++ioApp.mWritten;
}

// Every window but the Quick Look window, which lasts the run (it is hidden).
void CloseWindows()
{
    // Works on a copy of the window list, because deleting a window can change the live list while
    // the loop walks it.
    for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
        if (gQuickLookWindow && window == gQuickLookWindow->GetWindow())
            window->Hide();
        else
            delete window;
}

// A few configurations, so the windows that list them show some.
void MakeSampleConfigurations()
{
    // A configuration that already exists is left as it is, so the many entries that call this can
    // do so in any order, and a single one would work alone.
    for (const char* name : {"Example Site", "Images Only", "Mirror with Logs"})
        if (!ConfigurationFileExists(name))
        {
            CConfiguration configuration;
            configuration.linkDepth = 3;
            (void)SaveConfiguration(configuration, name);
        }
}

// Goes through steps and not a plain command in the table because the sample files have to exist
// before the window lists them.
void OpenConfigurations(CShotApp& ioApp)
{
    MakeSampleConfigurations();
    ioApp.ProcessCommand(cmd_Configurations);
    if (LWindow* front = LWindow::GetActiveWindow(); front && ioApp.Capture(front, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// The editor on a sample configuration, showing the tab.
CEditConfigurationWindow* OpenEditorOnTab(CShotApp& ioApp, SInt32 inTab)
{
    // Tab numbers as the entries use them: 1 general, 2 authentication, 3 negative filters, 4
    // positive filters, 5 other filters, 6 logging, 7 form. The result is null when no editor
    // opened, so callers must test it; an editor without a tabs control is returned on whatever
    // tab it shows.
    MakeSampleConfigurations();
    CEditConfigurationWindow* editor = ShowEditConfigurationWindow(nullptr, "Example Site", &ioApp);
    if (auto* tabs =
            editor ? editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID) : nullptr)
        tabs->SetValue(inTab);
    return editor;
}

void OpenEditorGeneral(CShotApp& ioApp)
{
    if (CEditConfigurationWindow* editor = OpenEditorOnTab(ioApp, 1);
        editor && ioApp.Capture(editor, ioApp.mPath, false))
        ++ioApp.mWritten;
}

void OpenEditorLogging(CShotApp& ioApp)
{
    if (CEditConfigurationWindow* editor = OpenEditorOnTab(ioApp, 6);
        editor && ioApp.Capture(editor, ioApp.mPath, false))
        ++ioApp.mWritten;
}

// For tabs that need no sample data of their own. Authentication and the form fill the working
// copy first and therefore do their own capture.
void CaptureEditorTab(CShotApp& ioApp, SInt32 inTab)
{
    if (CEditConfigurationWindow* editor = OpenEditorOnTab(ioApp, inTab);
        editor && ioApp.Capture(editor, ioApp.mPath, false))
        ++ioApp.mWritten;
}

void OpenEditorAuthentication(CShotApp& ioApp)
{
    // Two realm logins in the working copy, shown when the tab fills.
    CEditConfigurationWindow* editor = OpenEditorOnTab(ioApp, 1);
    // The editor was opened on tab 1 on purpose: a tab reads the working copy when it is filled,
    // so the logins must be added before tab 2 is selected. Starting on tab 2 would show it
    // without them.
    if (!editor)
        return;
    // Two logins that differ only in their realm, so the list in the picture has more than one
    // row.
    for (const char* name : {"Members", "Staff"})
    {
        CRealm realm;
        realm.realm = name;
        realm.user = "reader";
        realm.password = "example";
        editor->GetEdited().siteLogin.realmList.Append(realm);
    }
    editor->GetEdited().siteLogin.siteUsername = "reader";
    if (auto* tabs = editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID))
        tabs->SetValue(2);
    if (ioApp.Capture(editor, ioApp.mPath, false))
        ++ioApp.mWritten;
}

void OpenEditorNegativeFilters(CShotApp& ioApp)
{
    CaptureEditorTab(ioApp, 3);
}

void OpenEditorPositiveFilters(CShotApp& ioApp)
{
    CaptureEditorTab(ioApp, 4);
}

void OpenEditorOtherFilters(CShotApp& ioApp)
{
    CaptureEditorTab(ioApp, 5);
}

void OpenEditorForm(CShotApp& ioApp)
{
    // A log-in form in the working copy, shown when the tab fills.
    CEditConfigurationWindow* editor = OpenEditorOnTab(ioApp, 1);
    if (!editor)
        return;
    // A reference into the editor's working copy, so the assignments below change what the tab
    // will show. Nothing here saves the configuration file.
    CFormSettings& form = editor->GetEdited().form;
    form.formURL = "http://www.example.com/members/login.html";
    form.formActionURL = "http://www.example.com/members/login.cgi";
    // Each pair becomes one input item, in this order: user, remember, next.
    for (const auto& [name, value] :
         {std::pair{"user", "reader"}, std::pair{"remember", "1"}, std::pair{"next", "/members/index.html"}})
        form.inputItemList.Append(CInputItem{name, value});
    // Selected last, for the same reason as in OpenEditorAuthentication: the tab takes its
    // contents when it fills.
    if (auto* tabs = editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID))
        tabs->SetValue(7);
    if (ioApp.Capture(editor, ioApp.mPath, false))
        ++ioApp.mWritten;
}

void OpenHostsSheet(CShotApp& ioApp)
{
    CEditConfigurationWindow* editor = OpenEditorOnTab(ioApp, 1);
    if (!editor)
        return;
    CFixedStringList hosts;
    for (const char* host : {"cdn.example.com", "images.example.net", "static.example.org"})
        hosts.Append(host);
    // Set before the sheet opens, so that the sheet has the three hosts to list.
    editor->GetEdited().SetOffsiteHosts(hosts);
    CHostsWindow* sheet = editor->OpenHostsSheet();
    if (sheet)
        sheet->GetTable()->SelectRow(2);
    if (sheet && ioApp.Capture(sheet, ioApp.mPath, false))
        ++ioApp.mWritten;
    // The sheet is deleted here, ahead of its editor, which CloseWindows deletes later from a list
    // that no longer has to contain the sheet. Deleting null is harmless when no sheet opened.
    delete sheet;
}

// A window of GTK's own (the web window, a file chooser), as the screen shows it.
bool SaveWidgetPicture(GtkWidget* inWindow, const std::string& inPath)
{
    // For windows that are plain GTK widgets with no LWindow around them, which Capture cannot
    // take. It does not wait: a window that is not on screen yet gives false, so callers must call
    // it once the window is ready.
    GdkWindow* surface = inWindow ? gtk_widget_get_window(inWindow) : nullptr;
    if (!surface || !gtk_widget_get_mapped(inWindow))
        return false;
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(surface, 0, 0, gtk_widget_get_allocated_width(inWindow),
                                                    gtk_widget_get_allocated_height(inWindow));
    const bool saved = picture && gdk_pixbuf_save(picture, inPath.c_str(), "png", nullptr, nullptr);
    if (picture)
        g_object_unref(picture);
    return saved;
}

// The web window showing the help book's page about it (a page of the program's
// own: the pictures reach no network).
bool ShowHelpPageInWebWindow(CShotApp& ioApp)
{
    const std::string folder = BundleResourceFolder();
    const std::string page = folder + "/help/WebWindow.html";
    // The web view is asked for last, so it is not created when the help page is missing. It also
    // has to come before any use of gWebWindow and gWebView below.
    if (folder.empty() || !std::filesystem::exists(page) || !ObtainWebView())
        return false;
    GtkWidget* window = reinterpret_cast<GtkWidget*>(gWebWindow);
    gtk_window_resize(GTK_WINDOW(window), 760, 420);
    // Lets the resize take effect before the page is loaded and laid out at the new width.
    ioApp.RunFor(200ms, false);
    if (PluginLoadPage(gWebView, ("file://" + page).c_str()) != kPageliftLoaded)
        return false;
    // Frames until the page is drawn: the window's first row shows more than its background.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline)
    {
        ioApp.RunFor(100ms, false);
        GdkWindow* surface = gtk_widget_get_window(window);
        // Takes a strip one pixel high, 40 pixels down, across the whole width. An unmapped window
        // gives no strip, and the loop tries again after the next passes.
        GdkPixbuf* row =
            surface && gtk_widget_get_mapped(window)
                ? gdk_pixbuf_get_from_window(surface, 0, 40, gtk_widget_get_allocated_width(window), 1)
                : nullptr;
        bool drawn = false;
        if (row)
        {
            const guchar* pixels = gdk_pixbuf_get_pixels(row);
            const int channels = gdk_pixbuf_get_n_channels(row);
            // Compares each pixel with the first one in its three color bytes, leaving out alpha
            // when there are four channels. A strip of one color counts as not drawn; the first
            // pixel that differs ends the search. With a single row, the padding between rows does
            // not matter.
            for (int x = 1; x < gdk_pixbuf_get_width(row) && !drawn; ++x)
                drawn = std::memcmp(pixels, pixels + x * channels, 3) != 0;
            g_object_unref(row);
        }
        if (drawn)
            break;
    }
    ioApp.RunFor(200ms, false);
    // When the deadline passes first, a window on screen still counts as shown, even if the strip
    // never changed.
    return gtk_widget_get_mapped(window);
}

void OpenWebWindow(CShotApp& ioApp)
{
    // The picture is taken with SaveWidgetPicture because the web window is GTK's own, not one of
    // the LWindow list.
    if (!ShowHelpPageInWebWindow(ioApp))
        return;
    GtkWidget* window = reinterpret_cast<GtkWidget*>(gWebWindow);
    if (SaveWidgetPicture(window, ioApp.mPath))
        ++ioApp.mWritten;
    gtk_window_close(GTK_WINDOW(window)); // hidden, as its close box does
    // GTK handles a close request from its loop, not inside the call, so some passes are needed
    // for the window to go away before the next entry.
    ioApp.RunFor(100ms, false);
}

// The save chooser of a picture of the page, taken from inside its own loop, then cancelled.
void OpenSnapshotChooser(CShotApp& ioApp)
{
    if (!ShowHelpPageInWebWindow(ioApp))
        return;
    // What the timer's function keeps between ticks. It lives on this function's stack, so the
    // timer must be gone before the function returns.
    struct Taker
    {
        CShotApp* mApp;
        // When the chooser was first seen on screen, in microseconds; 0 until then.
        gint64 mSeen = 0;
        // True once the timer has ended itself, which tells the code after the chooser whether it
        // still has to remove it.
        bool mDone = false;
    } taker{&ioApp};
    // Installed before the chooser opens, because ImageWebWindow returns only after the chooser's
    // own loop has ended. The timer runs inside that loop, and is the only thing here that can
    // take the picture and close the dialog.
    const guint timer = g_timeout_add(
        50,
        [](gpointer inTaker) -> gboolean
        {
            auto* take = static_cast<Taker*>(inTaker);
            GtkWidget* dialog = nullptr;
            // The chooser is not handed to this code, so it is looked for among all toplevel
            // windows. Only the list is owned here and freed; the windows in it are not.
            GList* windows = gtk_window_list_toplevels();
            for (GList* item = windows; item; item = item->next)
                if (GTK_IS_FILE_CHOOSER_DIALOG(item->data) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
                    dialog = GTK_WIDGET(item->data);
            g_list_free(windows);
            if (!dialog)
                return G_SOURCE_CONTINUE;
            // Some frames for the folder's files and the size the chooser settles on.
            if (!take->mSeen)
                take->mSeen = g_get_monotonic_time();
            // 600000 microseconds are 0.6 seconds, so with a tick every 50 milliseconds the
            // picture is taken about twelve ticks after the chooser was first seen.
            if (g_get_monotonic_time() - take->mSeen < 600000)
                return G_SOURCE_CONTINUE;
            if (SaveWidgetPicture(dialog, take->mApp->mPath))
                ++take->mApp->mWritten;
            // Answering for the user ends the chooser's loop. It is sent whether or not the
            // picture was saved, since otherwise the run would hang in the dialog.
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            take->mDone = true;
            return G_SOURCE_REMOVE;
        },
        &taker);
    ImageWebWindow(gWebView, false);
    // If no chooser came up, the timer is still running and would later use a taker that no longer
    // exists. If it did finish, its source is already gone and must not be removed again.
    if (!taker.mDone)
        g_source_remove(timer);
    gtk_window_close(GTK_WINDOW(reinterpret_cast<GtkWidget*>(gWebWindow)));
    ioApp.RunFor(100ms, false);
}

// A server on 127.0.0.1 for the batch run's picture: "/part..." gets part of
// its body and then nothing more (the run is under way when the picture is
// taken), "/missing..." a 404, anything else a whole small page.
class CShotServer
{
public:
    CShotServer()
    {
        // The address leaves the port at 0, so the system picks a free one, and getsockname reads
        // back which. If a step fails, the constructor returns without a thread and the port stays
        // 0, so nothing answers at the URLs.
        mListener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(mListener, 8) != 0 ||
            getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        // Started last, once the listener and the port are set, because the thread uses the
        // listener at once.
        mThread = std::thread([this] { Serve(); });
    }
    ~CShotServer()
    {
        // The order matters. The flag is set first, then the shutdown wakes a thread waiting in
        // accept, which fails and ends Serve. After the join no other thread touches mConnections,
        // so the list needs no lock and its sockets can be closed.
        mStop = true;
        shutdown(mListener, SHUT_RDWR);
        if (mThread.joinable())
            mThread.join();
        for (const int connection : mConnections)
            close(connection);
        close(mListener);
    }
    std::string URL(const std::string& inPath) const
    {
        return "http://127.0.0.1:" + std::to_string(mPort) + inPath;
    }

private:
    void Serve()
    {
        while (!mStop)
        {
            const int connection = accept(mListener, nullptr, nullptr);
            if (connection < 0)
                return;
            // Connections stay open until the server is destroyed. That keeps the client of a
            // "/part" request waiting for the rest of the body instead of seeing the connection
            // end.
            mConnections.push_back(connection);
            char request[4096];
            const ssize_t count = recv(connection, request, sizeof request, 0);
            // A failed receive gives -1, which becomes an empty request and so gets the ordinary
            // page.
            const std::string line(request, std::size_t(std::max<ssize_t>(count, 0)));
            std::string head;
            // 24000 bytes, the length the ordinary answer's header states; the two must stay equal
            // for the page to count as complete.
            std::string body(24000, 'x');
            // The leading space ties this to the start of the path, as in "GET
            // /part/archive-2026.zip". The "/missing" test has none, so it also finds
            // "/docs/missing-chapter.html".
            if (line.find(" /part") != std::string::npos)
            {
                head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nContent-Type: application/zip\r\n\r\n";
                // 43000 of the promised 100000 bytes, so this download stops at 43 percent and
                // stays unfinished.
                body.resize(43000);
            }
            else if (line.find("/missing") != std::string::npos)
            {
                // Eight characters, matching the Content-Length of 8 in the header.
                body = "not here";
                head = "HTTP/1.1 404 Not Found\r\nContent-Length: 8\r\nConnection: close\r\n\r\n";
            }
            else
                head = "HTTP/1.1 200 OK\r\nContent-Length: 24000\r\nContent-Type: text/html\r\n\r\n";
            // MSG_NOSIGNAL matters in the send below: writing to a client that has already gone
            // would otherwise raise SIGPIPE, which ends the whole program by default.
            const std::string answer = head + body;
            (void)send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
    }

    int mListener = -1;
    std::uint16_t mPort = 0;
    // Atomic because the destructor sets it on the main thread while Serve reads it on its own.
    std::atomic<bool> mStop{false};
    std::thread mThread;
    // Filled by the server's thread and read by the destructor after the join.
    std::vector<int> mConnections;
};

CBatchDownloadWindow* OpenBatchWindow(CShotApp& ioApp)
{
    ioApp.ProcessCommand(cmd_Batch);
    return CBatchDownloadWindow::Get();
}

void OpenBatchRunning(CShotApp& ioApp)
{
    // Declared first so that it outlives everything in this function that uses it, including the
    // wait for the run's last fetch.
    CShotServer server;
    CBatchDownloadWindow* window = OpenBatchWindow(ioApp);
    if (!window)
        return;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "Batch Downloads";
    std::filesystem::create_directories(folder);
    window->SetFolder(folder.string(), false);
    std::string urls;
    // A mix that gives the list different outcomes: whole pages, one 404 for the missing chapter,
    // and the archive that stays partly loaded.
    for (const char* path :
         {"/docs/guide.html", "/docs/missing-chapter.html", "/docs/reference.html", "/part/archive-2026.zip",
          "/media/photo%20one.jpg", "/media/photo-two.jpg", "/media/talk.mp3"})
        urls += server.URL(path) + "\n";
    window->AddDroppedText(urls);
    // The name is keyed by the full URL, port included, so the key has to be built by the same
    // server as the list's entry.
    window->GetList().Names()[server.URL("/docs/guide.html")] = "User guide";
    window->StartOrStopDownload();
    // A fixed 1.5 seconds instead of a condition to wait for; the archive that does not complete
    // keeps the run going past it.
    ioApp.RunFor(1500ms, false);
    if (ioApp.Capture(window, ioApp.mPath, false))
        ++ioApp.mWritten;
    window->StartOrStopDownload(); // stops the run; its fetch ends within a second
    // The run needs the server and the list, so both are kept until it is no longer busy, or for
    // ten seconds at most.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (window->IsBusy() && std::chrono::steady_clock::now() < end)
        ioApp.RunFor(50ms, false);
    // The window's list is emptied so these URLs do not turn up in the later batch pictures.
    window->GetList().Clear();
}

void OpenBatchSheet(CShotApp& ioApp, bool inLogin)
{
    CBatchDownloadWindow* window = OpenBatchWindow(ioApp);
    if (!window)
        return;
    // Gives the batch window time to appear before a sheet opens over it.
    ioApp.RunFor(300ms, false);
    // As with the quit dialog, the script has to be there first: the call that shows the sheet
    // returns after the sheet is closed.
    CaptureModals(ioApp, ioApp.mPath);
    if (inLogin)
        window->ShowLoginSheet();
    else
        window->ShowFilterSheet(false);
    SetModalScript(nullptr);
}

void OpenBatchLoginSheet(CShotApp& ioApp)
{
    OpenBatchSheet(ioApp, true);
}

void OpenBatchFilterSheet(CShotApp& ioApp)
{
    OpenBatchSheet(ioApp, false);
}

// A URL of the batch list being edited in place.
void OpenBatchURLEdit(CShotApp& ioApp)
{
    CBatchDownloadWindow* window = OpenBatchWindow(ioApp);
    if (!window || !window->GetListView())
        return;
    // Starts from an empty list, so the three URLs below are the only rows whatever ran before.
    window->GetList().Clear();
    window->AddDroppedText("https://www.example.com/docs/guide.html\n"
                           "https://www.example.com/docs/reference.html\n"
                           "https://www.example.com/media/photo-two.jpg\n");
    ioApp.RunFor(200ms, false);
    window->GetListView()->EditURL(1);
    ioApp.RunFor(300ms, false);
    if (ioApp.Capture(window, ioApp.mPath, false))
        ++ioApp.mWritten;
    // Editing ends before the list is cleared, so no edit field stays open on a row that is gone.
    window->GetListView()->FinishEditing(false);
    window->GetList().Clear();
    // The list was changed directly, not through the window, so the view is brought up to date
    // here.
    window->RefreshList();
}

// The bookmarks window with folders, site icons (the program's own pictures, so
// no network is asked) and a new bookmark being named in place.
void OpenBookmarksWindow(CShotApp& ioApp)
{
    ioApp.ProcessCommand(cmd_ShowBookmarks);
    CBookmarksWindow* window = GetBookmarksWindowObject();
    CHierBookmarkTable* table = window ? window->GetTable() : nullptr;
    if (!table)
        return;
    // Each icon is named by a pointer to a member of CAppGlobals, so the table can be built
    // without reading gAppGlobals, which the loop below checks for null.
    const std::pair<const char*, IconRef CAppGlobals::*> sites[] = {
        {"https://www.debian.org/", &CAppGlobals::mApplicationIcon},
        {"https://www.gnu.org/software/", &CAppGlobals::mBrowserIcon},
        {"https://docs.example.org/manual/", &CAppGlobals::mSearchIcon},
        {"http://photos.example.net/2026/", &CAppGlobals::mPictureFrameIcon},
    };
    // Stored before any bookmark is added, so that the icons are already in the cache when the
    // table needs them.
    for (const auto& [url, icon] : sites)
        CBookmarkIconCache::Shared().Store(
            url, gAppGlobals ? MakeIconFromFile(IconRefPath(gAppGlobals->*icon).c_str()) : nullptr);
    // Finds the item whose name is being edited, gives it the text and ends the edit. Rows count
    // from 1, and the walk stops at the first row with no item; with no edit open it does nothing.
    auto finish = [table](const std::string& inText)
    {
        for (TableIndexT row = 1; LOutlineItem* item = table->FindItemForRow(row); ++row)
            if (auto* editable = dynamic_cast<LEditableOutlineItem*>(item);
                editable && editable->GetEditField())
            {
                editable->GetEditField()->SetText(inText);
                editable->GetEditField()->FinishEdit(true);
                return;
            }
    };
    // The selection decides where a new item goes, so it is cleared to put a folder at the top
    // level and set to a folder to put a bookmark inside it.
    table->UnselectAllCells();
    table->AddNewFolder("Free software");
    // Ends the name edit the new folder may have opened, keeping the name it was given.
    finish("Free software");
    table->UnselectAllCells();
    table->AddNewFolder("Pictures");
    finish("Pictures");
    // The folder's row is looked up again before every use, because each added item can move the
    // rows below it.
    table->SelectItem(table->FindRowAtLevel(nullptr, "Free software"));
    table->AddNewBookmark(ConfiguredURL(sites[0].first, "Default"), false);
    table->SelectItem(table->FindRowAtLevel(nullptr, "Free software"));
    table->AddNewBookmark(ConfiguredURL(sites[1].first), false);
    table->SelectItem(table->FindRowAtLevel(nullptr, "Pictures"));
    table->AddNewBookmark(ConfiguredURL(sites[3].first, "Images"), false);
    table->UnselectAllCells();
    table->AddNewBookmark(ConfiguredURL(sites[2].first), false);
    // A new bookmark in the first folder, its name being typed.
    table->SelectItem(table->FindRowAtLevel(nullptr, "Free software"));
    // Leaves the new bookmark's name field open, which is what this picture is meant to show.
    table->DoNewBookmark();
    if (window->GetHeading())
        window->Select();
    if (ioApp.Capture(window, ioApp.mPath, false))
        ++ioApp.mWritten;
    // Closes the open name field after the picture, before CloseWindows gets to the window.
    finish("https://www.fsf.org/");
}

// Asks the application for the command's state, as a menu would. The mark and the name are there
// because the call fills them in; only the enabled flag is used, and it stays false if the call
// leaves it alone.
bool IsEnabled(CShotApp& inApp, CommandT inCommand)
{
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    inApp.ProcessCommandStatus(inCommand, enabled, usesMark, mark, name);
    return enabled;
}
} // namespace

// Exits with 0 when no picture failed, 1 when at least one could not be taken, and 2 when the
// arguments are wrong or there is no display. A disabled command does not change the status.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("Usage: quillfin-screenshots FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!StartGtkToolkit())
    {
        std::fputs("quillfin-screenshots: no display\n", stderr);
        return 2;
    }
    // Pinned, so the pictures look the same on every machine.
    g_object_set(gtk_settings_get_default(), "gtk-font-name", "DejaVu Sans 10", "gtk-cursor-blink", FALSE,
                 "gtk-enable-animations", FALSE, nullptr);
    SetFileIconSource(&ThemeIconPNGForFile);

    int status = 0;
    {
        // The application lives in a block of its own so that it is destroyed before the toolkit
        // is stopped below.
        CShotApp app;
        app.MakeMenuBar();
        app.AddHelpMenuItems();
        app.StartUp();
        // What the start-up opened (the first grabber window) is taken by its own entry.
        CloseWindows();
        app.RunFor(100ms, false);

        for (const SShot& shot : kShots)
        {
            app.mPath = (folder / (std::string(shot.name) + ".png")).string();
            // The entry succeeded if the count has grown by the time it returns, so this one test
            // serves both commands and opening steps.
            const int before = app.mWritten;
            if (shot.open)
                shot.open(app);
            else if (!IsEnabled(app, shot.command))
            {
                std::printf("%s: not part of the program yet\n", shot.name);
                continue;
            }
            else
            {
                app.ProcessCommand(shot.command);
                if (LWindow* front = LWindow::GetActiveWindow();
                    front && app.Capture(front, app.mPath, false))
                    ++app.mWritten;
            }
            if (app.mWritten == before)
            {
                std::fprintf(stderr, "%s: the window could not be taken\n", shot.name);
                status = 1;
            }
            else
                std::printf("%s\n", app.mPath.c_str());
            // Every entry starts without the windows of the one before. Otherwise a command that
            // opened nothing could leave an older window active, and that would be captured under
            // the wrong name.
            CloseWindows();
            app.RunFor(100ms, false);
        }
    }
    CGtkPeerHost::Get().Flush();
    StopGtkToolkit();
    return status;
}
