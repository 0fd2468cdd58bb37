// Inserts and lookups in the crawl's tables (the level queue, the remap table and
// the site tree) holding 1,000, 10,000 and 100,000 URLs. A crawl meets every URL
// through these tables, so each operation must cost the same however many URLs
// the crawl has met: compare the per-item times across the three sizes.

#include "CCrawlRecordSet.h"
#include "CRemapTable.h"
#include "CSiteTreeNode.h"

#include <benchmark/benchmark.h>

#include <cstddef> // size_t
#include <string>
#include <vector>

namespace
{
// URLs as a real site has them: a few dozen folders, long shared prefixes.
struct SiteURL
{
    CCrawlRecord mRecord;
    std::vector<std::string> mFolders;
};

const std::vector<SiteURL>& SiteURLs(std::size_t inCount)
{
    static std::vector<SiteURL> sURLs;
    while (sURLs.size() < inCount)
    {
        const std::size_t i = sURLs.size();
        SiteURL url;
        url.mFolders = {"section" + std::to_string(i % 37), "topic" + std::to_string(i % 211)};
        url.mRecord.mURL = "http://www.example.com/" + url.mFolders[0] + "/" + url.mFolders[1] + "/page" +
                           std::to_string(1000000 + i) + ".html";
        url.mRecord.mParentURL = "http://www.example.com/" + url.mFolders[0] + "/index.html";
        url.mRecord.mLinkText = "page" + std::to_string(1000000 + i) + ".html";
        sURLs.push_back(std::move(url));
    }
    return sURLs;
}

// Lookups ask for URLs scattered over the whole table, as links found on pages
// do. The asked URLs are copies, as a URL just read from a page is, so the time
// is the table's alone and not that of fetching the question from memory.
constexpr std::size_t kProbes = 1024;

std::vector<SiteURL> Probes(std::size_t inCount)
{
    const auto& urls = SiteURLs(inCount);
    std::vector<SiteURL> probes;
    for (std::size_t i = 0; i < kProbes; ++i)
        probes.push_back(urls[(i * 7919) % inCount]);
    return probes;
}

void RecordSetInsert(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto& urls = SiteURLs(count);
    CCrawlRecordSet set;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            set.AddIfAbsent(urls[i].mRecord);
        state.PauseTiming();
        set.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SInt64(count));
}

void RecordSetFind(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto& urls = SiteURLs(count);
    CCrawlRecordSet set;
    for (std::size_t i = 0; i < count; ++i)
        set.AddIfAbsent(urls[i].mRecord);
    const std::string absent = "http://www.example.com/section1/topic1/not-queued.html";
    const auto probes = Probes(count);
    std::size_t step = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(set.Find(probes[step++ % kProbes].mRecord.mURL));
        benchmark::DoNotOptimize(set.Find(absent));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void RemapTableInsert(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto& urls = SiteURLs(count);
    CRemapTable table;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            table.FindOrInsert(urls[i].mRecord.mURL)
                .Set(urls[i].mRecord.mLocalURL, urls[i].mRecord.mParentURL);
        state.PauseTiming();
        table.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SInt64(count));
}

void RemapTableFind(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto& urls = SiteURLs(count);
    CRemapTable table;
    for (std::size_t i = 0; i < count; ++i)
        table.FindOrInsert(urls[i].mRecord.mURL).Set(urls[i].mRecord.mLocalURL, urls[i].mRecord.mParentURL);
    const std::string absent = "http://www.example.com/section1/topic1/not-remapped";
    const auto probes = Probes(count);
    std::size_t step = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(table.Find(probes[step++ % kProbes].mRecord.mURL));
        benchmark::DoNotOptimize(table.Find(absent));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void SiteTreeAddGrabbed(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto& urls = SiteURLs(count);
    CSiteTreeNode root;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            root.AddGrabbed(urls[i].mFolders, urls[i].mRecord);
        state.PauseTiming();
        root.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SInt64(count));
}

void SiteTreeIsGrabbed(benchmark::State& state)
{
    const auto count = std::size_t(state.range(0));
    const auto& urls = SiteURLs(count);
    CSiteTreeNode root;
    for (std::size_t i = 0; i < count; ++i)
        root.AddGrabbed(urls[i].mFolders, urls[i].mRecord);
    const auto probes = Probes(count);
    std::size_t step = 0;
    for (auto _ : state)
    {
        const SiteURL& url = probes[step++ % kProbes];
        benchmark::DoNotOptimize(root.IsGrabbed(url.mFolders, url.mRecord));
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(RecordSetInsert)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(RecordSetFind)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(RemapTableInsert)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(RemapTableFind)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(SiteTreeAddGrabbed)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(SiteTreeIsGrabbed)->Arg(1000)->Arg(10000)->Arg(100000);
