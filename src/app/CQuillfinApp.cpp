#include "CQuillfinApp.h"

#include "AppCommands.h"
#include "BookmarksBinding.h"
#include "CAppGlobals.h"
#include "CBatchDownloadWindow.h"
#include "CCleanupAttachment.h"
#include "CFPreferences.h"
#include "CQuickLookWindow.h"
#include "CQuickerGrabber.h"
#include "CQuickerGrabberList.h"
#include "CThread.h"
#include "CWindowMenu.h"
#include "CYieldAttachment.h"
#include "ConfigurationWindowLinks.h"
#include "CrawlNotices.h"
#include "EventLoopTimers.h"
#include "GrabberWindows.h"
#include "HelpTagDelay.h"
#include "InstallDesktopServices.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LWindow.h"
#include "MenuDescriptions.h"
#include "MenuHelp.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "StartUpSettings.h"
#include "TextEncoding.h"
#include "UReanimator.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

CQuillfinApp* gQuillfinApp = nullptr;
LWindow* gBookmarksWindow = nullptr;

namespace
{
// "Show Bookmarks": true shows the window, false makes none, anything else
// (absent included) makes it hidden.
enum class EBookmarksAtStart
{
    kShow,
    kNone,
    kHidden,
};

EBookmarksAtStart BookmarksAtStart()
{
    CFPropertyListRef value =
        CFPreferencesCopyAppValue(CFStringMakeConstant(kPrefShowBookmarks), kCFPreferencesCurrentApplication);
    EBookmarksAtStart choice = EBookmarksAtStart::kHidden;
    if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
        choice = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? EBookmarksAtStart::kShow
                                                                     : EBookmarksAtStart::kNone;
    if (value)
        CFRelease(value);
    return choice;
}

// Stores inValue under inKey unless the key holds a value already.
void StoreDefaultPreference(const char* inKey, const char* inValue)
{
    if (char* stored = GetPreference(inKey))
    {
        delete[] stored;
        return;
    }
    SetPreference(inValue, inKey);
}
} // namespace

struct CQuillfinApp::CrawlTimer
{
    EventLoopTimerRef mTimer = nullptr;
    std::function<void()> mAction;
};

CQuillfinApp::CQuillfinApp()
{
    RegisterClasses();
    InstallWindowResources();
    InstallConfigurationWindowLinks();
    LinkGrabberWindows();
    InstallBookmarkActions(this);
    ::pthread_mutex_init(&mPreviewMutex, nullptr);
    gQuillfinApp = this;
    mPreviousServices = SetCrawlServices(this);
}

CQuillfinApp::~CQuillfinApp()
{
    // The attachments and the crawl's services point back at this object: they go first.
    RemoveAllAttachments();
    if (LWindow* bookmarks = GetBookmarksWindow())
        delete bookmarks;
    gBookmarksWindow = nullptr;
    // The Quick Look window lasts the run: it goes with the application.
    delete gQuickLookWindow;
    mWindowMenu.reset();
    mMenuBar.reset();
    if (&GetCrawlServices() == this)
        SetCrawlServices(mPreviousServices);
    for (auto& [id, timer] : mCrawlTimers)
        RemoveEventLoopTimer(timer->mTimer);
    mCrawlTimers.clear();
    if (gAppGlobals)
    {
        delete gAppGlobals;
        gAppGlobals = nullptr;
    }
    if (gQuillfinApp == this)
        gQuillfinApp = nullptr;
    ::pthread_mutex_destroy(&mPreviewMutex);
    mPreviewURLs.Clear();
}

void CQuillfinApp::StartUp()
{
    if (mStartedUp)
        return;
    mStartedUp = true;
    // The desktop's services (keyring, icons) come before the settings object,
    // which reads through them; the settings object before any window, thread
    // or attachment.
    InstallDesktopServices();
    if (!gAppGlobals)
        gAppGlobals = new CAppGlobals;
    // A ready thread (a crawl, a search) runs up to 50 ms between passes: the
    // toolkit's events, posted work and timers still end that wait at once.
    AddAttachment(new CYieldAttachment(CYieldAttachment::kSliceInLoopWait, this));
    SetThreadSlice(std::chrono::milliseconds(50));
    // After the idle pump: objects whose windows closed go at the start of the next pass.
    AddAttachment(new CCleanupAttachment);
    // The version, the user agent, the support folders and "Grabbed Files".
    FillStartUpSettings();

    // A bookmarks window that cannot be made is named in the log; the start-up
    // goes on, so the program still opens its grabber window.
    if (HasWindowDescription(PPob_BookmarksWindow))
    {
        try
        {
            switch (BookmarksAtStart())
            {
            case EBookmarksAtStart::kShow:
                MakeBookmarksWindow(true);
                break;
            case EBookmarksAtStart::kHidden:
                MakeBookmarksWindow(false);
                break;
            case EBookmarksAtStart::kNone:
                break;
            }
        }
        catch (const LException& error)
        {
            LogLine(std::string("The bookmarks window cannot be made: ") + error.what());
        }
    }
    if (GetOpenBatchWindowOnLaunch())
        ProcessCommand(cmd_Batch);

    SetSleepTime(1);
    ApplyTagDelayPreference();
    StoreDefaultPreference(kPrefDefaultCreatorCode, "sfri");
    StoreDefaultPreference(kPrefDefaultTypeCode, "TEXT");

    if (!mMenuBar)
    {
        MakeMenuBar();
        AddHelpMenuItems();
    }
    InstallMenuHelp();
    SetMenuItemIcons(*mMenuBar);

    // The Quick Look window, which the search results show their files in.
    StartQuickLook();

    // The first grabber window, as the command opens it (none while the program
    // has no grabber window).
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    FindCommandStatus(cmd_Grab, enabled, usesMark, mark, name);
    if (enabled)
        ProcessCommand(cmd_Grab); // a window that cannot be made is told, and the start-up ends as usual

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[64] = "";
    if (localtime_r(&now, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
    std::fprintf(stderr, "Quillfin started up: %s\n", when);
}

void CQuillfinApp::MakeMenuBar()
{
    const std::string path = FindMenuBarDescription();
    std::string text, error = "the menu description menus/MenuBar.txt is missing";
    if (!path.empty())
    {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        error.clear();
    }
    std::vector<std::unique_ptr<LMenu>> menus;
    if (error.empty())
        menus = ReadMenuDescriptions(text, error);
    if (!error.empty())
    {
        std::fprintf(stderr, "quillfin: %s%s%s\n", path.c_str(), path.empty() ? "" : ": ", error.c_str());
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "MakeMenuBar", __FILE__, __LINE__, error);
    }
    mWindowMenu.reset();
    mMenuBar.reset();
    mMenuIDs.clear();
    mMenuBar = std::make_unique<LMenuBar>();
    for (auto& menu : menus)
        mMenuBar->InstallMenu(menu.release());
    // The Window menu goes before the Help menu, as desktops have it.
    auto* windowMenu = new LMenu(kWindowMenuID, "Window");
    mMenuBar->InstallMenu(windowMenu, kHelpMenuID);
    mWindowMenu = std::make_unique<CWindowMenu>(windowMenu);
}

void CQuillfinApp::AddHelpMenuItems()
{
    LMenu* help = mMenuBar ? mMenuBar->FetchMenu(kHelpMenuID) : nullptr;
    if (!help || help->IndexFromCommand(cmd_Tour) != 0)
        return;
    help->InsertItem("-", 0, 1);
    help->InsertItem("Quillfin Tour...", cmd_Tour, 2);
    help->InsertItem("-", 0, 3);
    help->InsertItem("View in Mac App Store...", cmd_StorePage, 4);
    help->InsertItem("View in Varnock Website...", cmd_WebSite, 5);
}

void CQuillfinApp::InstallMenuHelp()
{
    mMenuIDs.clear();
    for (const ResIDT id : kMenusWithHelpTags)
        if (LMenu* menu = mMenuBar->FetchMenu(id))
        {
            mMenuIDs[menu] = id;
            menu->SetItemHelpProvider([this](const LMenu& inMenu, SInt16 inItem)
                                      { return ProvideMenuItemHelp(inMenu, inItem); });
        }
}

std::string CQuillfinApp::ProvideMenuItemHelp(const LMenu& inMenu, SInt16 inItem) const
{
    if (!gAppGlobals || !gAppGlobals->mDisplayHelpTags)
        return {};
    const auto found = mMenuIDs.find(&inMenu);
    if (found == mMenuIDs.end())
        return {};
    const char* text = MenuItemHelpText(found->second, inItem);
    return text ? text : "";
}

void CQuillfinApp::LogLine(const std::string& inLine)
{
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(UTF8ToProgramText(inLine).c_str());
    std::fprintf(stderr, "quillfin: %s\n", inLine.c_str());
}

bool CQuillfinApp::HasWindowDescription(ResIDT inResID)
{
    return UReanimator::FindDescription(inResID).has_value();
}

LWindow* CQuillfinApp::GetBookmarksWindow() const
{
    const auto& windows = LWindow::GetWindowList();
    if (gBookmarksWindow && std::find(windows.begin(), windows.end(), gBookmarksWindow) == windows.end())
        gBookmarksWindow = nullptr; // closed since: its window deletes itself
    return gBookmarksWindow;
}

void CQuillfinApp::MakeBookmarksWindow(bool inShow)
{
    if (!GetBookmarksWindow())
        gBookmarksWindow = CreateWindowOrThrow<LWindow>(PPob_BookmarksWindow, this, "MakeBookmarksWindow");
    if (inShow)
    {
        gBookmarksWindow->Show();
        gBookmarksWindow->Select();
    }
}

bool CQuillfinApp::AnyGrabBusy() const
{
    return AnyGrabberBusy();
}

void CQuillfinApp::QuitWithoutAsking()
{
    mAskBeforeQuitting = false;
    AttemptQuit();
    mAskBeforeQuitting = true;
}

bool CQuillfinApp::AskToQuitWhileBusy()
{
    // Nobody to ask (no display and no script): the quit goes on, and the grabs
    // stop as they do on any quit.
    if (!CanRunModalWindows() || !HasWindowDescription(PPob_QuitConfirmation))
        return true;
    try
    {
        StDialogHandler dialog(PPob_QuitConfirmation, this);
        // A dialog closed without an answer cancels.
        return dialog.WaitForAnswer({msg_OK, msg_Cancel}) == msg_OK;
    }
    catch (const LException& error)
    {
        LogLine(std::string("The quit dialog cannot be shown: ") + error.what());
        return true;
    }
}

Boolean CQuillfinApp::AttemptQuitSelf()
{
    bool quit = true;
    if (mAskBeforeQuitting && AnyGrabBusy())
    {
        SysBeep(30);
        quit = AskToQuitWhileBusy();
    }
    // Whatever the answer, the batch window closes (saving its list).
    CBatchDownloadWindow::CloseForQuit();
    if (!quit)
        return false;
    CloseAllGrabberWindows();

    const SInt64 ms = mThreadQuitTimeout.count();
    const std::string timeout =
        ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " milliseconds";
    for (const std::string& name : CThread::StopAll(mThreadQuitTimeout))
        LogLine("Quitting although the thread " + name + " did not end within " + timeout + ".");
    return true;
}

bool CQuillfinApp::QueuePreviewURL(const char* inURL)
{
    // A URL too long for the list is refused, never shown cut.
    if (!inURL || std::strlen(inURL) > kMaxURLLength)
        return false;
    if (::pthread_mutex_lock(&mPreviewMutex) != 0)
        return false;
    bool queued = true;
    try
    {
        mPreviewURLs.Append(inURL);
    }
    catch (...)
    {
        queued = false;
    }
    ::pthread_mutex_unlock(&mPreviewMutex);
    return queued;
}

void CQuillfinApp::DrainMessageQueues()
{
    gQuickerGrabbers.Walk([](CQuickerGrabber* window) { CQuickerGrabber::DrainMessages(window); });
}

bool CQuillfinApp::TakePreviewURLs(CURLStringList& outURLs)
{
    if (::pthread_mutex_lock(&mPreviewMutex) != 0)
        return false;
    if (!mPreviewURLs.IsEmpty())
    {
        outURLs = mPreviewURLs;
        mPreviewURLs.Clear();
    }
    ::pthread_mutex_unlock(&mPreviewMutex);
    return true;
}

void CQuillfinApp::ShowPreviewURL(const char* inURL)
{
    // Without the plug-in no window is made and the page is dropped. The page is
    // not waited for: the next preview replaces it, and the crawl goes on meanwhile.
    PluginShowPreview(inURL);
}

void CQuillfinApp::FireCrawlTimer(EventLoopTimerRef, void* inUserData)
{
    static_cast<CrawlTimer*>(inUserData)->mAction();
}

CCrawlServices::TimerID CQuillfinApp::InstallTimer(double inFirstDelay, double inInterval,
                                                   std::function<void()> inAction)
{
    auto timer = std::make_unique<CrawlTimer>();
    timer->mAction = std::move(inAction);
    if (InstallEventLoopTimer(GetMainEventLoop(), inFirstDelay, inInterval, FireCrawlTimer, timer.get(),
                              &timer->mTimer) != noErr)
        return 0;
    const TimerID id = ++mLastTimerID;
    mCrawlTimers.emplace(id, std::move(timer));
    return id;
}

void CQuillfinApp::RemoveTimer(TimerID inTimer)
{
    const auto found = mCrawlTimers.find(inTimer);
    if (found == mCrawlTimers.end())
        return;
    RemoveEventLoopTimer(found->second->mTimer);
    mCrawlTimers.erase(found);
}

std::vector<unsigned char> CQuillfinApp::RenderProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal)
{
    return RenderCrawlProgressJPEG(inLevel, inDone, inTotal);
}

void CQuillfinApp::SendNotice(const CCrawlNotice& inNotice)
{
    SendCrawlNotice(inNotice);
}
