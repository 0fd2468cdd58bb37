#pragma once
// The application object: the event loop's owner, the last commander of the
// chain, the start-up and the quit. It answers the menus' commands (opening the
// windows, each through its description or its own opener, and keeping a
// command disabled while its window is not part of the program), takes the
// requests of other programs (URLs to grab, text to download, open-application),
// fills the idle pump's needs (the quick grabber windows' queues and the pages to
// preview), owns the list of URLs the crawl wants previewed, and is the crawl's
// services while it lives (the preview list and main-loop timers, the progress
// picture and notice mails).

#include "CCrawlServices.h"
#include "CFixedStringList.h"
#include "CIdlePumpClient.h"
#include "LApplication.h"
#include "LMenuBar.h"
#include "PaneTypes.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>

class LWindow;
class CWindowMenu;

class CQuillfinApp : public LApplication, public CIdlePumpClient, public CCrawlServices
{
public:
    // Threads get this long to end when the program quits.
    static constexpr std::chrono::milliseconds kThreadQuitTimeout{10000};

    // Registers the classes window descriptions name and finds the descriptions.
    CQuillfinApp();
    ~CQuillfinApp() override;

    // ---- menus

    // Builds the menu bar from resources/menus and appends the Window menu. The
    // start-up calls it when no menu bar was made before. Throws LException
    // ('nilP', "MakeMenuBar") when the description is missing or damaged.
    void MakeMenuBar();
    LMenuBar* GetMenuBar() const { return mMenuBar.get(); }
    // Puts the tour and web items into the Help menu, after its first item: a
    // separator, "Quillfin Tour...", a separator, the store and web-site items.
    void AddHelpMenuItems();
    // The help tag of a menu item (program text), "" when it has none or help
    // tags are off ("Display Help Tags").
    std::string ProvideMenuItemHelp(const LMenu& inMenu, SInt16 inItem) const;

    // ---- commands

    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;

    // ---- requests of other programs (main thread)

    // Open-application (a start with no URL, or the desktop's activation): the
    // start-up runs the first time; afterwards the front window comes forward.
    void HandleOpenApplication();
    // The URL event: a grabber window for the URL's site (scheme, host and port),
    // the kind of window chosen by "GetURLOpens". The text was checked already
    // (OutsideInput.h); the start-up runs first when it has not.
    void HandleURLEvent(const char* inURL);
    // The service that downloads one page: a quick grabber window in download-one
    // mode for the (checked) URL.
    void HandleDownloadOneURL(const char* inURL);
    // The service's text (a selection, a D-Bus call): one URL per line, each
    // checked (OutsideInput.h) and downloaded as one page; refusals go to the log.
    void HandleDownloadOneText(const std::string& inText);
    bool HasStartedUp() const { return mStartedUp; }

    // ---- windows

    // A standard grabber window with the default configuration selected, shown;
    // null when the program has no grabber window yet.
    LWindow* ShowNewGrabber();
    // A media (inMedia) or quick grabber window, in download-one mode with
    // inDownloadOne; null as above.
    LWindow* ShowQuickerGrabber(bool inDownloadOne, bool inMedia);
    // Makes the bookmarks window when it does not exist; with inShow shows it and
    // brings it to the front. Throws 'nilP' naming "MakeBookmarksWindow" when its
    // description builds no window.
    void MakeBookmarksWindow(bool inShow);
    // The bookmarks window; null when there is none.
    LWindow* GetBookmarksWindow() const;
    // Whether the program has the window of that description.
    static bool HasWindowDescription(ResIDT inResID);

    // ---- quitting

    // Quits without the quit dialog (the session ends, a signal asks): grabs stop
    // as on any quit.
    void QuitWithoutAsking();
    // True when a grab runs or is paused (the quit asks first then).
    virtual bool AnyGrabBusy() const;

    // Called by the crawl: queues a grabbed page's URL for the web window. False
    // when the lock could not be taken or the URL is longer than kMaxURLLength
    // (nothing is queued).
    bool QueuePreviewURL(const char* inURL) override;
    // Timers of the main event loop for the crawl (the progress mails).
    TimerID InstallTimer(double inFirstDelay, double inInterval, std::function<void()> inAction) override;
    void RemoveTimer(TimerID inTimer) override;
    // The crawl's notice mails (see CrawlNotices.h).
    std::vector<unsigned char> RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal) override;
    void SendNotice(const CCrawlNotice& inNotice) override;

    void SetThreadQuitTimeout(std::chrono::milliseconds inTimeout) { mThreadQuitTimeout = inTimeout; }

    // Guards mPreviewURLs and nothing else.
    pthread_mutex_t mPreviewMutex;
    // URLs of grabbed pages waiting to be shown in the web window.
    CURLStringList mPreviewURLs;

protected:
    // The start-up, once: the settings object, the idle pump and the deferred
    // deletion, the user agent and support folders, the bookmarks and batch
    // windows as the preferences ask, the help tags' delay, the default creator
    // and type codes, the menus' help tags and icons, the first grabber window.
    void StartUp() override;
    // Asks (the quit dialog) when a grab runs or is paused, then closes the
    // grabber windows and gives every thread a bounded time to end; the program
    // log names the threads that did not.
    Boolean AttemptQuitSelf() override;
    // The quit dialog: true to quit. Quits when nobody can answer it.
    virtual bool AskToQuitWhileBusy();

    // The idle pump's client.
    void DrainMessageQueues() override;
    bool TakePreviewURLs(CURLStringList& outURLs) override;
    void ShowPreviewURL(const char* inURL) override;

private:
    struct CrawlTimer;
    static void FireCrawlTimer(struct OpaqueEventLoopTimerRef* inTimer, void* inUserData);

    // The commands of the front browser's URL: the alert when there is none,
    // else a grabber window of the kind the command names for it.
    Boolean ObeyCommandSelf(CommandT inCommand, void* ioParam);
    void GrabBrowserURL(CommandT inCommand);
    // The retitling of the front browser's URL commands.
    void FindBrowserCommandStatus(CommandT inCommand, Boolean& outEnabled, Str255 outName);
    LWindow* MakeGrabberWindow(ResIDT inResID, const char* inOpener);
    // Exports the bookmarks (command 10012); failures are told in an alert.
    void ExportBookmarksFile();
    void InstallMenuHelp();
    // A line (UTF-8) for the program log, and for standard error, where a terminal sees it.
    static void LogLine(const std::string& inLine);

    std::unique_ptr<LMenuBar> mMenuBar;
    std::unique_ptr<CWindowMenu> mWindowMenu;
    // The menus whose items carry help tags, with their IDs.
    std::map<const LMenu*, ResIDT> mMenuIDs;
    bool mStartedUp = false;
    bool mAskBeforeQuitting = true;
    std::chrono::milliseconds mThreadQuitTimeout = kThreadQuitTimeout;
    std::map<TimerID, std::unique_ptr<CrawlTimer>> mCrawlTimers;
    TimerID mLastTimerID = 0;
    CCrawlServices* mPreviousServices = nullptr;
};

// The one application object; null when there is none.
extern CQuillfinApp* gQuillfinApp;
// The bookmarks window, made at most once by MakeBookmarksWindow; null when there is none.
extern LWindow* gBookmarksWindow;
