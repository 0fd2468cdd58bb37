// Grabbing one URL for the per-URL pipeline: the tests that keep a URL out of
// the grab, the fetch with its retries, and the response handling (redirects,
// META refreshes, realm logins), then the decision and the preview.

#include "CSiteIterator.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCrawlServices.h"
#include "CCrawlWindow.h"
#include "CrawlOutputText.h"
#include "DateTime.h"
#include "DesktopOpen.h"
#include "FSRef.h"
#include "Preferences.h"
#include "TextConversions.h"
#include "URLResolve.h"

#include <chrono>

#include <string>

namespace
{
// Redirects followed for one grabbed URL.
constexpr SInt32 kMaxRedirects = 3;

SInt32 RetryCount()
{
    const SInt32 retries = gAppGlobals ? gAppGlobals->mMessageRetries : GetMessageRetries();
    // A negative count means no retries, never no attempt at all.
    return retries < 0 ? 0 : retries;
}

SInt32 RetryInterval()
{
    const SInt32 seconds = gAppGlobals ? gAppGlobals->mMessageRetriesInterval : GetMessageRetriesInterval();
    return seconds < 0 ? 0 : seconds;
}

// The target of a META refresh in the page, as written: the text between "URL="
// and the next double quote inside the tag (both found ignoring case).
bool FindRefreshTarget(const CURL& inURL, CURLString& outTarget)
{
    // A body kept in a file is too large to be a page: it is never read whole.
    if (inURL.mData.HasBackingFile())
        return false;
    // Both forms of the tag begin so; most pages hold neither, and are not copied.
    if (!inURL.mData.ContainsNoCase("<META HTTP-EQUIV="))
        return false;
    CTextBuffer page("", 256);
    inURL.mData.CopyToText(page);
    CTextBuffer tag("", 256);
    if (!page.GetBetween("<META HTTP-EQUIV=REFRESH", ">", tag) &&
        !page.GetBetween("<META HTTP-EQUIV=\"REFRESH\"", ">", tag))
        return false;
    CTextBuffer target("", 256);
    if (!tag.GetBetween("URL=", "\"", target) || target.IsEmpty() ||
        std::size_t(target.Length()) > kMaxURLLength)
        return false;
    outTarget.AssignBytes(target.Text(), target.Length());
    return true;
}

// A refresh that leads back to the page itself, however its target is written
// ("page.html", "./page.html" or the whole URL), reloads the page: no redirect.
bool RefreshesItself(const CURL& inURL, const CURLString& inTarget)
{
    if (inTarget.View() == inURL.mURLText.View())
        return true;
    CURLString target(inTarget);
    target.RemoveNonGraphic();
    CURLString resolved;
    return ResolveRelativeURL(inURL.mURLText.c_str(), target.c_str(), resolved) &&
           resolved.View() == inURL.mURLText.View();
}
} // namespace

const char* CSiteIterator::FetchUserAgent() const
{
    // A configuration without an agent of its own sends the program's.
    return mConfiguration->misc.userAgent.IsEmpty() ? mUserAgent.c_str()
                                                    : mConfiguration->misc.userAgent.c_str();
}

bool CSiteIterator::HeadForCrawl(CURL& ioURL)
{
    // Through the crawl's session, which the window lends: the login goes only to
    // the start origin (another host or port never sees it), with the crawl's
    // cookies, over its open connections, and a stop ends the request.
    const CSiteLogin& login = mConfiguration->siteLogin;
    return ioURL.Head(mUserAgent.c_str(), login.siteUsername.c_str(), login.sitePassword.c_str(),
                      mConfiguration->timeout, mWindow);
}

bool CSiteIterator::IsInStartFolder(const CURL& inURL) const
{
    const std::string_view start = mStartURL.mFolderPath.View();
    const std::string_view folder = inURL.mFolderPath.View();
    if (start.empty())
        return true;
    // Whole components: "a/b" holds "a/b" and "a/b/c", never "a/bc".
    return BeginsWithNoCase(folder, start) && (folder.size() == start.size() || folder[start.size()] == '/');
}

bool CSiteIterator::FetchOnce(CURL& ioURL, bool& outNetworkError)
{
    outNetworkError = false;
    FSRef diskFile;
    if (FindURLDiskFile(ioURL, diskFile))
        return ioURL.LoadFromDiskFile(diskFile);
    if (IsClassicGrabber())
        return ioURL.GetForGrabberWithAgent(mWindow, FetchUserAgent());
    bool taken = false;
    const bool fetched = TakeFetchedAhead(ioURL, outNetworkError, taken);
    if (taken)
        return fetched;
    return ioURL.GetForQuickGrabberWithAgent(mWindow, FetchUserAgent(), mConfiguration->timeout,
                                             &outNetworkError);
}

bool CSiteIterator::FetchWithRetries(CURL& ioURL, bool inNumberAttempts)
{
    const bool classic = IsClassicGrabber();
    const SInt32 retries = RetryCount();
    const SInt32 interval = RetryInterval();
    bool fetched = false;
    for (SInt32 attempt = 1; attempt <= retries + 1 && !fetched && !mStopRequested; ++attempt)
    {
        if (attempt > 1)
        {
            std::string text = "The URL could not be grabbed. Will retry in " + std::to_string(interval);
            if (!inNumberAttempts)
                text += " seconds...";
            else if (attempt <= retries)
                text += " seconds. (Attempt " + std::to_string(attempt) + ")";
            else
                text += " seconds. (Last attempt)";
            if (classic)
                mWindow->Log(text.c_str());
            else
                mWindow->SetActivity(text.c_str());
            WaitUntilStopped(interval);
            if (mStopRequested)
                break;
        }
        bool networkError = false;
        fetched = FetchOnce(ioURL, networkError);
        if (!fetched && networkError && !classic && GetPauseGrabberOnNetworkError())
        {
            mWindow->SetActivity("Grabber was paused for a network error. Correct the error and resume.");
            mWindow->PauseForNetworkError();
        }
    }
    return fetched;
}

void CSiteIterator::WaitUntilStopped(SInt32 inSeconds)
{
    // Without the run token; a stop ends the wait at once.
    if (!mStopRequested && inSeconds > 0)
        mStopEvent.Wait(std::chrono::seconds(inSeconds));
}

bool CSiteIterator::GrabURL(CURL& ioURL)
{
    if (mSiteLinks)
        mSiteLinks->emplace_back(ioURL.mURLText.View());
    mJob.mRedirectCount = 0;
    mJob.mRedirectTargetCurrent = false;
    const bool classic = IsClassicGrabber();

    if (!classic)
        mWindow->SetStatus(ioURL.mURLText.c_str());
    if (mRequest.mStayInFolder && !IsInStartFolder(ioURL))
    {
        if (classic)
            ShowStep("Skipping URL outside starting folder");
        else
            mWindow->SetStatus("Skipping URL outside starting folder");
        return false;
    }
    const bool start = ioURL.EqualsIgnoringArguments(mStartURL);
    if (!start && !mConfiguration->grabFilters.Accepts(ioURL))
        return false;
    // A body that passes the grab filter's size bound could not pass the filter:
    // its transfer stops there (the start URL passes whatever the filter says).
    const SInt64 sizeLimit = mConfiguration->grabFilters.DecisiveSizeLimit();
    mSession.mMaxBodyBytes = start || sizeLimit < 0 ? 0 : (sizeLimit > 0 ? sizeLimit : 1);
    if (SInt64(ioURL.mPathComponents.Count()) > mConfiguration->directoryDepth)
        return false;

    // A body too large for memory spills where it will be saved, to be renamed into place.
    PrepareDownload(ioURL);
    ShowStep("Grab content");
    bool fetched = false;
    if (classic && mConfiguration->saveAction == 2)
    {
        mBytesGrabbed += SInt64(ioURL.mHeaderText.Length());
        ++mFilesGrabbed;
        fetched = FetchWithRetries(ioURL, false);
        ++mFilesGrabbed;
        mBytesGrabbed += SInt64(ioURL.mHeaderText.Length()) + ioURL.mData.GetBufferLength();
    }
    else
    {
        // Any other save action fetches as "save to disk" does.
        fetched = FetchWithRetries(ioURL, true);
        mBytesGrabbed += ioURL.mData.GetBufferLength();
        if (classic)
            mBytesGrabbed += SInt64(ioURL.mHeaderText.Length());
        ++mFilesGrabbed;
    }

    HandleResponse(ioURL, fetched);

    const SInt32 status = ioURL.mStatusCode;
    if (fetched && (status == 200 || status == 301 || status == 302))
    {
        SInt32 previewIn = 1;
        if (GetPreview(&previewIn) && BeginsWithNoCase(ioURL.mContentType.View(), "text"))
        {
            // Only web addresses go to the desktop's browser.
            if (previewIn == 2)
            {
                if (BeginsWithNoCase(ioURL.mURLText.View(), "http://") ||
                    BeginsWithNoCase(ioURL.mURLText.View(), "https://"))
                    OpenURLWithDesktop(std::string(ioURL.mURLText.View()));
            }
            else if (previewIn == 1)
                GetCrawlServices().QueuePreviewURL(ioURL.mURLText.c_str());
        }
        return true;
    }
    ReportFetchFailure(ioURL, fetched);
    return false;
}

void CSiteIterator::ReportFetchFailure(const CURL& inURL, bool inFetched)
{
    ++mErrorCount;
    if (mConfiguration->misc.errorLinks)
    {
        mErrorURLs.emplace_back(inURL.mURLText.View());
        mErrorParents.emplace_back(inURL.mParentURL.View());
    }
    // A stop is no failure of the URL's: the crawl says it was stopped.
    if (mStopRequested)
        return;
    std::string reason;
    if (!inFetched)
        reason = inURL.mFetchError.empty() ? std::string("the transfer failed") : inURL.mFetchError;
    else
    {
        // "HTTP/1.1 404 Not Found": the code and its words.
        std::string_view line = inURL.mStatusLine.View();
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.remove_suffix(1);
        const std::size_t space = line.find(' ');
        reason = "the server answered " + (space == std::string_view::npos || line.substr(space + 1).empty()
                                               ? std::to_string(inURL.mStatusCode)
                                               : std::string(line.substr(space + 1)));
    }
    const std::string text = FailureLine("fetch", inURL.mURLText.View(), reason);
    mLastFailure = text;
    mWindow->SetStatus(text.c_str());
    if (IsClassicGrabber())
        mWindow->Log(text.c_str());
}

void CSiteIterator::HandleResponse(CURL& ioURL, bool& ioFetched)
{
    if (mJob.mRedirectCount >= kMaxRedirects)
        return;
    const bool classic = IsClassicGrabber();
    ShowStep("Processing response");
    if (classic)
        LogResponse(ioURL);

    CURLString refresh;
    if (FindRefreshTarget(ioURL, refresh) && !RefreshesItself(ioURL, refresh))
    {
        ioURL.mLocation = refresh;
        ioURL.mStatusCode = 301;
    }

    switch (ioURL.mStatusCode)
    {
    case 300:
    case 301:
    case 302:
        FollowRedirect(ioURL, ioFetched);
        break;
    case 401:
    case 407:
        AnswerUnauthorized(ioURL, ioFetched);
        break;
    default:
        break;
    }
}

void CSiteIterator::FollowRedirect(CURL& ioURL, bool& ioFetched)
{
    const bool classic = IsClassicGrabber();
    CURLString target = ioURL.mLocation;
    if (target.IsEmpty() || target.View() == ioURL.mURLText.View())
        return;
    ++mJob.mRedirectCount;
    const std::string note = "Redirected to: " + std::string(target.View());
    if (classic)
    {
        ShowStep("Redirection");
        mWindow->Log(note.c_str());
    }
    else
        mWindow->SetStatus(note.c_str());

    target.RemoveNonGraphic();
    CURLString resolved;
    if (!ResolveRelativeURL(ioURL.mURLText.c_str(), target.c_str(), resolved))
        return;
    CURL next(resolved.c_str());
    next.mParentURL = ioURL.mURLText;
    const CCrawlRecord record(next);

    if (mConfiguration->checkFileModificationDates && !NeedsUpdate(next))
    {
        mJob.mRedirectTargetCurrent = true;
        ShowStep("File is up to date");
        if (classic)
            mWindow->Log("File is up to date");
        return;
    }
    if (!IsOnSite(next) || mSiteTree.IsGrabbed(next.mPathComponents, record) ||
        !mConfiguration->grabFilters.Accepts(next) || mStopRequested)
        return;

    ioURL.Assign(next);
    ShowStep("Grabbing redirected url...");
    if (classic)
        ioFetched = ioURL.GetForGrabberWithAgent(mWindow, FetchUserAgent());
    else
        ioFetched =
            ioURL.GetForQuickGrabberWithAgent(mWindow, FetchUserAgent(), mConfiguration->timeout, nullptr);
    HandleResponse(ioURL, ioFetched);
}

void CSiteIterator::AnswerUnauthorized(CURL& ioURL, bool& ioFetched)
{
    const bool classic = IsClassicGrabber();
    if (mConfiguration->misc.errorLinks)
        mUnauthorizedURLs.AddIfAbsent(ioURL.mURLText.View());
    ++mUnauthorizedCount;
    ShowStep("Unauthorized URL");
    const std::string note = "Unauthorized: " + std::string(ioURL.mURLText.View()) +
                             "\rRealm: " + std::string(ioURL.mRealm.View());
    if (classic)
        mWindow->Log(note.c_str());
    else
        mWindow->SetStatus(note.c_str());

    CFixedString256 user;
    CFixedString256 password;
    if (!mConfiguration->siteLogin.FindRealm(ioURL.mRealm.c_str(), user, password))
        return;
    // The realm's password goes only to the start origin: both fetches go through
    // the window, which lends the crawl's session and its origin rule.
    if (classic)
    {
        ShowStep("Grab with authorization");
        ioFetched = ioURL.GetViaURLAccess(mWindow, FetchUserAgent(), user.c_str(), password.c_str());
    }
    else
    {
        mWindow->SetActivity("Grab unauthorized");
        ioFetched = ioURL.GetObserved(mWindow, FetchUserAgent(), user.c_str(), password.c_str(),
                                      mConfiguration->timeout, nullptr);
    }
}
