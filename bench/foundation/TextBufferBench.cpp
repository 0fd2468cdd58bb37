// Replace-all and case-insensitive search over a 1 MB page, the two text-buffer
// operations every crawled page goes through many times.

#include "CTextBuffer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// About 1 MB of mixed-case markup with a link every few hundred bytes.
const CTextBuffer& OneMegabytePage()
{
    // Built on the first call and shared by all the benchmarks here. It is const, so those that
    // replace text must work on their own copy.
    static const CTextBuffer sPage = []
    {
        const std::string chunk =
            "<div class=\"Entry\"><P>Some text about a Topic, with words in MixED case "
            "and <A HREF=\"http://www.example.com/path/page.html\">a link</a>.</p></div>\r";
        std::string page = "<HTML><HEAD><TITLE>Bench</TITLE></HEAD><BODY>\r";
        // The size is tested before each append, so the page passes 1 MB by less than one chunk,
        // plus the closing tags.
        while (page.size() < 1024 * 1024)
            page += chunk;
        page += "</BODY></HTML>";
        CTextBuffer text;
        text.Append(page.c_str());
        return text;
    }();
    return sPage;
}

// Each chunk holds one match, and 23 characters become 35, so the text grows by 12 bytes a link.
// The copy is made with the clock stopped, because a page already replaced would have no original
// left to time.
void ReplaceAllGrowing(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CTextBuffer page(OneMegabytePage());
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            page.ReplaceAll("http://www.example.com/", "../../local/mirror/www.example.com/"));
    }
    // Throughput is counted over the source page, not the longer result.
    state.SetBytesProcessed(state.iterations() * OneMegabytePage().Length());
}
BENCHMARK(ReplaceAllGrowing);

// The opposite case: 28 characters become 2, so each link takes 26 bytes out of the page.
void ReplaceAllShrinking(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CTextBuffer page(OneMegabytePage());
        state.ResumeTiming();
        benchmark::DoNotOptimize(page.ReplaceAll("http://www.example.com/path/", "p/"));
    }
    state.SetBytesProcessed(state.iterations() * OneMegabytePage().Length());
}
BENCHMARK(ReplaceAllShrinking);

void ReplaceAllNoCase(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CTextBuffer page(OneMegabytePage());
        state.ResumeTiming();
        // The page spells it <A HREF=, so an exact search would find nothing. Each match grows
        // from 8 to 20 characters.
        benchmark::DoNotOptimize(page.ReplaceAllNoCase("<a href=", "<a target=_top href="));
    }
    state.SetBytesProcessed(state.iterations() * OneMegabytePage().Length());
}
BENCHMARK(ReplaceAllNoCase);

// A pattern that is absent: every byte of the page is looked at.
void FindNoCaseWholePage(benchmark::State& state)
{
    // Searching changes nothing, so the shared page is used without a copy.
    const CTextBuffer& page = OneMegabytePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.FindNoCase("</frameset>"));
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(FindNoCaseWholePage);

// Every occurrence in turn, as link extraction walks a page.
void FindNoCaseEveryLink(benchmark::State& state)
{
    const CTextBuffer& page = OneMegabytePage();
    for (auto _ : state)
    {
        SInt64 count = 0;
        // The step of 5 is the length of the pattern. Searching again from the match itself would
        // find the same place forever; a negative result ends the walk.
        for (SInt64 at = page.FindNoCase("href="); at >= 0; at = page.FindNoCase("href=", at + 5))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(FindNoCaseEveryLink);

void FindExactWholePage(benchmark::State& state)
{
    const CTextBuffer& page = OneMegabytePage();
    // The same absent pattern as in FindNoCaseWholePage, so the difference between the two times
    // is the price of ignoring case.
    for (auto _ : state)
        benchmark::DoNotOptimize(page.Find("</frameset>"));
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(FindExactWholePage);
} // namespace
