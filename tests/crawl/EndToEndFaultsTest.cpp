// Whole crawls of a site whose good pages sit among faults: a connection dropped
// mid-body, a body that stops coming, a server that never answers, server and
// client errors, an empty page, a body far larger than memory should hold, and a
// redirect loop. The crawl must count each, retry the network failures, leave
// nothing half-written behind and still save the rest of the site with working
// links.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CLDynamicBuffer.h"
#include "Folders.h"

#include "AddressSanitizer.h"
#include "EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using testing_support::SitePage;

#ifdef QUILLFIN_TEST_ASAN
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#endif

namespace
{
// Well past what a body may hold in memory before it goes to a file: the spill
// size, twice over while the buffer moves to a larger block, and some room.
constexpr std::int64_t kBigSize = std::int64_t(200) * 1024 * 1024;
constexpr long kMemoryBoundKiB = long((2 * CLDynamicBuffer::kDefaultSpillSize + 16 * 1024 * 1024) / 1024);

#ifdef QUILLFIN_TEST_ASAN
// Under AddressSanitizer freed blocks stay resident in its quarantine, so the
// peak of the large blocks (1 MiB and more) live on the heap is counted through
// its allocation hooks; the blocks are noted in a fixed table, since a hook may
// not allocate.
constexpr std::size_t kLargeBlock = 1024 * 1024;
struct LargeBlock
{
    const volatile void* mBlock;
    std::size_t mSize;
};
std::atomic_flag gBlocksLock = ATOMIC_FLAG_INIT;
LargeBlock gBlocks[1024];
long long gLiveBytes = 0;
long long gPeakBytes = 0;

struct BlocksLock
{
    BlocksLock()
    {
        while (gBlocksLock.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~BlocksLock() { gBlocksLock.clear(std::memory_order_release); }
};

void OnAllocate(const volatile void* inBlock, std::size_t inSize)
{
    if (inSize < kLargeBlock)
        return;
    BlocksLock hold;
    for (LargeBlock& block : gBlocks)
        if (!block.mBlock)
        {
            block = {inBlock, inSize};
            gLiveBytes += (long long)inSize;
            gPeakBytes = std::max(gPeakBytes, gLiveBytes);
            return;
        }
}

void OnFree(const volatile void* inBlock)
{
    BlocksLock hold;
    for (LargeBlock& block : gBlocks)
        if (block.mBlock == inBlock)
        {
            gLiveBytes -= (long long)block.mSize;
            block = {nullptr, 0};
            return;
        }
}

void ResetLargeBlockPeak()
{
    BlocksLock hold;
    gPeakBytes = gLiveBytes;
}
#endif

class EndToEndFaultsTest : public testing_support::EndToEndFixture
{
protected:
    EndToEndFaultsTest()
    {
        // Fetches give up after two idle seconds (the shortest the fetcher allows).
        mConfiguration.timeout = 2;
        mConfiguration.misc.errorLinks = true;
    }

    // The retry texts shown, in order.
    std::vector<std::string> RetryTexts() const
    {
        std::vector<std::string> found;
        for (const std::string& text : Calls("SetActivity: "))
            if (text.rfind("The URL could not be grabbed.", 0) == 0)
                found.push_back(text);
        return found;
    }

    // The GETs the server saw whose target begins with inPrefix.
    std::size_t GetsOf(const std::string& inPrefix)
    {
        const std::vector<std::string> gets = Gets();
        return std::size_t(std::count_if(gets.begin(), gets.end(),
                                         [&](const std::string& inTarget)
                                         { return inTarget.rfind(inPrefix, 0) == 0; }));
    }

    // Files a transfer or a save left behind: hidden or temporary names anywhere
    // under inFolder.
    static std::vector<std::string> Leftovers(const std::filesystem::path& inFolder)
    {
        std::vector<std::string> found;
        for (const std::string& name : FilesUnder(inFolder))
        {
            const std::string leaf = std::filesystem::path(name).filename().string();
            if (leaf.front() == '.' || leaf.rfind("body-", 0) == 0 ||
                leaf.find(".tmp") != std::string::npos || leaf.find("quillfin") != std::string::npos)
                found.push_back(name);
        }
        return found;
    }

    // The growth of memory in use since the last ResetPeak, at its peak, in KiB:
    // of the resident size (VmHWM), or under AddressSanitizer of the heap's live bytes.
    static bool ResetPeak()
    {
#ifdef QUILLFIN_TEST_ASAN
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
        ResetLargeBlockPeak();
        sLiveAtReset = gLiveBytes;
        return installed;
#else
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        sResidentAtReset = ResidentKiB("VmHWM:");
        return bool(clear) && sResidentAtReset > 0;
#endif
    }
    static long PeakGrowthKiB()
    {
#ifdef QUILLFIN_TEST_ASAN
        BlocksLock hold;
        return long((gPeakBytes - sLiveAtReset) / 1024);
#else
        return ResidentKiB("VmHWM:") - sResidentAtReset;
#endif
    }
    static long ResidentKiB(const char* inField)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(inField, 0) == 0)
                return std::stol(line.substr(std::strlen(inField)));
        return -1;
    }
#ifdef QUILLFIN_TEST_ASAN
    static inline long long sLiveAtReset = 0;
#else
    static inline long sResidentAtReset = 0;
#endif
};

// A body of the server's pattern: byte i is i modulo 256.
bool HoldsThePattern(const std::filesystem::path& inFile, std::int64_t inSize)
{
    std::ifstream file(inFile, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::int64_t offset = 0;
    while (file)
    {
        file.read(block.data(), std::streamsize(block.size()));
        const std::streamsize got = file.gcount();
        for (std::streamsize i = 0; i < got; ++i)
            if (static_cast<unsigned char>(block[std::size_t(i)]) != static_cast<unsigned char>(offset + i))
                return false;
        offset += got;
    }
    return offset == inSize;
}
} // namespace

TEST_F(EndToEndFaultsTest, FaultsAmongGoodPagesAreCountedAndTheRestIsSaved)
{
    struct Fault
    {
        const char* name;
        std::string link;    // as the start page writes it
        std::string counted; // the GETs counted are those whose target begins so
        std::size_t gets;    // GETs the server saw: retries go to network failures only
        bool error;
    };
    const std::string big = "/big?size=" + std::to_string(kBigSize);
    const Fault kFaults[] = {
        {"dropped mid-body", "/drop?length=50000&sent=20000", "/drop", 2, true},
        {"idle after the head", "/trickle?chunks=2&size=100&pause=30", "/trickle", 2, true},
        {"never answers", "/hang", "/hang", 2, true},
        {"server error", "/status/500", "/status/500", 1, true},
        {"not found", "/missing.html", "/missing.html", 1, true},
        {"empty page", "/empty", "/empty", 1, false},
        // The fourth redirect stays the response: a 302, taken as the page.
        {"redirect loop", "/redirect/loop/a", "/redirect/loop/", 4, false},
        {"large body", big, "/big", 1, false},
    };
    std::string start = "<html><head><title>Start</title></head><body>"
                        "<a href=\"a.html\">a</a> <a href=\"sub/b.html\">b</a>";
    for (const Fault& fault : kFaults)
        start += " <a href=\"" + fault.link + "\">" + fault.name + "</a>";
    start += "</body></html>";
    Serve({{"/", start, 200, {{"Content-Type", "text/html"}}},
           {"/a.html", "<link rel=\"stylesheet\" href=\"style.css\"><a href=\"sub/b.html\">b</a>"},
           {"/sub/b.html", "<a href=\"../a.html\">a</a> <img src=\"../img/p.png\">"},
           {"/style.css", "body { background: url(img/p.png) }"},
           {"/img/p.png", "png"}});
    mSettings->mMessageRetries = 1;
    mSettings->mMessageRetriesInterval = 0;

    ASSERT_TRUE(ResetPeak());
    const auto started = std::chrono::steady_clock::now();
    auto crawl = CrawlFrom("/");
    const auto took = std::chrono::steady_clock::now() - started;
    const long peakGrowth = PeakGrowthKiB();

    std::size_t errors = 0;
    std::vector<std::string> errorURLs;
    for (const Fault& fault : kFaults)
    {
        SCOPED_TRACE(fault.name);
        EXPECT_EQ(GetsOf(fault.counted), fault.gets);
        if (fault.error)
        {
            ++errors;
            errorURLs.push_back(URL(fault.link));
        }
    }
    // Every page is counted as grabbed once, whatever its attempts; the faults are the errors.
    EXPECT_EQ(crawl->mFilesGrabbed, SInt64(std::size(kFaults) + 5));
    EXPECT_EQ(crawl->mErrorCount, SInt64(errors));
    std::vector<std::string> listed = crawl->mErrorURLs;
    std::sort(listed.begin(), listed.end());
    std::sort(errorURLs.begin(), errorURLs.end());
    EXPECT_EQ(listed, errorURLs);
    EXPECT_EQ(crawl->mErrorParents, std::vector<std::string>(errors, URL("/")));
    // One retry for each network failure, none for an answer the server gave.
    EXPECT_EQ(RetryTexts(), std::vector<std::string>(
                                3, "The URL could not be grabbed. Will retry in 0 seconds. (Last attempt)"));

    // The good pages, the empty one and the large one are saved; no failed
    // transfer left a file, and no temporary file is left anywhere.
    // The large body is a dynamic page: it has a generated name. The loop's last
    // answer is saved under the name asked for and the one it ended at.
    EXPECT_EQ(SavedFiles(),
              (std::vector<std::string>{"Index.html", "UUID.html", "a.html", "empty.txt", "img/p.png",
                                        "redirect/loop/a", "redirect/loop/b", "style.css", "sub/b.html"}));
    EXPECT_EQ(Leftovers(DownloadFolder()), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(FolderPath(kTemporaryFolderType)), std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::file_size(SiteFolder() / "empty.txt"), 0u);
    std::filesystem::path bigFile;
    for (const std::string& name : FilesUnder(SiteFolder()))
        if (testing_support::WithoutUUIDs(name) == "UUID.html")
            bigFile = SiteFolder() / name;
    ASSERT_FALSE(bigFile.empty());
    EXPECT_TRUE(HoldsThePattern(bigFile, kBigSize));
    // The large body went through a file, never whole through memory.
    EXPECT_LT(peakGrowth, kMemoryBoundKiB) << "peak growth " << peakGrowth << " KiB";

    // Only the links to the pages that failed lead nowhere: the start page names
    // them by the local names they would have had (dynamic ones generated, a
    // type's extension from the HEAD where one came).
    std::vector<std::string> broken = BrokenLinks();
    for (std::string& link : broken)
        link = testing_support::WithoutUUIDs(link);
    std::sort(broken.begin(), broken.end());
    EXPECT_EQ(broken,
              (std::vector<std::string>{"UUID.html", "UUID.html", "hang", "missing.html", "status/500.txt"}));
    EXPECT_LT(took, std::chrono::seconds(60));
}

TEST_F(EndToEndFaultsTest, ADroppedTransferIsRetriedAsOftenAsTheSettingsSay)
{
    Serve({{"/",
            "<a href=\"/drop?length=5000&sent=1000\">drop</a> <a href=\"a.html\">a</a>",
            200,
            {{"Content-Type", "text/html"}}},
           {"/a.html", "a"}});
    struct Case
    {
        SInt32 retries;
        std::size_t attempts;
        std::vector<std::string> texts;
    };
    const std::string wait = "The URL could not be grabbed. Will retry in 0 seconds. ";
    const Case kCases[] = {
        {-1, 1, {}},
        {0, 1, {}},
        {1, 2, {wait + "(Last attempt)"}},
        {3, 4, {wait + "(Attempt 2)", wait + "(Attempt 3)", wait + "(Last attempt)"}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.retries);
        mSettings->mMessageRetries = test.retries;
        mWindow.mCalls.clear();
        std::filesystem::remove_all(DownloadFolder());
        auto crawl = CrawlFrom("/");
        EXPECT_EQ(GetsOf("/drop"), test.attempts);
        EXPECT_EQ(RetryTexts(), test.texts);
        EXPECT_EQ(crawl->mErrorCount, 1);
        EXPECT_EQ(crawl->mFilesGrabbed, 3);
        // The part that came is never saved, and the page after it is.
        EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"Index.html", "a.html"}));
        EXPECT_EQ(Leftovers(DownloadFolder()), std::vector<std::string>{});
    }
}
