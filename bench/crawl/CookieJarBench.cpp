// The crawl's cookie jar: storing a cookie and choosing a request's cookies
// with 100 to 3,000 cookies in the jar (over domains of 50) cost the same.
#include "CCookie.h"
#include "CCookieJar.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Index 123 gives the cookie c23=value123 for host h2.test: fifty names to a host, then the next
// host. Indices below the jar's size therefore never share both host and name.
CCookie Cookie(int inIndex)
{
    CCookie cookie;
    const std::string value = "c" + std::to_string(inIndex % 50) + "=value" + std::to_string(inIndex);
    const std::string host = "h" + std::to_string(inIndex / 50) + ".test";
    cookie.ParseAttributes(host.c_str(), "/", false, CTextBuffer(value.c_str()));
    return cookie;
}

CCookieJar FilledJar(int inCount)
{
    CCookieJar jar;
    for (int i = 0; i < inCount; ++i)
        jar.Merge(Cookie(i));
    return jar;
}
} // namespace

static void BM_StoreCookie(benchmark::State& ioState)
{
    // The jar is filled before timing starts. Indices wrap at its size, so each timed store brings
    // a host, path and name that were merged before. Making the cookie is timed too.
    CCookieJar jar = FilledJar(int(ioState.range(0)));
    int next = 0;
    for (auto _ : ioState)
        jar.Merge(Cookie(next++ % int(ioState.range(0))));
}
BENCHMARK(BM_StoreCookie)->Arg(100)->Arg(1000)->Arg(3000);

static void BM_ChooseCookies(benchmark::State& ioState)
{
    const CCookieJar jar = FilledJar(int(ioState.range(0)));
    CTextBuffer header("", 256);
    for (auto _ : ioState)
    {
        // Host h1.test owns indices 50 to 99, so even the smallest jar, of 100, holds its cookies.
        jar.BuildCookieHeader("www.h1.test", "/a/b", false, header);
        benchmark::DoNotOptimize(header.Length());
    }
}
BENCHMARK(BM_ChooseCookies)->Arg(100)->Arg(1000)->Arg(3000);

static void BM_CopyForAFetch(benchmark::State& ioState)
{
    const CCookieJar jar = FilledJar(int(ioState.range(0)));
    for (auto _ : ioState)
    {
        // The copy dies inside the loop, so its destruction is timed as well.
        CCookieJar copy = jar;
        benchmark::DoNotOptimize(copy.Count());
    }
}
BENCHMARK(BM_CopyForAFetch)->Arg(100)->Arg(3000);
