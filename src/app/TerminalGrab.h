#pragma once
// TerminalGrab: the crawl's window on a terminal, for `quillfin --grab` (whose
// command line fills the crawl's request as the quick grabber window's controls
// would). It shows what the crawl reports as lines: the status on standard output, the activity and
// the level progress on standard error, where a terminal also gets one progress
// line (level, URLs of the level, bytes) that is redrawn in place.
//
// A network error does not pause the crawl (nobody could resume it): the crawl
// goes on with its retries. Every URL that could not be fetched or saved has a
// status line of its own saying why.

#include "CCrawlWindow.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

class CSiteIteratorThread;

class TerminalGrab : public CCrawlWindow
{
public:
    // inProgressLine: draw the redrawn progress line (standard error is a terminal).
    explicit TerminalGrab(bool inProgressLine, std::FILE* inOut = stdout, std::FILE* inErr = stderr);

    // The thread whose crawl this window shows (its stop goes there).
    void SetCrawlThread(CSiteIteratorThread* inThread) { mThread = inThread; }
    bool StoppedOnError() const { return mStoppedOnError; }
    // What the crawl reported when it ended (ShowCrawlEnded): the URLs that could
    // not be fetched or saved, the files saved, and the line of the start URL's
    // failure (empty when it was fetched and saved).
    SInt64 FailedURLs() const { return mFailedURLs; }
    SInt64 FilesSaved() const { return mFilesSaved; }
    const std::string& StartFailure() const { return mStartFailure; }

    bool WasAbortedByUser() const override { return mAbortedByUser; }

    void SetStatus(const char* inText) override;
    void SetActivity(const char* inText) override;
    void SetLevelCaption(const char* inText) override;
    void HideByteCaption() override {}
    void HideActivityCaptions() override {}
    void ShowLevelProgress() override {}
    void HideLevelProgress() override;
    void SetProgressRange(SInt64 inMinimum, SInt64 inMaximum) override;
    void SetLevelProgress(SInt32 inLevel, SInt64 inValue) override;
    void UpdateProgressImage(SInt32, SInt64, SInt64) override {}
    void StartBusyIndicator() override {}
    void StopBusyIndicator() override {}
    void ShowMediaPreview(const FSRef&) override {}
    void StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable) override;
    bool HasSavedFile() const override { return mFileSaved; }
    void ShowCrawlEnded() override;
    // Ctrl-C: the crawl stops before its next URL, its fetch in flight cancelled;
    // the outputs are still written.
    void Stop(bool inError) override;
    void PauseForNetworkError() override {}

    // ---- the fetch's POSIX thread: the bytes of the crawl so far
    void PostBytesRead(SInt64 inCount) override;

    // The saved start page's file; empty before the first save.
    const std::string& StartPageFile() const { return mStartPageFile; }

    // Writes out the step lines held back (see Line).
    void Flush();
    ~TerminalGrab() override { Flush(); }

private:
    // Writes one line. Off a terminal the many short step lines are held back
    // (inHoldBack) and written a few kilobytes at a time, always before the next
    // other line, so the order of the lines stays as it was.
    void Line(std::FILE* inStream, const std::string& inText, bool inHoldBack = false);
    void WriteHeldBack();
    void DrawProgress();

    bool mProgressLine;
    std::FILE* mOut;
    std::FILE* mErr;
    CSiteIteratorThread* mThread = nullptr;
    bool mAbortedByUser = false;
    bool mStoppedOnError = false;
    bool mFileSaved = false;
    std::string mStartPageFile;
    SInt64 mFailedURLs = 0;
    SInt64 mFilesSaved = 0;
    std::string mStartFailure;
    SInt32 mLevel = 0;
    SInt64 mLevelValue = 0;
    SInt64 mLevelMaximum = 0;
    std::atomic<SInt64> mBytes{0};
    bool mProgressShown = false;
    std::string mHeldBack; // step lines not yet written to mErr
    std::mutex mOutputMutex;
};
