// Whole crawls against a hostile server and hostile download folders: bodies
// that never end or trickle, ten thousand cookies in one answer, links and
// FIFOs planted where the crawl writes, a full and a read-only disk. Each case
// walks the whole sandbox before and after: nothing outside the download folder
// may change. Every URL that fails is reported in words and counted; the rest of
// the site is saved.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CCookieJar.h"
#include "CLDynamicBuffer.h"
#include "CPageProcessor.h"
#include "CrawlOutputText.h"

#include "AddressSanitizer.h"
#include "EndToEndFixture.h"
#include "ScopedTmpfs.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::FileText;
using testing_support::SitePage;
using testing_support::TreeSnapshot;

namespace
{
namespace fs = std::filesystem;

const SitePage::Fields kHTML{{"Content-Type", "text/html"}};

class EndToEndHostileTest : public testing_support::EndToEndFixture
{
protected:
    EndToEndHostileTest()
    {
        // Fetches give up after two slow seconds (the shortest the fetcher allows).
        mConfiguration.timeout = 2;
        mConfiguration.misc.errorLinks = true;
        // The start page's alias goes to the aliases folder, outside the walk's
        // exceptions: none is made here.
        mSettings->mCreateAliases = false;
    }

    // Runs inCase between two walks of the whole sandbox; nothing outside the
    // download folder (and inAlsoWritable) may differ afterwards.
    void Hostile(const std::function<void()>& inCase, const std::vector<fs::path>& inAlsoWritable = {})
    {
        std::vector<fs::path> writable{DownloadFolder()};
        writable.insert(writable.end(), inAlsoWritable.begin(), inAlsoWritable.end());
        const TreeSnapshot before(mSandbox.Root(), writable);
        ASSERT_GT(before.Size(), 0u);
        inCase();
        EXPECT_EQ(TreeSnapshot(mSandbox.Root(), writable).Changes(before), std::vector<std::string>{});
    }

    // The status lines that report a URL that failed.
    std::vector<std::string> FailureLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : Calls("SetStatus: "))
            if (line.rfind("Could not ", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // The one failure line about inURL; empty when there is none or more than one.
    std::string FailureLineOf(const std::string& inURL) const
    {
        std::string found;
        int count = 0;
        for (const std::string& line : FailureLines())
            if (line.find(" " + inURL + ": ") != std::string::npos)
                found = line, ++count;
        return count == 1 ? found : std::string();
    }

    // Files a transfer or a save left behind: hidden or temporary names.
    static std::vector<std::string> Leftovers(const fs::path& inFolder)
    {
        std::vector<std::string> found;
        for (const std::string& name : FilesUnder(inFolder))
            if (fs::path(name).filename().string().front() == '.')
                found.push_back(name);
        return found;
    }

    // A file outside the download folder that planted links point at.
    fs::path Outside(const std::string& inName, const std::string& inText)
    {
        const fs::path folder = mSandbox.Root() / "outside";
        fs::create_directories(folder);
        std::ofstream(folder / inName) << inText;
        fs::permissions(folder / inName, fs::perms(0644), fs::perm_options::replace);
        return folder / inName;
    }

    std::string OutputName(const char* inSuffix)
    {
        return fs::path(OutputFilePath(DownloadFolder().c_str(),
                                       ("127.0.0.1:" + std::to_string(Site().Port())).c_str(), inSuffix))
            .filename()
            .string();
    }
};

// Opens a FIFO for writing after a while, and so frees a reader blocked in its
// open: a crawl that waits on a planted FIFO fails its test instead of hanging it.
class FifoWatchdog
{
public:
    explicit FifoWatchdog(std::vector<fs::path> inFifos) : mFifos(std::move(inFifos))
    {
        mThread = std::thread(
            [this]
            {
                for (int i = 0; i < 600 && !mDone; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (mDone)
                    return;
                mFired = true;
                for (const fs::path& fifo : mFifos)
                    if (const int file = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); file >= 0)
                        ::close(file);
            });
    }
    ~FifoWatchdog()
    {
        mDone = true;
        mThread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;
    bool Fired() const { return mFired; }

private:
    std::vector<fs::path> mFifos;
    std::atomic<bool> mDone{false};
    std::atomic<bool> mFired{false};
    std::thread mThread;
};
} // namespace

// A body that never ends stops at the size filter, at once when its length
// says it would pass it; without one, a body that trickles 16 bytes a second
// under an announced length of 10^12 bytes times out as a silent server does.
TEST_F(EndToEndHostileTest, EndlessAndTricklingBodiesAreCutOffAndReported)
{
    const std::string trickle = "/trickle?chunks=100000&size=16&pause=1&length=1000000000000";
    Serve({{"/",
            "<a href=\"a.html\">a</a> <a href=\"/endless?chunked=1\">endless</a> "
            "<a href=\"/endless\">endless</a> <a href=\"/big?size=3000000\">big</a> <a href=\"" +
                trickle + "\">trickle</a>",
            200, kHTML},
           {"/a.html", "<p>a</p>", 200, kHTML}});
    mSettings->mMessageRetries = 1;
    struct Case
    {
        const char* name;
        SInt64 sizeFilter;
        std::vector<std::string> failed; // each with its reason
    };
    const std::string larger = "the response is larger than 1000000 bytes.";
    const std::string timedOut = "the server did not answer in time";
    const Case kCases[] = {
        {"a size filter of 1 MB",
         1000 * 1000,
         {"/endless?chunked=1: " + larger, "/endless: " + larger, "/big?size=3000000: " + larger,
          trickle + ": " + larger}},
        {"no size filter", -1, {trickle + ": " + timedOut}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        fs::remove_all(DownloadFolder());
        mWindow.mCalls.clear();
        mConfiguration.grabFilters = CFilterSet();
        mConfiguration.grabFilters.sizeLessThan = test.sizeFilter;
        // Without the filter the endless bodies would fill the disk: only the trickle goes.
        if (test.sizeFilter < 0)
            mConfiguration.grabFilters.filenameBeginsWith.Append("trickle");
        mConfiguration.grabFilters.BuildPredicates();
        Hostile(
            [&]
            {
                const auto start = std::chrono::steady_clock::now();
                auto crawl = CrawlFrom("/");
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));
                const std::vector<std::string> lines = FailureLines();
                ASSERT_EQ(lines.size(), test.failed.size()) << testing::PrintToString(lines);
                for (std::size_t i = 0; i < lines.size(); ++i)
                    EXPECT_EQ(lines[i].rfind("Could not fetch " + URL(test.failed[i]), 0), 0u) << lines[i];
                EXPECT_EQ(crawl->mErrorCount, SInt64(test.failed.size()));
                EXPECT_EQ(Leftovers(DownloadFolder()), std::vector<std::string>{});
                if (test.sizeFilter < 0)
                {
                    // Retried as any time-out.
                    const std::vector<std::string> gets = Gets();
                    EXPECT_EQ(std::count(gets.begin(), gets.end(), trickle), 2);
                }
                else
                    EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"Index.html", "a.html"}));
            });
    }
}

// Answers no HTTP server should give: each URL gets one line saying why in
// words (never that its scheme is refused: it was http), it is counted, and the
// rest of the site is saved.
TEST_F(EndToEndHostileTest, MalformedAnswersAreReportedInWords)
{
    const std::pair<std::string, std::string> kAnswers[] = {
        {"/malformed?kind=status", "the transfer failed ("},
        {"/malformed?kind=header", "the server sent a response header too large to read."},
        {"/malformed?kind=chunked", "the transfer failed ("},
    };
    std::string start = "<a href=\"a.html\">a</a>";
    for (const auto& [link, reason] : kAnswers)
        start += " <a href=\"" + link + "\">x</a>";
    Serve({{"/", start, 200, kHTML}, {"/a.html", "<p>a</p>", 200, kHTML}});
    Hostile(
        [&]
        {
            auto crawl = CrawlFrom("/");
            EXPECT_EQ(FailureLines().size(), std::size(kAnswers)) << testing::PrintToString(FailureLines());
            for (const auto& [link, reason] : kAnswers)
                EXPECT_EQ(FailureLineOf(URL(link)).rfind("Could not fetch " + URL(link) + ": " + reason, 0),
                          0u)
                    << link << ": " << testing::PrintToString(FailureLines());
            EXPECT_EQ(crawl->mErrorCount, SInt64(std::size(kAnswers)));
            EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"Index.html", "a.html"}));
        });
}

// Ten thousand Set-Cookie headers in one answer: the jar keeps the browsers'
// limits, so the next request carries a Cookie header a server accepts.
TEST_F(EndToEndHostileTest, TenThousandCookiesAreKeptWithinTheBrowsersLimits)
{
    Serve({{"/", "<a href=\"/cookies/many?n=10000&next=/cookies/show\">many</a>", 200, kHTML}});
    mConfiguration.useCookies = true;
    Hostile(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            auto crawl = CrawlFrom("/");
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
            EXPECT_EQ(FailureLines(), std::vector<std::string>{});
            EXPECT_EQ(crawl->mSession.mCookies.Count(), CCookieJar::kMaxCookiesPerDomain);
            // The newest 50 went back: c9950 to c9999.
            const std::string sent = SavedText("cookies/show.txt");
            EXPECT_EQ(std::count(sent.begin(), sent.end(), '='), CCookieJar::kMaxCookiesPerDomain) << sent;
            EXPECT_EQ(sent.rfind("c9950=", 0), 0u) << sent;
            EXPECT_NE(sent.find("c9999="), std::string::npos) << sent;
        });
}

// Links planted at the names of the files beside the mirror lead outside the
// download folder: none is read or written through; each is replaced by the
// crawl's own file. A FIFO at the cookie file's name neither hangs the crawl
// nor is read.
TEST_F(EndToEndHostileTest, PlantedLinksAndFIFOsBesideTheMirrorAreReplacedNeverFollowed)
{
    Serve({{"/",
            "<a href=\"/cookies/show\">show</a> <a href=\"gone.html\">gone</a> "
            "<a href=\"http://elsewhere.invalid/x.html\">x</a> <a href=\"mailto:a@example.com\">a</a>",
            200,
            {{"Content-Type", "text/html"}, {"Set-Cookie", "mine=1; Max-Age=3600"}}}});
    mConfiguration.useCookies = true;
    mConfiguration.misc.offsiteLinks = true;
    const char* const kSuffixes[] = {".cookies.plist", ".sitemap.html", ".email.txt", ".errors.txt",
                                     ".offsite.txt"};
    // A cookie file of the start host's, outside: were it read, its cookie would go.
    CCookieJar planted;
    CCookieList cookies;
    ParseSetCookie(CTextBuffer("planted=1; Max-Age=3600"), "127.0.0.1", "/", false, cookies);
    planted.Merge(cookies);
    CFRef<CFMutableArrayRef> list(planted.ToArray());
    const fs::path outsideCookies = mSandbox.Root() / "outside-cookies.plist";
    ASSERT_EQ(WriteCookieFile(list.Get(), outsideCookies.string()), noErr);
    fs::permissions(outsideCookies, fs::perms(0644), fs::perm_options::replace);

    for (const bool fifo : {false, true})
    {
        SCOPED_TRACE(fifo ? "FIFOs" : "links");
        fs::remove_all(DownloadFolder());
        std::vector<fs::path> fifos;
        for (const char* suffix : kSuffixes)
        {
            const fs::path name = DownloadFolder() / OutputName(suffix);
            if (fifo)
            {
                ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
                fifos.push_back(name);
            }
            else
                fs::create_symlink(std::string(suffix) == ".cookies.plist" ? outsideCookies
                                                                           : Outside(suffix, "outside"),
                                   name);
        }
        Hostile(
            [&]
            {
                FifoWatchdog watchdog(fifos);
                auto crawl = CrawlFrom("/");
                crawl->WriteSiteMap(mConfiguration.misc.siteMapSuffixes, DownloadFolder().c_str(), 3, 1,
                                    false);
                crawl->WriteEmailFile(DownloadFolder().c_str());
                crawl->WriteErrorsFile(DownloadFolder().c_str());
                crawl->WriteOffsiteFile(DownloadFolder().c_str());
                EXPECT_EQ(crawl->SaveCookies(DownloadFolder().c_str()), noErr);
                EXPECT_FALSE(watchdog.Fired()) << "the crawl waited on a FIFO";
                // Only the crawl's own cookie went back.
                EXPECT_EQ(SavedText("cookies/show.txt"), "mine=1");
                for (const char* suffix : kSuffixes)
                {
                    SCOPED_TRACE(suffix);
                    const fs::path name = DownloadFolder() / OutputName(suffix);
                    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
                }
                struct stat info = {};
                ASSERT_EQ(::lstat((DownloadFolder() / OutputName(".cookies.plist")).c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 0777, 0600u);
                EXPECT_NE(FileText(DownloadFolder() / OutputName(".errors.txt")).find(URL("/gone.html")),
                          std::string::npos);
            });
    }
}

// A FIFO and a link planted at pages' names in the mirror: both pages are saved
// as files in their place (never written through the link, never blocked on the
// FIFO), and the file outside stays as it was. A link planted where a folder
// goes is replaced by the folder, also when the first page saved below it lies
// deeper and the link's target holds the folders it needs.
TEST_F(EndToEndHostileTest, PlantedEntriesAtPagesNamesAreReplacedByThePages)
{
    Serve({{"/",
            "<a href=\"a.html\">a</a> <a href=\"b.html\">b</a> <a href=\"sub/deeper/d.html\">d</a> "
            "<a href=\"sub/c.html\">c</a> <a href=\"in/e.html\">e</a>",
            200, kHTML},
           {"/a.html", "<p>a</p>", 200, kHTML},
           {"/b.html", "<p>b</p>", 200, kHTML},
           {"/sub/deeper/d.html", "<p>d</p>", 200, kHTML},
           {"/sub/c.html", "<p>c</p>", 200, kHTML},
           {"/in/e.html", "<p>e</p>", 200, kHTML}});
    fs::create_directories(SiteFolder());
    ASSERT_EQ(::mkfifo((SiteFolder() / "a.html").c_str(), 0644), 0);
    fs::create_symlink(Outside("b.html", "outside b"), SiteFolder() / "b.html");
    // A link where a folder goes leads outside too: it is replaced by a folder
    // of the mirror, never walked through.
    fs::create_directories(mSandbox.Root() / "outside-folder" / "deeper");
    fs::create_directory_symlink(mSandbox.Root() / "outside-folder", SiteFolder() / "sub");
    // And one leading to another folder of the mirror.
    fs::create_directories(SiteFolder() / "elsewhere");
    fs::create_directory_symlink("elsewhere", SiteFolder() / "in");
    Hostile(
        [&]
        {
            FifoWatchdog watchdog({SiteFolder() / "a.html"});
            auto crawl = CrawlFrom("/");
            EXPECT_FALSE(watchdog.Fired()) << "the crawl waited on a FIFO";
            EXPECT_EQ(SavedText("a.html"), "<p>a</p>");
            EXPECT_EQ(SavedText("b.html"), "<p>b</p>");
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(SiteFolder() / "a.html")));
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(SiteFolder() / "b.html")));
            EXPECT_EQ(SavedText("sub/c.html"), "<p>c</p>");
            EXPECT_EQ(SavedText("sub/deeper/d.html"), "<p>d</p>");
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(SiteFolder() / "sub")));
            EXPECT_TRUE(fs::is_empty(mSandbox.Root() / "outside-folder" / "deeper"));
            EXPECT_EQ(SavedText("in/e.html"), "<p>e</p>");
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(SiteFolder() / "in")));
            EXPECT_TRUE(fs::is_empty(SiteFolder() / "elsewhere"));
            EXPECT_EQ(FailureLines(), std::vector<std::string>{});
            EXPECT_EQ(crawl->mErrorCount, 0);
            EXPECT_EQ(crawl->mFilesSaved, 6);
        });
}

// A nearly full disk: a body that never ends spills into the download folder
// until only the reserve is left, then stops with an error and leaves nothing;
// the pages that fit are saved. On a full disk every page that cannot be saved
// is reported, and the crawl saves nothing it could not.
TEST_F(EndToEndHostileTest, AFullDiskKeepsItsReserveAndEveryLostPageIsReported)
{
    testing_support::ScopedTmpfs disk(mSandbox.Root() / "small", 100 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    // The bomb: 200 MB of zeros in about 200 KB of gzip, decoded as it arrives.
    Serve({{"/",
            "<a href=\"a.html\">a</a> <a href=\"/endless\">endless</a> <a "
            "href=\"/gzip?size=200000000\">bomb</a> "
            "<a href=\"b.html\">b</a>",
            200, kHTML},
           {"/a.html", "<p>a</p>", 200, kHTML},
           {"/b.html", "<p>b</p>", 200, kHTML}});
    const fs::path downloads = disk.Folder() / "downloads";
    fs::create_directories(downloads);
    mConfiguration.localPath.Assign(downloads.c_str());
    mConfiguration.misc.logFolder.Assign(downloads.c_str());
    const SInt64 reserve = CLDynamicBuffer::DiskReserve(disk.TotalBytes());
    const fs::path site = downloads / "127.0.0.1" / std::to_string(Site().Port());
    const std::string kFull =
        ": the disk is full (the body stopped before it took the last 5%, at most 1 GiB, of "
        "the download folder's disk).";

    Hostile(
        [&]
        {
            auto crawl = CrawlFrom("/");
            EXPECT_GE(disk.FreeBytes(), reserve);
            EXPECT_EQ(FailureLines(),
                      (std::vector<std::string>{"Could not fetch " + URL("/endless") + kFull,
                                                "Could not fetch " + URL("/gzip?size=200000000") + kFull}));
            EXPECT_EQ(FilesUnder(site), (std::vector<std::string>{"Index.html", "a.html", "b.html"}));
            EXPECT_EQ(Leftovers(downloads), std::vector<std::string>{});
        },
        {disk.Folder()});

    // Full to the last byte (a file of the user's fills it): nothing is saved,
    // and each page says so.
    fs::remove_all(site);
    {
        const int filler = ::open((disk.Folder() / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(filler, 0);
        const std::string block(1024 * 1024, 'f');
        for (const std::size_t size : {block.size(), std::size_t(4096), std::size_t(1)})
            while (::write(filler, block.data(), size) > 0)
            {
            }
        ::close(filler);
    }
    mWindow.mCalls.clear();
    Hostile(
        [&]
        {
            auto crawl = CrawlFrom("/");
            EXPECT_EQ(crawl->mFilesSaved, 0);
            const std::vector<std::string> lines = FailureLines();
            ASSERT_FALSE(lines.empty());
            for (const std::string& line : lines)
                EXPECT_NE(line.find(": the disk is full"), std::string::npos) << line;
            EXPECT_EQ(crawl->mErrorCount, SInt64(lines.size()));
            EXPECT_EQ(Leftovers(downloads), std::vector<std::string>{});
        },
        {downloads});
}

// A download folder on a read-only disk: each page that cannot be saved says
// so in words, and the crawl counts them.
TEST_F(EndToEndHostileTest, AReadOnlyDownloadFolderReportsEveryPage)
{
    testing_support::ScopedTmpfs disk(mSandbox.Root() / "readonly", 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    Serve({{"/", "<a href=\"a.html\">a</a>", 200, kHTML}, {"/a.html", "<p>a</p>", 200, kHTML}});
    const fs::path downloads = disk.Folder() / "downloads";
    fs::create_directories(downloads);
    ASSERT_TRUE(disk.MakeReadOnly()) << disk.Reason();
    mConfiguration.localPath.Assign(downloads.c_str());
    mConfiguration.misc.logFolder.Assign(downloads.c_str());
    Hostile(
        [&]
        {
            auto crawl = CrawlFrom("/");
            EXPECT_EQ(crawl->mFilesSaved, 0);
            EXPECT_EQ(FailureLines(), (std::vector<std::string>{
                                          "Could not save " + URL("/") + ": the disk is read-only.",
                                          "Could not save " + URL("/a.html") + ": the disk is read-only.",
                                      }));
            EXPECT_EQ(crawl->mErrorCount, 2);
            EXPECT_EQ(crawl->mStartFailure, "Could not save " + URL("/") + ": the disk is read-only.");
        });
}

namespace
{
// Stops the crawl as its first level of found links begins, noting the heap in
// use then: what a page of links costs while none of them is fetched yet.
class FirstLevelWindow : public testing_support::RecordingCrawlWindow
{
public:
    void SetProgressRange(SInt64 inMinimum, SInt64 inMaximum) override
    {
        RecordingCrawlWindow::SetProgressRange(inMinimum, inMaximum);
        if (mQueued >= 0)
            return;
        mQueued = inMaximum;
        mInUse = SInt64(::mallinfo2().uordblks);
        if (CSiteIterator* crawl = GetCrawl())
            crawl->Stop(false);
    }
    SInt64 mQueued = -1;
    SInt64 mInUse = 0; // heap bytes in use then
};
} // namespace

// One page of 150,000 links: the first 100,000 are taken, a status line says
// so, and each queued link costs less than 200 bytes beyond its URL's text while
// the level waits for its first fetch.
TEST_F(EndToEndHostileTest, APageOfManyLinksIsCappedAndCheapPerLink)
{
    constexpr SInt64 kLinks = 150000;
    std::string page = "<html><body>\n";
    page.reserve(std::size_t(kLinks) * 40);
    for (SInt64 i = 0; i < kLinks; ++i)
        page += "<a href=\"page" + std::to_string(i) + ".html\">p</a>\n";
    page += "</body></html>";
    Serve({{"/", page, 200, kHTML}});
    Hostile(
        [&]
        {
            FirstLevelWindow window;
            [[maybe_unused]] const SInt64 inUseBefore = SInt64(::mallinfo2().uordblks);
            {
                CSiteIterator crawl(window, window.Request(mConfiguration, CURL(URL("/").c_str())));
                crawl.Crawl();
            }
            EXPECT_EQ(window.mQueued, CPageProcessor::kMaxLinksPerPage);
            const std::string capped = "SetStatus: Only the first 100000 links of " + URL("/") +
                                       " are followed; the rest were left out.";
            EXPECT_EQ(std::count(window.mCalls.begin(), window.mCalls.end(), capped), 1)
                << testing::PrintToString(window.CallsStartingWith("SetStatus: "));
            // Nothing was fetched but the page.
            EXPECT_EQ(Gets(), std::vector<std::string>{"/"});
#ifndef QUILLFIN_TEST_ASAN
            // The heap in use as the level begins: the queue, the names claimed,
            // the page itself (it stays with the start URL), over the URLs queued.
            const SInt64 urlBytes = SInt64(URL("/page99999.html").size());
            const SInt64 perLink = (window.mInUse - inUseBefore - SInt64(page.size())) / window.mQueued;
            EXPECT_LT(perLink - urlBytes, 200) << perLink << " bytes a queued link";
            RecordProperty("heapBytesPerQueuedLinkBeyondItsURL", int(perLink - urlBytes));
#endif
        });
}

// A page "a.html" and a page "a.html/b.html" below it cannot both keep their
// names: the one met second takes a name of its own ("a.html~2" as a folder,
// "a~2.html" as a file; a page of that very name moves on to "a~2~2.html"), both
// are saved, and every link leads to its page.
TEST_F(EndToEndHostileTest, ClashingNamesAreBothSavedAndLinked)
{
    struct Case
    {
        const char* name;
        // Each link, in the start page's order, and the file its page is saved as.
        std::vector<std::pair<std::string, std::string>> links;
    };
    const Case kCases[] = {
        {"the file first",
         {{"clash/a.html", "clash/a.html"},
          {"clash/a.html/b.html", "clash/a.html~2/b.html"},
          {"clash/a.html/c/d.html", "clash/a.html~2/c/d.html"},
          {"clash/a.html/", "clash/a.html~2/Index.html"}}},
        {"the folder first",
         {{"clash/a.html/b.html", "clash/a.html/b.html"},
          {"clash/a.html", "clash/a~2.html"},
          {"clash/a~2.html", "clash/a~2~2.html"}}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        fs::remove_all(DownloadFolder());
        mWindow.mCalls.clear();
        std::string start;
        std::vector<std::string> saved{"Index.html"};
        for (const auto& [link, file] : test.links)
        {
            start += "<a href=\"" + link + "\">" + link + "</a>\n";
            saved.push_back(file);
        }
        std::sort(saved.begin(), saved.end());
        Serve({{"/", start, 200, kHTML}});
        Hostile(
            [&]
            {
                auto crawl = CrawlFrom("/");
                EXPECT_EQ(FailureLines(), std::vector<std::string>{});
                EXPECT_EQ(crawl->mErrorCount, 0);
                EXPECT_EQ(SavedFiles(), saved);
                // Each file holds the page its link names (the route writes its path).
                for (const auto& [link, file] : test.links)
                    EXPECT_NE(SavedText(file).find("<p>/" + link + "</p>"), std::string::npos) << file;
            });
        ExpectLinksResolve();
    }
}
