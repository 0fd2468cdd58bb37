#pragma once
// A crawl window for tests: its choices are plain fields a test sets, which
// Request puts into a crawl's request as a window's controls do, and every call
// the crawl makes into it is kept, in order, as one line ("SetStatus: text").
// Like the windows, it is the crawl's fetch observer and lends the fetches the
// session of the crawl that set itself in it.

#include "CCrawlRequest.h"
#include "CCrawlWindow.h"
#include "FSRef.h"

#include <string>
#include <vector>

namespace testing_support
{
class RecordingCrawlWindow : public CCrawlWindow
{
public:
    // ---- the window's choices (mClassic: a window of the second class)
    bool mDownloadOnePage = false;
    bool mMediaGrabber = false;
    SInt32 mMediaKind = kMediaImages;
    SInt32 mMediaLevels = 1;
    bool mFlatten = false;
    bool mStayInFolder = false;
    bool mAbortedByUser = false;
    bool mHasLogView = false;
    bool mClassic = false;

    // ---- what the crawl did
    std::vector<std::string> mCalls;
    bool mFileSaved = false;

    // The calls whose line begins with inPrefix ("SetStatus: ").
    std::vector<std::string> CallsStartingWith(const std::string& inPrefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : mCalls)
            if (call.rfind(inPrefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    // A crawl of the start URL with a copy of the configuration, as the choices ask.
    CCrawlRequest Request(const CConfiguration& inConfiguration, const CURL& inStartURL) const
    {
        CCrawlRequest request(mClassic ? ECrawlKind::kGrabber : ECrawlKind::kQuickerGrabber, inConfiguration,
                              inStartURL);
        request.mMode = mMediaGrabber      ? ECrawlMode::kMedia
                        : mDownloadOnePage ? ECrawlMode::kOnePage
                                           : ECrawlMode::kSite;
        request.mMediaKind = mMediaKind;
        request.mMediaLevels = mMediaLevels;
        request.mFlatten = mFlatten;
        request.mStayInFolder = mStayInFolder;
        return request;
    }

    bool WasAbortedByUser() const override { return mAbortedByUser; }
    bool WantsServerResponse() const override { return mHasLogView; }

    void SetStatus(const char* inText) override { Record("SetStatus: ", inText); }
    void SetActivity(const char* inText) override { Record("SetActivity: ", inText); }
    void SetLevelCaption(const char* inText) override { Record("SetLevelCaption: ", inText); }
    void HideByteCaption() override { Record("HideByteCaption"); }
    void HideActivityCaptions() override { Record("HideActivityCaptions"); }
    void ShowLevelProgress() override { Record("ShowLevelProgress"); }
    void HideLevelProgress() override { Record("HideLevelProgress"); }
    void SetProgressRange(SInt64 inMinimum, SInt64 inMaximum) override
    {
        Record("SetProgressRange: ", std::to_string(inMinimum) + " " + std::to_string(inMaximum));
    }
    void SetLevelProgress(SInt32 inLevel, SInt64 inValue) override
    {
        Record("SetLevelProgress: ", std::to_string(inLevel) + " " + std::to_string(inValue));
    }
    void UpdateProgressImage(SInt32 inLevel, SInt64 inIndex, SInt64 inCount) override
    {
        Record("UpdateProgressImage: ",
               std::to_string(inLevel) + " " + std::to_string(inIndex) + " " + std::to_string(inCount));
    }
    void StartBusyIndicator() override { Record("StartBusyIndicator"); }
    void StopBusyIndicator() override { Record("StopBusyIndicator"); }
    void ShowMediaPreview(const FSRef& inFile) override { Record("ShowMediaPreview: ", inFile.mPath); }
    void StartPageSaved(const FSRef& inFile, const char* inStartHost, bool inSiteMapAvailable) override
    {
        mFileSaved = true;
        Record("StartPageSaved: ",
               inFile.mPath + " " + inStartHost + (inSiteMapAvailable ? " site map" : " no site map"));
    }
    bool HasSavedFile() const override { return mFileSaved; }
    void ShowCrawlEnded() override { Record("ShowCrawlEnded"); }
    void Stop(bool inError) override
    {
        mAbortedByUser = true;
        Record("Stop: ", inError ? "error" : "no error");
    }
    void PauseForNetworkError() override { Record("PauseForNetworkError"); }
    void SetCrawl(CSiteIterator* inCrawl) override
    {
        CCrawlWindow::SetCrawl(inCrawl);
        Record(inCrawl ? "SetCrawl: set" : "SetCrawl: cleared");
    }
    void Log(const char* inText) override { Record("Log: ", inText); }
    void SendNotice(const char* inText) override { Record("SendNotice: ", inText); }
    void SetCaption(OSType inPane, const char* inText) override
    {
        Record("SetCaption: ", PaneCode(inPane) + " " + inText);
    }
    void SetPaneEnabled(OSType inPane, bool inEnabled) override
    {
        Record("SetPaneEnabled: ", PaneCode(inPane) + (inEnabled ? " on" : " off"));
    }
    void SetPaneVisible(OSType inPane, bool inVisible) override
    {
        Record("SetPaneVisible: ", PaneCode(inPane) + (inVisible ? " shown" : " hidden"));
    }
    void SetCrawlState(SInt32 inState) override { Record("SetCrawlState: ", std::to_string(inState)); }
    // The progress bars run from 0 to mBarMaximum.
    SInt64 mBarMaximum = 0;
    void SetBarValue(OSType inPane, SInt64 inValue) override
    {
        Record("SetBarValue: ", PaneCode(inPane) + " " + std::to_string(inValue));
    }
    void GetBarRange(OSType, SInt64& outMinimum, SInt64& outMaximum) const override
    {
        outMinimum = 0;
        outMaximum = mBarMaximum;
    }

private:
    static std::string PaneCode(OSType inPane)
    {
        return {char(inPane >> 24), char(inPane >> 16), char(inPane >> 8), char(inPane)};
    }
    void Record(const char* inCall, const std::string& inDetail = {}) { mCalls.push_back(inCall + inDetail); }
};
} // namespace testing_support
