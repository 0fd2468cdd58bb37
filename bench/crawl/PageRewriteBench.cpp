// Rewriting a typical page (30 KB, 150 links) for offline reading, while the
// crawl's tables (relink targets, remap table, remapped names, hosts seen) hold
// 100 or 10,000 entries: the cost must follow the page, not the tables.

#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CLinkDictionary.h"
#include "CPageProcessor.h"
#include "CSiteIterator.h"
#include "QuietWindow.h"
#include "SamplePages.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr const char* kPageURL = "http://www.example.com/dir/page.html";

// A crawl of www.example.com whose tables hold inEntries each, a few of them
// for links of the page. The settings object opens its log in the home folder,
// so a scratch one is used; the start URL's HEAD goes to a closed local port.
struct Crawl
{
    explicit Crawl(SInt64 inEntries)
    {
        char home[] = "/tmp/quillfin-bench-XXXXXX";
        if (::mkdtemp(home))
        {
            ::setenv("HOME", home, 1);
            ::setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
        }
        mGlobals = std::make_unique<CAppGlobals>();
        gAppGlobals = mGlobals.get();
        mConfiguration = std::make_unique<CConfiguration>();
        mConfiguration->allowSecondaryDomains = true;
        mConfiguration->remapSecondaryDomains = true;
        mCrawl = std::make_unique<CSiteIterator>(
            mWindow,
            CCrawlRequest(ECrawlKind::kQuickerGrabber, *mConfiguration, CURL("http://127.0.0.1:9/")));
        mCrawl->mStartHost = "www.example.com";
        for (SInt64 i = 0; i < inEntries; ++i)
        {
            const std::string n = std::to_string(i);
            // Folder links (the page's navigation names /section0/ to /section29/).
            const std::string folder = "http://www.example.com/section" + n + "/";
            mCrawl->mRelinkTargets.AddIfAbsent(folder, "www.example.com/section" + n + "/Index.html");
            // Suffix-less pages named by their type.
            const std::string noext = "http://www.example.com/dir/notes/part" + n;
            mCrawl->mRemapTable.FindOrInsert(noext).Set(noext + ".html", "");
            // Dynamic names and other hosts.
            mCrawl->mRemappedNames.AddIfAbsent("list.php?page=" + n,
                                               "00000000-0000-0000-0000-" + n + ".html");
            mCrawl->mHostsSeen.AddIfAbsent("cdn" + n + ".example.net");
        }
        mCrawl->mHostsSeen.AddIfAbsent("www.example.org");

        // The page's links, found once: the rewriting is what is measured.
        mPage = bench_pages::TypicalPage();
        CURL page(kPageURL);
        (void)page.mData.ConcatenateBuffer(mPage.data(), SInt64(mPage.size()));
        CLinkDictionary addresses;
        CPageProcessor processor(mConfiguration->delimiterList, page, false, *mCrawl, addresses);
        mPage = std::string(page.mData.GetMemoryBytes());
        mLinkTexts = processor.mLinkTexts;
        mFoundLinks = processor.mFoundLinks;
    }
    std::unique_ptr<CAppGlobals> mGlobals;
    bench_pages::QuietWindow mWindow;
    std::unique_ptr<CConfiguration> mConfiguration;
    std::unique_ptr<CSiteIterator> mCrawl;
    std::string mPage;
    CTextSet mLinkTexts;
    CCrawlRecordList mFoundLinks;
};

void RewritePage(benchmark::State& state)
{
    // One crawl per table size, kept for the run (the settings object is global).
    static std::unique_ptr<Crawl> sCrawl;
    static SInt64 sEntries = -1;
    if (sEntries != state.range(0))
    {
        sCrawl.reset();
        gAppGlobals = nullptr;
        sCrawl = std::make_unique<Crawl>(state.range(0));
        sEntries = state.range(0);
    }
    Crawl& crawl = *sCrawl;
    for (auto _ : state)
    {
        state.PauseTiming();
        CURL page(kPageURL);
        (void)page.mData.ConcatenateBuffer(crawl.mPage.data(), SInt64(crawl.mPage.size()));
        state.ResumeTiming();
        crawl.mCrawl->RelinkPage(page, crawl.mLinkTexts);
        crawl.mCrawl->RemapPage(page, crawl.mFoundLinks);
        crawl.mCrawl->RemapSecondaryHosts(page, crawl.mCrawl->mHostsSeen);
        benchmark::DoNotOptimize(page.mData.GetBufferLength());
    }
    state.counters["links"] = double(crawl.mLinkTexts.Count());
    state.SetBytesProcessed(state.iterations() * SInt64(crawl.mPage.size()));
}
BENCHMARK(RewritePage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
