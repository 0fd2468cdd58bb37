#include "CQuillfinApp.h"

#include "CAppGlobals.h"
#include "CCleanupAttachment.h"
#include "CQuickerGrabber.h"
#include "CQuickerGrabberList.h"
#include "CThread.h"
#include "CYieldAttachment.h"
#include "CrawlNotices.h"
#include "EventLoopTimers.h"
#include "HelpTagDelay.h"
#include "RegisterClasses.h"
#include "StartUpSettings.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include <cstdio>
#include <cstring>
#include <string>

CQuillfinApp* gQuillfinApp = nullptr;

struct CQuillfinApp::CrawlTimer
{
    EventLoopTimerRef mTimer = nullptr;
    std::function<void()> mAction;
};

CQuillfinApp::CQuillfinApp()
{
    RegisterClasses();
    InstallWindowResources();
    ::pthread_mutex_init(&mPreviewMutex, nullptr);
    gQuillfinApp = this;
    mPreviousServices = SetCrawlServices(this);
}

CQuillfinApp::~CQuillfinApp()
{
    // The attachments and the crawl's services point back at this object: they go first.
    RemoveAllAttachments();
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
    // The settings object comes before any window, thread or attachment.
    if (!gAppGlobals)
        gAppGlobals = new CAppGlobals;
    AddAttachment(new CYieldAttachment(-1, this));
    // After the idle pump: objects whose windows closed go at the start of the next pass.
    AddAttachment(new CCleanupAttachment);
    SetSleepTime(1);
    ApplyTagDelayPreference();
    FillStartUpSettings();
}

Boolean CQuillfinApp::AttemptQuitSelf()
{
    const SInt64 ms = mThreadQuitTimeout.count();
    const std::string timeout =
        ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " milliseconds";
    for (const std::string& name : CThread::StopAll(mThreadQuitTimeout))
    {
        const std::string line =
            "Quitting although the thread " + name + " did not end within " + timeout + ".";
        if (gAppGlobals)
            gAppGlobals->WriteLogLine(line.c_str());
        std::fprintf(stderr, "%s\n", line.c_str());
    }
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
