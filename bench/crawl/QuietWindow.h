/*
 * Lets a crawl run without a user interface, by implementing the crawl window's calls with empty
 * bodies. The two questions it can be asked are both answered with false, and it holds no state,
 * so nothing a crawl reports can change a later answer.
 */
#pragma once
// A crawl window for the benchmarks: it shows nothing.

#include "CCrawlWindow.h"
#include "FSRef.h"

namespace bench_pages
{
class QuietWindow : public CCrawlWindow
{
public:
    // A constant false means that no crawl is ever told of a user's abort through this window.
    bool WasAbortedByUser() const override { return false; }
    void SetStatus(const char*) override {}
    void SetActivity(const char*) override {}
    void SetLevelCaption(const char*) override {}
    void HideByteCaption() override {}
    void HideActivityCaptions() override {}
    void ShowLevelProgress() override {}
    void HideLevelProgress() override {}
    void SetProgressRange(SInt64, SInt64) override {}
    void SetLevelProgress(SInt32, SInt64) override {}
    void UpdateProgressImage(SInt32, SInt64, SInt64) override {}
    void StartBusyIndicator() override {}
    void StopBusyIndicator() override {}
    void ShowMediaPreview(const FSRef&) override {}
    void StartPageSaved(const FSRef&, const char*, bool) override {}
    bool HasSavedFile() const override { return false; }
    void ShowCrawlEnded() override {}
    void Stop(bool) override {}
    void PauseForNetworkError() override {}
};
} // namespace bench_pages
