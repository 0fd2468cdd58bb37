// The page processor over a typical page (30 KB, 150 links) and a 2 MB page:
// what the crawl spends on every page it examines for links. The crawl must keep
// up with a local mirror of about 1,000 pages a second.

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
// A crawl over the desktop's extension map. The settings object opens its log
// in the home folder, so a scratch one is used. The start URL's HEAD goes to a
// closed local port and fails at once.
struct Crawl
{
    Crawl()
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
        mCrawl = std::make_unique<CSiteIterator>(
            mWindow,
            CCrawlRequest(ECrawlKind::kQuickerGrabber, *mConfiguration, CURL("http://127.0.0.1:9/")));
    }
    std::unique_ptr<CAppGlobals> mGlobals;
    bench_pages::QuietWindow mWindow;
    std::unique_ptr<CConfiguration> mConfiguration;
    std::unique_ptr<CSiteIterator> mCrawl;
};

Crawl& TheCrawl()
{
    static Crawl* sCrawl = new Crawl;
    return *sCrawl;
}

const std::string& Page(int inWhich)
{
    static const std::string sTypical = bench_pages::TypicalPage();
    static const std::string sLarge = bench_pages::LargePage();
    return inWhich == 0 ? sTypical : sLarge;
}

void ProcessPage(benchmark::State& state)
{
    Crawl& crawl = TheCrawl();
    const std::string& bytes = Page(int(state.range(0)));
    CLinkDictionary addresses;
    SInt64 links = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CURL page("http://www.example.com/dir/page.html");
        (void)page.mData.ConcatenateBuffer(bytes.data(), SInt64(bytes.size()));
        state.ResumeTiming();
        CPageProcessor processor(crawl.mConfiguration->delimiterList, page, false, *crawl.mCrawl, addresses);
        links = processor.mFoundLinks.Count();
    }
    state.counters["links"] = double(links);
    state.SetBytesProcessed(state.iterations() * SInt64(bytes.size()));
}
BENCHMARK(ProcessPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same with a base element in the head: every relative link is rewritten first.
void ProcessPageWithBase(benchmark::State& state)
{
    Crawl& crawl = TheCrawl();
    std::string bytes = Page(int(state.range(0)));
    const std::size_t head = bytes.find("<head>");
    bytes.insert(head + 6, "<base href=\"http://www.example.com/base/\">");
    CLinkDictionary addresses;
    for (auto _ : state)
    {
        state.PauseTiming();
        CURL page("http://www.example.com/dir/page.html");
        (void)page.mData.ConcatenateBuffer(bytes.data(), SInt64(bytes.size()));
        state.ResumeTiming();
        CPageProcessor processor(crawl.mConfiguration->delimiterList, page, false, *crawl.mCrawl, addresses);
        benchmark::DoNotOptimize(processor.mFoundLinks.Count());
    }
    state.SetBytesProcessed(state.iterations() * SInt64(bytes.size()));
}
BENCHMARK(ProcessPageWithBase)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
