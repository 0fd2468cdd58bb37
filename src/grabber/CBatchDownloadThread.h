#pragma once
// One download run of the batch window: the entries of the run fetched one
// after the other and each 200 answer saved as one file in the chosen folder
// (BatchFiles.h). The run is a cooperative thread; it tells its listener (the
// window) about each entry with the run token held, so the listener may change
// its panes directly. The fetch itself runs on the fetcher's own thread, which
// reports progress only to the fetch observer.

#include "CThread.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

class CCurlShare;
class CFetchObserver;

struct SBatchRunItem
{
    std::size_t mRow = 0; // the entry's place in the list
    std::string mURL;
};

struct SBatchRunSettings
{
    std::string mFolder; // the download folder's path
    std::string mUser;   // the window's login; a URL's own login replaces it
    std::string mPassword;
    std::string mUserAgent;
    bool mRenameDuplicates = false;
    int mTimeout = 60; // seconds without data before a fetch fails
    CFetchObserver* mObserver = nullptr;
};

// What a run did, for the window's closing status.
struct SBatchRunSummary
{
    int mSaved = 0;
    int mExisting = 0;    // skipped: the name was taken
    int mHTTPErrors = 0;  // an answer other than 200
    int mFetchFailed = 0; // no answer (the reason in mFetchReason)
    int mSaveFailed = 0;  // an answer that could not be written (the reason in mSaveReason)
    std::string mFetchReason;
    std::string mSaveReason;
    bool mStopped = false;
    bool mNoFolder = false;

    // One sentence for the status line: what was saved and what failed, and why.
    std::string Describe() const;
};

class CBatchRunListener
{
public:
    virtual ~CBatchRunListener() = default;
    // The name of the URL at inPosition (from 0) in the run.
    virtual std::string MakeRunFileName(const std::string& inURL, std::size_t inPosition) = 0;
    virtual void EntryStarted(std::size_t inPosition, std::size_t inRow) = 0;
    // inCode: the answer's status, 0 when none came or the entry was skipped.
    virtual void EntryFinished(std::size_t inPosition, std::size_t inRow, long inCode) = 0;
    // The network is not reachable: true to go on.
    virtual bool ContinueWithoutNetwork() { return true; }
    // Called last, on the run's thread; the thread ends after it.
    virtual void RunEnded(const SBatchRunSummary& inSummary) = 0;
};

class CBatchDownloadThread : public CThread
{
public:
    CBatchDownloadThread(std::vector<SBatchRunItem> inItems, SBatchRunSettings inSettings,
                         CBatchRunListener& inListener);

    // Ends the run after the current entry and cancels its fetch. Any thread.
    void RequestStop();
    bool IsStopping() const { return mStop.load(); }

    // The URL as a run fetches it: "http://" put before a text without a scheme
    // of its own (http, https, ftp).
    static std::string WithScheme(const std::string& inURL);

protected:
    void* Run() override;

private:
    // Fetches and saves one entry; returns its status code (0 when none).
    long DownloadEntry(const SBatchRunItem& inItem, std::size_t inPosition, int inFolder,
                       SBatchRunSummary& ioSummary);

    std::vector<SBatchRunItem> mItems;
    SBatchRunSettings mSettings;
    CBatchRunListener& mListener;
    std::atomic<bool> mStop{false};
    CCurlShare* mConnections = nullptr; // while the run goes
};
