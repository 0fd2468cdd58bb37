#include "URLUtilities.h"

#include "AppGlobalsFixture.h"
#include "BrowserQuery.h"
#include "CAppEventQueue.h"
#include "CTextBuffer.h"
#include "FileUtilities.h"
#include "LException.h"
#include "TestSite.h"
#include "TestSupport.h"
#include "URLExtensions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using testing_support::Sandbox;
using testing_support::TestSite;

namespace
{
void WriteFile(const std::filesystem::path& inPath, const std::string& inBytes)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inBytes;
}

std::string QueryValue(std::string_view inText)
{
    std::string escaped;
    for (const char c : inText)
    {
        char buffer[4];
        if (std::isalnum(static_cast<unsigned char>(c)))
            escaped.push_back(c);
        else
        {
            std::snprintf(buffer, sizeof buffer, "%%%02X", static_cast<unsigned char>(c));
            escaped += buffer;
        }
    }
    return escaped;
}

// A site of a few pages.
class FetchTest : public ::testing::Test
{
protected:
    std::string URL(std::string_view inPath) const { return mSite.URL(inPath); }

    Sandbox mSandbox;
    TestSite mSite{
        mSandbox.Root() / "site",
        {{"/page.html", "<html><head><TITLE>\n  A/B: C \t</title></head><body>caf\xC3\xA9</body></html>"},
         {"/macroman.html", "<title>caf\x8E</title>"},
         {"/empty-title.html", "<title></title>"},
         {"/dots.html", "<title>..</title>"}}};
};

bool LooksLikeDateName(const std::string& inName)
{
    // "2026-12-14 22-15-42 +0000": the description of now with its ':' made '-'.
    return inName.size() == 25 && inName[4] == '-' && inName[13] == '-' && inName[16] == '-' &&
           inName.find(':') == std::string::npos && inName.substr(19) == " +0000";
}
} // namespace

TEST_F(FetchTest, FetchURLStringGivesPagesAndRefusesWhatIsNotOne)
{
    EXPECT_EQ(FetchURLString(URL("/page.html")),
              "<html><head><TITLE>\n  A/B: C \t</title></head><body>caf\xC3\xA9</body></html>");
    // A body that is not UTF-8 is read as MacRoman.
    EXPECT_EQ(FetchURLString(URL("/macroman.html")), "<title>caf\xC3\xA9</title>");
    EXPECT_EQ(FetchURLString(URL("/redirect/302?to=/page.html")), FetchURLString(URL("/page.html")));
    EXPECT_EQ(FetchURLString(URL("/empty")), "");

    std::string error;
    EXPECT_EQ(FetchURLString(URL("/status/404"), {}, &error), std::nullopt);
    EXPECT_NE(error.find("404"), std::string::npos) << error;

    const auto start = std::chrono::steady_clock::now();
    URLFetchLimits limits;
    limits.mTotalTimeoutMs = 500;
    EXPECT_EQ(FetchURLString(URL("/slow?delay=5"), limits, &error), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

    const std::string file = (mSandbox.Root() / "site/page.html").string();
    EXPECT_EQ(FetchURLString("file://" + file), std::nullopt);
    // Nor may a redirect lead there.
    EXPECT_EQ(FetchURLString(URL("/redirect/302?to=" + QueryValue("file://" + file))), std::nullopt);

    limits = {};
    limits.mMaxBytes = 1000;
    EXPECT_EQ(FetchURLString(URL("/big?size=100000"), limits), std::nullopt);
}

TEST_F(FetchTest, FetchSendsNoUserAgentCookiesOrLogin)
{
    const std::optional<std::string> request = FetchURLString(URL("/echo"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->find("User-Agent"), std::string::npos) << *request;
    EXPECT_EQ(request->find("Cookie"), std::string::npos);
    EXPECT_EQ(request->find("Authorization"), std::string::npos);
}

TEST_F(FetchTest, PageTitlesAsFileNames)
{
    EXPECT_EQ(PageTitleAsFileName(URL("/page.html")), "A-B- C");
    EXPECT_EQ(PageTitleAsFileName(URL("/macroman.html")), "caf\xC3\xA9");
    EXPECT_EQ(PageTitleAsFileName(URL("/empty-title.html")), "");
    EXPECT_EQ(PageTitleAsFileName(URL("/dots.html")), "--");
    for (const char* path : {"/empty", "/status/404", "/missing.html"})
    {
        SCOPED_TRACE(path);
        const std::string name = PageTitleAsFileName(URL(path));
        EXPECT_TRUE(LooksLikeDateName(name)) << name;
    }
    EXPECT_TRUE(LooksLikeDateName(PageTitleAsFileName("not a url")));
}

TEST_F(FetchTest, LastModifiedDates)
{
    const std::string modified = "Sun, 06 Nov 1994 08:49:37 GMT";
    const std::string url = URL("/respond?header=" + QueryValue("Last-Modified: " + modified));
    EXPECT_EQ(LastModifiedDateString(url), modified);
    const std::optional<MacTime> date = LastModifiedDate(url);
    ASSERT_TRUE(date);
    EXPECT_EQ(UnixTimeFromMacTime(*date), 784111777);
    // HEAD, not GET.
    mSite.ClearRequests();
    LastModifiedDateString(url);
    ASSERT_EQ(mSite.Requests().size(), 1u);
    EXPECT_EQ(mSite.Requests()[0].substr(0, 5), "HEAD ");

    // Without Last-Modified the server's Date stands in.
    const std::optional<std::string> serverDate = LastModifiedDateString(URL("/respond"));
    ASSERT_TRUE(serverDate);
    EXPECT_TRUE(LastModifiedDate(URL("/respond")));
    EXPECT_EQ(LastModifiedDateString(URL("/status/404")), std::nullopt);
    EXPECT_EQ(LastModifiedDateString(URL("/slow?delay=5"), 300), std::nullopt);
}

TEST(URLUtilities, TheGetURLEventWaitsInTheApplicationQueue)
{
    CAppEventQueue& queue = CAppEventQueue::Instance();
    queue.Reopen();
    CTextBuffer text;
    text.AssignBytes("mailTo=a%40b&body=x\0y", 21);
    SendGetURLEventToSelf(text);
    AppEventRecord event;
    ASSERT_TRUE(queue.TakeNext(event));
    EXPECT_EQ(event.mEventClass, FOUR_CHAR_CODE("GURL"));
    EXPECT_EQ(event.mEventID, FOUR_CHAR_CODE("GURL"));
    EXPECT_EQ(event.mDirectObject, std::string("mailTo=a%40b&body=x\0y", 21));

    queue.Close();
    try
    {
        SendGetURLEventToSelf(text);
        ADD_FAILURE() << "a closed queue took the event";
    }
    catch (const LException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), procNotFound);
    }
    queue.Reopen();
}

TEST(URLUtilities, BundleTextFiles)
{
    Sandbox sandbox;
    const std::filesystem::path share = sandbox.Root() / "share";
    WriteFile(share / "Notes.txt", std::string("line\r\0more", 10));
    const char* old = std::getenv("QUILLFIN_SHARE_DIR");
    const std::string saved = old ? old : "";
    ::setenv("QUILLFIN_SHARE_DIR", share.c_str(), 1);
    const std::unique_ptr<char[]> text = LoadBundleTextFile("Notes");
    const std::unique_ptr<char[]> missing = LoadBundleTextFile("Missing");
    if (old)
        ::setenv("QUILLFIN_SHARE_DIR", saved.c_str(), 1);
    else
        ::unsetenv("QUILLFIN_SHARE_DIR");
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text.get(), 10), std::string("line\r\0more", 10));
    EXPECT_EQ(text[10], '\0');
    ASSERT_TRUE(missing);
    EXPECT_STREQ(missing.get(), "");
}

class ApplicationFolderTest : public AppGlobalsFixture
{
protected:
    void SetUp() override
    {
        AppGlobalsFixture::SetUp();
        mFolder = mSandbox.Root() / "app";
        std::filesystem::create_directories(mFolder);
        mGlobals->mApplicationFolderPath = mFolder.c_str();
    }
    Sandbox mSandbox;
    std::filesystem::path mFolder;
};

TEST_F(ApplicationFolderTest, AliasesResolveThroughChainsAndAreNeverCut)
{
    const std::filesystem::path target = mSandbox.Root() / "target folder/real";
    WriteFile(target, "x");
    std::filesystem::create_symlink(target, mFolder / "middle");
    std::filesystem::create_symlink(mFolder / "middle", mFolder / "Helper");
    std::filesystem::create_symlink(mSandbox.Root() / "nowhere", mFolder / "Dangling");
    WriteFile(mFolder / "Plain", "x");

    char path[4096] = "junk";
    EXPECT_TRUE(ResolveApplicationFolderAlias("Helper", path, sizeof path));
    EXPECT_EQ(std::string(path), std::filesystem::canonical(target).string());

    const std::size_t exact = std::strlen(path) + 1;
    char small[4096];
    std::snprintf(small, sizeof small, "junk");
    EXPECT_FALSE(ResolveApplicationFolderAlias("Helper", small, exact - 1));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(ResolveApplicationFolderAlias("Helper", small, exact));

    for (const char* name : {"Plain", "Dangling", "Missing"})
    {
        SCOPED_TRACE(name);
        std::snprintf(path, sizeof path, "junk");
        EXPECT_FALSE(ResolveApplicationFolderAlias(name, path, sizeof path));
        EXPECT_STREQ(path, "");
    }
}

TEST_F(ApplicationFolderTest, FilesCreatedForAllFollowTheUmask)
{
    const mode_t old = ::umask(022);
    const FSSpec fileSpec{mFolder.string(), "Shared File"};
    EXPECT_EQ(CreateFileForAll(fileSpec, FOUR_CHAR_CODE("Vqfn"), FOUR_CHAR_CODE("TEXT"), 0), noErr);
    ::umask(old);
    struct stat info;
    ASSERT_EQ(::stat((mFolder / "Shared File").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    OSType type = 0;
    OSType creator = 0;
    GetTypeAndCreator(fileSpec, type, creator);
    // Where the file system keeps no user attributes the codes cannot be stored.
    if (type != 0)
    {
        EXPECT_EQ(type, FOUR_CHAR_CODE("TEXT"));
        EXPECT_EQ(creator, FOUR_CHAR_CODE("Vqfn"));
    }
    EXPECT_NE(CreateFileForAll(FSSpec{(mFolder / "no such folder").string(), "f"}, 0, 0, 0), noErr);
}

TEST(BrowserQuery, NoBrowserAnswersAndTheOutputsStayAsPassed)
{
    CFixedString256 url("http://kept/");
    CFixedString256 title("kept");
    EXPECT_FALSE(GetFrontBrowserURLAndTitle(url, title));
    EXPECT_STREQ(url.c_str(), "http://kept/");
    EXPECT_STREQ(title.c_str(), "kept");
}
