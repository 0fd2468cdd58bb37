// search_timing: one search of a folder as the search window runs it (the window
// built from its description, no display), timed, with the longest time the
// main thread waited for its turn meanwhile (what a window would feel). Run by
// bench/search/run.py beside grep.
//
//     search_timing [--case] [--any] [--substrings] [--runs N] [--list] FOLDER TERM...
//
// Prints each run's seconds on standard output, and a line per run on standard
// error; --list prints the files found after the last run.

#include "CDDTextField.h"
#include "CHierOutlineTable.h"
#include "CItemItem.h"
#include "CNodeItem.h"
#include "CSearchIterator.h"
#include "CSearcher.h"
#include "LRadioGroupView.h"
#include "RegisterClasses.h"
#include "SearchWindows.h"
#include "ThreadManager.h"
#include "WindowResources.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

void ListFiles(const LOutlineItem* inItem)
{
    for (const LOutlineItem* sub : inItem->GetSubItems())
        if (const auto* file = dynamic_cast<const CItemItem*>(sub))
            std::printf("%s\n", file->GetFile().mPath.c_str());
        else if (dynamic_cast<const CNodeItem*>(sub))
            ListFiles(sub);
}
} // namespace

int main(int argc, char** argv)
{
    bool caseSensitive = false;
    bool any = false;
    bool substrings = false;
    bool list = false;
    int runs = 2;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--case") == 0)
            caseSensitive = true;
        else if (std::strcmp(argv[i], "--any") == 0)
            any = true;
        else if (std::strcmp(argv[i], "--substrings") == 0)
            substrings = true;
        else if (std::strcmp(argv[i], "--list") == 0)
            list = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else
            rest.emplace_back(argv[i]);
    }
    if (rest.size() < 2)
    {
        std::fprintf(
            stderr,
            "usage: search_timing [--case] [--any] [--substrings] [--runs N] [--list] FOLDER TERM...\n");
        return 2;
    }
    std::string query;
    for (std::size_t i = 1; i < rest.size(); ++i)
        query += (i > 1 ? " " : "") + rest[i];

    RegisterClasses();
    InstallWindowResources();
    std::unique_ptr<CSearcher> window(OpenSearchWindow(rest[0].c_str()));
    window->FindPaneByIDAs<CDDTextField>(CSearcher::kQueryFieldID)->SetText(query);
    window->FindPaneByIDAs<LRadioGroupView>(CSearcher::kCaseGroupID)
        ->SetCurrentRadioID(caseSensitive ? CSearcher::kCaseSensitiveRadio
                                          : CSearcher::kCaseInsensitiveRadio);
    window->FindPaneByIDAs<LRadioGroupView>(CSearcher::kAllOrAnyGroupID)
        ->SetCurrentRadioID(any ? CSearcher::kAnyTermRadio : CSearcher::kAllTermsRadio);
    window->FindPaneByIDAs<LRadioGroupView>(CSearcher::kWholeWordsGroupID)
        ->SetCurrentRadioID(substrings ? CSearcher::kSubstringsRadio : CSearcher::kWholeWordsRadio);

    for (int run = 1; run <= runs; ++run)
    {
        const Clock::time_point start = Clock::now();
        window->SearchOrStop();
        // The main thread as the event loop runs it: it waits a frame for events
        // without the run token, then takes its turn; how late that turn comes is
        // what a window would feel.
        Clock::duration longestWait{};
        constexpr auto kFrame = std::chrono::milliseconds(16);
        while (window->GetSearchThread())
        {
            const Clock::time_point due = Clock::now() + kFrame;
            SleepWithoutToken(MonotonicClock::now() + kFrame);
            longestWait = std::max(longestWait, Clock::now() - due);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::fprintf(
            stderr,
            "run %d (%s cache): %.3f s, %s files searched, %s matches, longest wait of the window %.1f ms\n",
            run, run == 1 ? "empty" : "warm", seconds,
            window->FindPaneByID(CSearcher::kSearchedCaptionID)->GetDescriptorText().c_str(),
            window->FindPaneByID(CSearcher::kMatchesCaptionID)->GetDescriptorText().c_str(),
            std::chrono::duration<double, std::milli>(longestWait).count());
        std::printf("%.6f\n", seconds);
    }
    if (list)
        ListFiles(window->GetResults()->GetRootRow());
    return 0;
}
