// The URL record's front-ends of the second grabber window's transport: a grab
// thread and its download thread fetch the record while the caller waits.

#include "CURL.h"

#include "CAppGlobals.h"
#include "CCrawlSession.h"
#include "CCrawlWindow.h"
#include "CGrabThread.h"
#include "LThreadEvent.h"

bool CURL::WaitForGrabThread(CGrabThread* inThread, LThreadEvent& inDone)
{
    if (!inThread)
        return false;
    inThread->Resume();
    // Without the run token until the grab thread has gone.
    inDone.Wait();
    if (mSucceeded)
        ParseHeaderText(nullptr);
    return mSucceeded;
}

bool CURL::GetViaURLAccess(CCrawlWindow* inWindow, const char* inUserAgent, const char* inUser,
                           const char* inPassword)
{
    if (!mPostBody.IsEmpty())
    {
        // A POST body goes through the observed fetch, so the crawl's cookies and
        // login rule hold for it too.
        constexpr SInt32 kPostTimeout = 60;
        return GetObserved(inWindow, inUserAgent, inUser, inPassword, kPostTimeout, nullptr);
    }
    mGrabber = inWindow;
    LThreadEvent done;
    auto* thread = new CGrabThread(*this, inUserAgent, inUser, inPassword, false, &done);
    return WaitForGrabThread(thread, done);
}

bool CURL::GetForGrabberWithAgent(CCrawlWindow* inWindow, const char* inUserAgent)
{
    mGrabber = inWindow;
    CCrawlSession* session = inWindow ? inWindow->GetCrawlSession() : nullptr;
    return GetViaURLAccess(inWindow, inUserAgent, session ? session->mSiteUser.c_str() : "",
                           session ? session->mSitePassword.c_str() : "");
}

bool CURL::GetForGrabber(CCrawlWindow* inWindow)
{
    return GetForGrabberWithAgent(inWindow, gAppGlobals ? gAppGlobals->mUserAgent.c_str() : "");
}

bool CURL::HeadViaURLAccess(CCrawlWindow* inWindow)
{
    mGrabber = inWindow;
    LThreadEvent done;
    auto* thread = new CGrabThread(*this, "", "", "", true, &done);
    return WaitForGrabThread(thread, done);
}
