// Link finding over a typical page (30 KB, 150 links) and a 2 MB page: the
// batch window's extraction, the relinking of a whole page, the plain-text scan,
// and the values of the 15 built-in delimiter pairs found in one scan beside a
// compacting cut of a copy for each pair.

#include "CAppGlobals.h"
#include "CDelimiterList.h"
#include "CLinkDictionary.h"
#include "CTextBuffer.h"
#include "LinkExtraction.h"
#include "LinkScanning.h"
#include "SamplePages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
// The extension map as a desktop fills it (the MIME database's extensions). The
// settings object opens its log in the home folder: a scratch one is used.
void InstallSettings()
{
    // The static's initializer runs on the first call only. Each benchmark that needs the settings
    // can call this, in whatever order or filter they are run, and later calls find the object in
    // place.
    static CAppGlobals* sGlobals = []
    {
        // This must be a writable array, since mkdtemp replaces the six X characters in place.
        char home[] = "/tmp/quillfin-bench-XXXXXX";
        // The environment has to be changed before the settings object is constructed below. The
        // XDG variables are set along with HOME because values inherited from the user's session
        // would otherwise still point at the real folders. If no folder can be made, the
        // environment stays as it was.
        if (::mkdtemp(home))
        {
            ::setenv("HOME", home, 1);
            ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        }
        // The object is never deleted, so the global pointer stays valid until the process ends.
        auto* globals = new CAppGlobals;
        gAppGlobals = globals;
        return globals;
    }();
    benchmark::DoNotOptimize(sGlobals);
}

// Both pages are built on the first call, whichever is asked for, so callers fetch their page
// before the timed loop. 0 gives the typical page and any other number the large one, matching the
// Arg values of the benchmarks.
const CTextBuffer& Page(int inWhich)
{
    static const CTextBuffer sTypical(bench_pages::TypicalPage().c_str());
    static const CTextBuffer sLarge(bench_pages::LargePage().c_str());
    return inWhich == 0 ? sTypical : sLarge;
}

void ExtractAll(benchmark::State& state)
{
    InstallSettings();
    const CTextBuffer& page = Page(int(state.range(0)));
    std::int64_t links = 0;
    for (auto _ : state)
    {
        // A new dictionary for each pass keeps links of an earlier pass from turning inserts into
        // duplicates. Its construction and destruction are part of the time.
        CLinkDictionary dictionary;
        ExtractAllLinks(page, "http://www.example.com/dir/page.html", dictionary);
        links = dictionary.Count();
    }
    // The count is overwritten on each pass, so this reports the links of one pass and not a sum
    // over the iterations.
    state.counters["links"] = double(links);
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(ExtractAll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FindPlainText(benchmark::State& state)
{
    InstallSettings();
    const CTextBuffer& page = Page(int(state.range(0)));
    for (auto _ : state)
    {
        // The list starts empty on each pass, so its growth is measured along with the scan.
        CLinkList tokens;
        FindPlainTextURLs(page, tokens, nullptr);
        benchmark::DoNotOptimize(tokens.data());
    }
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(FindPlainText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void RelinkAll(benchmark::State& state)
{
    InstallSettings();
    const CTextBuffer& page = Page(int(state.range(0)));
    for (auto _ : state)
    {
        // Relinking edits the text in place, so each pass needs an untouched page. The copy is
        // made with the clock stopped, which leaves only the relinking in the time.
        state.PauseTiming();
        CTextBuffer text(page);
        state.ResumeTiming();
        RelinkAllLinks(text, "http://www.example.com/dir/page.html");
        benchmark::DoNotOptimize(text.Length());
    }
    // The rate is counted over the original page, whatever length the relinked text ends up with.
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(RelinkAll)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
void ExtractDelimited(benchmark::State& state)
{
    InstallSettings();
    const CTextBuffer& page = Page(int(state.range(0)));
    for (auto _ : state)
    {
        // The page, its address and the empty dictionary are the same as in ExtractAll, so the two
        // times can be set side by side.
        CLinkDictionary dictionary;
        ExtractDelimitedLinks(page, "http://www.example.com/dir/page.html", dictionary);
        benchmark::DoNotOptimize(dictionary.Count());
    }
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(ExtractDelimited)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The list is filled once and then shared read-only, so both benchmarks below work with the same
// pairs and in the same order. The first call comes from inside a timed loop and includes the
// filling.
const CDelimiterList& BuiltInPairs()
{
    static const CDelimiterList sPairs = []
    {
        CDelimiterList pairs;
        pairs.MakeDefault();
        return pairs;
    }();
    return sPairs;
}

// The page is only read here, through a view, so no copy is needed between passes.
void DelimitedValuesOneScan(benchmark::State& state)
{
    const CTextBuffer& page = Page(int(state.range(0)));
    std::int64_t values = 0;
    for (auto _ : state)
    {
        // The callback captures this counter by reference and adds one for each value. Without the
        // reset the reported figure would grow with the number of iterations.
        values = 0;
        link_scan::CutDelimitedValues(page.View(), BuiltInPairs(),
                                      [&](std::string_view inValue, const link_scan::CFollowingText&, int)
                                      {
                                          benchmark::DoNotOptimize(inValue.data());
                                          ++values;
                                          return true;
                                      });
    }
    state.counters["values"] = double(values);
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(DelimitedValuesOneScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The copy is part of it: that way cuts the page it reads.
void DelimitedValuesPairByPair(benchmark::State& state)
{
    const CTextBuffer& page = Page(int(state.range(0)));
    std::int64_t values = 0;
    for (auto _ : state)
    {
        values = 0;
        // A pass leaves its copy cut, so the next one has to start from the full page again.
        // Unlike in RelinkAll, the clock keeps running during the copy.
        CTextBuffer copy(page);
        link_scan::CutDelimitedValuesPairByPair(copy, BuiltInPairs(),
                                                [&](std::string_view inValue, std::string_view, int)
                                                {
                                                    benchmark::DoNotOptimize(inValue.data());
                                                    ++values;
                                                    return true;
                                                });
    }
    // Reported under the same name as in the one-scan benchmark, so the two ways can be checked
    // for finding equally many values.
    state.counters["values"] = double(values);
    state.SetBytesProcessed(state.iterations() * page.Length());
}
BENCHMARK(DelimitedValuesPairByPair)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
