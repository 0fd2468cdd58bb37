/*
 * Downloads a list of URLs one after another into a folder and reports to a listener as it goes.
 * Run opens the folder once and, for each entry it reaches, has DownloadEntry settle login and
 * name, fetch the body and save it, while a summary collects the counts. The stop flag is looked
 * at between these steps, so a stop takes effect at the next check. RunEnded is the last call to
 * the listener and comes on every path through Run, including a folder that cannot be opened.
 */
#include "CBatchDownloadThread.h"

#include "AsciiText.h"
#include "BatchFiles.h"
#include "BatchNames.h"
#include "CAppGlobals.h"
#include "CCurlShare.h"
#include "CHTTPFetcher.h"
#include "DateTime.h"
#include "NetworkReachability.h"
#include "ThreadManager.h"

#include <cstring>
#include <optional>

namespace
{
// The host of a URL for the reachability test ("" when it has none).
std::string HostOf(const std::string& inURL)
{
    const std::size_t begin = inURL.find("://");
    if (begin == std::string::npos)
        return {};
    const std::size_t end = inURL.find_first_of("/?#", begin + 3);
    std::string host =
        inURL.substr(begin + 3, end == std::string::npos ? std::string::npos : end - begin - 3);
    const std::size_t at = host.rfind('@');
    return at == std::string::npos ? host : host.substr(at + 1);
}

// Restores the program's redirect switch, which a run turns on, on every way out.
class StAutoRedirect
{
public:
    StAutoRedirect()
    {
        // Both ends test the pointer, so a run without the globals neither changes nor restores
        // anything.
        if (gAppGlobals)
        {
            mSaved = gAppGlobals->mAutoRedirect;
            gAppGlobals->mAutoRedirect = true;
        }
    }
    ~StAutoRedirect()
    {
        if (gAppGlobals)
            gAppGlobals->mAutoRedirect = mSaved;
    }
    StAutoRedirect(const StAutoRedirect&) = delete;
    StAutoRedirect& operator=(const StAutoRedirect&) = delete;

private:
    bool mSaved = false;
};

std::string Plural(int inCount, const char* inOne, const char* inMany)
{
    return std::to_string(inCount) + " " + (inCount == 1 ? inOne : inMany);
}
} // namespace

std::string SBatchRunSummary::Describe() const
{
    // A run without a folder has no counts worth telling, so this replaces the whole text.
    if (mNoFolder)
        return "The download folder could not be opened: nothing was downloaded.";
    std::string text = Plural(mSaved, "file", "files") + " saved";
    if (mExisting > 0)
        text += ", " + std::to_string(mExisting) + " skipped (already there)";
    if (mHTTPErrors > 0)
        text += ", " + std::to_string(mHTTPErrors) + " answered with an error status";
    // Later failures overwrite the reason, so the text in brackets is that of the last one,
    // whatever the count.
    if (mFetchFailed > 0)
        text += ", " + std::to_string(mFetchFailed) + " could not be downloaded (" + mFetchReason + ")";
    if (mSaveFailed > 0)
        text += ", " + Plural(mSaveFailed, "file", "files") + " could not be saved (" + mSaveReason + ")";
    // One file saved, two already there and a stop give "1 file saved, 2 skipped (already there);
    // stopped."
    if (mStopped)
        text += "; stopped";
    return text + ".";
}

// Items and settings are moved in and belong to the thread. The listener is only referred to and
// has to outlive the run.
CBatchDownloadThread::CBatchDownloadThread(std::vector<SBatchRunItem> inItems, SBatchRunSettings inSettings,
                                           CBatchRunListener& inListener)
    : mItems(std::move(inItems)), mSettings(std::move(inSettings)), mListener(inListener)
{
}

void CBatchDownloadThread::RequestStop()
{
    // The flag comes before Stop(), so that code which goes on because of Stop() already finds it
    // set.
    mStop = true;
    Stop();
}

std::string CBatchDownloadThread::WithScheme(const std::string& inURL)
{
    static constexpr const char* kSchemes[] = {"http://", "ftp://", "https://"};
    // Case is ignored for the test and kept in the result. The list may hold URLs without a
    // scheme, as CheckTypedURL returns them, so they get one before they are fetched.
    for (const char* scheme : kSchemes)
        if (BeginsWithNoCase(inURL, scheme))
            return inURL;
    return "http://" + inURL;
}

void* CBatchDownloadThread::Run()
{
    SBatchRunSummary summary;
    {
        // This block ends before RunEnded is called: by then the folder is closed, the connections
        // are gone and the redirect switch is back to its old value.
        StAutoRedirect redirect;
        // One connection to a host for the whole run, as a browser keeps it.
        CCurlShare connections;
        mConnections = &connections;
        const CFileDescriptor folder = batch_files::OpenFolder(mSettings.mFolder);
        if (!folder.IsOpen())
            summary.mNoFolder = true;
        for (std::size_t position = 0; folder.IsOpen() && position < mItems.size(); ++position)
        {
            const SBatchRunItem& item = mItems[position];
            mListener.EntryStarted(position, item.mRow);
            // An empty URL ends the run, not just this entry. The listener has had EntryStarted
            // for it but gets no EntryFinished.
            if (item.mURL.empty())
                break;
            const long code = DownloadEntry(item, position, folder.Get(), summary);
            mListener.EntryFinished(position, item.mRow, code);
            if (mStop)
                break;
            const std::string host = HostOf(WithScheme(item.mURL));
            // Tested only when another entry follows, so the listener is not asked after the last
            // one. It is asked only when the flags are 0, and a refusal counts as a stop in the
            // summary.
            if (position + 1 < mItems.size() && CNetworkReachability(host).GetFlags() == 0 &&
                !mListener.ContinueWithoutNetwork())
                mStop = true;
            if (mStop)
                break;
        }
    }
    // The share lived in the block above; the pointer must not outlast it.
    mConnections = nullptr;
    summary.mStopped = mStop;
    mListener.RunEnded(summary);
    return nullptr;
}

// Returns the HTTP status for the listener, or 0 when there is none to tell: the name was taken,
// the fetch failed or the run was stopped. Except for a stop, one counter of the summary goes up
// for the entry.
long CBatchDownloadThread::DownloadEntry(const SBatchRunItem& inItem, std::size_t inPosition, int inFolder,
                                         SBatchRunSummary& ioSummary)
{
    std::string user = mSettings.mUser;
    std::string password = mSettings.mPassword;
    std::string urlUser;
    std::string urlPassword;
    const std::string url = batch_names::StripCredentials(WithScheme(inItem.mURL), &urlUser, &urlPassword);
    // The URL's login replaces the one from the settings only as a pair. With "user@host" the
    // settings' user and password are both kept, so the two sources are never mixed.
    if (!urlUser.empty() && !urlPassword.empty())
    {
        user = urlUser;
        password = urlPassword;
    }
    // The name is made from the URL without its login, so no password ends up in a file name.
    std::string name = mListener.MakeRunFileName(url, inPosition);
    // Spares the download of a file that would not be written. SaveFile still decides for itself,
    // as the name can be taken while the fetch runs. With renaming on, a taken name is no reason
    // to skip.
    if (!mSettings.mRenameDuplicates && batch_files::NameExists(inFolder, name))
    {
        ++ioSummary.mExisting;
        return 0;
    }
    CHTTPFetcher fetcher(mSettings.mTimeout, false, mSettings.mObserver);
    fetcher.mShare = mConnections;
    if (fetcher.Get(url.c_str(), mSettings.mUserAgent.c_str(), user.c_str(), password.c_str()) != 0)
    {
        ++ioSummary.mFetchFailed;
        ioSummary.mFetchReason = "the fetch could not be started";
        return 0;
    }
    fetcher.WaitUntilFinished();
    // Has to come before the success test, else a fetch ended by a stop could be counted as
    // failed.
    if (mStop)
        return 0;
    if (!fetcher.mSucceeded)
    {
        ++ioSummary.mFetchFailed;
        ioSummary.mFetchReason = fetcher.mErrorText.empty() ? std::string("no answer") : fetcher.mErrorText;
        return 0;
    }
    const long code = fetcher.mResponse.mStatusCode;
    // Only a 200 is saved, so the body of an error page does not land in the folder under the
    // file's name.
    if (code != 200)
    {
        ++ioSummary.mHTTPErrors;
        return code;
    }
    std::optional<std::time_t> modified;
    if (const std::string* lastModified = FindHTTPHeader(fetcher.mResponse.mHeaders, "last-modified"))
    {
        MacTime seconds = 0;
        // A date that cannot be parsed leaves modified unset, and SaveFile then sets no
        // modification time.
        if (ParseHTTPDate(lastModified->c_str(), seconds))
            modified = std::time_t(UnixTimeFromMacTime(seconds));
    }
    const batch_files::SResult saved = batch_files::SaveFile(
        inFolder, name, mSettings.mRenameDuplicates,
        [&](const std::function<bool(const char*, std::size_t)>& inSink)
        {
            bool whole = true;
            const OSErr err = fetcher.mData.ForEachBlock(
                [&](const char* inBytes, SInt64 inCount)
                {
                    // Returning the sink's answer ends the walk at the first block it refuses.
                    whole = inSink(inBytes, std::size_t(inCount));
                    return whole;
                });
            // Either side can fail: err stands for the reading, whole for the sink. Both are
            // needed before the body counts as complete.
            return err == noErr && whole;
        },
        url, modified);
    switch (saved.mOutcome)
    {
    case batch_files::EOutcome::kSaved:
        ++ioSummary.mSaved;
        break;
    case batch_files::EOutcome::kExists:
        ++ioSummary.mExisting;
        break;
    case batch_files::EOutcome::kFailed:
        ++ioSummary.mSaveFailed;
        ioSummary.mSaveReason = std::strerror(saved.mError);
        break;
    }
    // The status is returned whatever became of the file, so a 200 says that it was fetched, not
    // that it was saved; the summary tells the difference.
    return code;
}
