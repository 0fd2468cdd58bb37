/*
 * Runs fetches of the URL record against the fixture's local site and checks which fields each
 * kind of request fills, keeps or clears. A test builds a record from a site path, calls one fetch
 * method, then reads the result fields and, through a small helper, the body. Cookie and login
 * state lives in a crawl session that the fetch reaches through its observer, so the session has
 * to be set up before the fetch starts. Two tests need no request of their own: one parses raw
 * header text, the other loads a file from disk.
 */
#include "CURL.h"

#include "CConfiguration.h"
#include "CrawlFixture.h"
#include "HTTPHeaders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

using testing_support::RecordingFetchObserver;

namespace
{
// The string is built by value because the buffer behind the view ends with this function.
std::string Data(const CURL& inURL)
{
    CTextBuffer text;
    inURL.mData.CopyToText(text);
    return std::string(text.View());
}

class CURLFetchTest : public testing_support::CrawlFixture
{
protected:
    void SetUp() override
    {
        // The page carries a Last-Modified date for the date checks. The second path has no
        // suffix, so its type can come only from the Content-Type header.
        Serve({{"/page.html", "<html>page</html>", 200, {{"Last-Modified", "Wed, 09 Jun 2021 10:18:14 GMT"}}},
               {"/a/noext", "picture bytes", 200, {{"Content-Type", "image/png"}}}});
    }
};
} // namespace

TEST_F(CURLFetchTest, AGetFillsTheBodyAndTheResponseFields)
{
    CURL url(URL("/page.html").c_str());
    ASSERT_TRUE(url.Get(10));
    EXPECT_TRUE(url.mSucceeded);
    EXPECT_EQ(Data(url), "<html>page</html>");
    EXPECT_EQ(url.mStatusCode, 200);
    EXPECT_EQ(url.mStatusLine.View(), "HTTP/1.1 200 OK");
    EXPECT_STREQ(url.mContentType.c_str(), "text/html");
    // The body is counted in bytes: 6 for the opening tag, 4 for "page" and 7 for the closing tag
    // make 17.
    EXPECT_STREQ(url.mContentLength.c_str(), "17");
    EXPECT_FALSE(url.mDate.IsEmpty());
    EXPECT_STREQ(url.mLastModifiedText.c_str(), "Wed, 09 Jun 2021 10:18:14 GMT");
    MacTime modified = 0;
    ASSERT_TRUE(ParseHTTPDate(url.mLastModifiedText.c_str(), modified));
    EXPECT_EQ(url.mLastModified, modified);
    // The whole request log is compared, so a second request, such as a HEAD sent before the GET,
    // would fail here.
    EXPECT_EQ(Site().Requests(), std::vector<std::string>{"GET /page.html"});

    CURL echo(URL("/echo").c_str());
    ASSERT_TRUE(echo.Get(10));
    EXPECT_NE(Data(echo).find("User-Agent: Quillfin/Test (X11; Linux; en)"), std::string::npos);
}

TEST_F(CURLFetchTest, APostBodyMakesTheGetAPost)
{
    CURL url(URL("/form").c_str());
    // The body set on the record is what turns the request into a POST; the method called is still
    // a Get. PostForm below takes its body as an argument instead.
    url.mPostBody.Assign("name=x&comment=y");
    ASSERT_TRUE(url.GetWithAgent("Agent/1", 10));
    EXPECT_EQ(Data(url), "name=x&comment=y");

    CURL form(URL("/form").c_str());
    ASSERT_TRUE(form.PostForm("Agent/1", "", "", CTextBuffer("name=z")));
    EXPECT_EQ(Data(form), "name=z");
}

TEST_F(CURLFetchTest, HeadResponsesAndTheirFields)
{
    // The query tells the site how to answer. A HEAD brings no body, yet the length of "abc" still
    // arrives as 3.
    CURL head(URL("/respond?header=Location:%20/next&body=abc").c_str());
    ASSERT_TRUE(head.Head("Agent/1", "", "", 10));
    EXPECT_TRUE(head.mData.IsEmpty());
    EXPECT_STREQ(head.mContentLength.c_str(), "3");
    EXPECT_STREQ(head.mLocation.c_str(), "/next");
    EXPECT_TRUE(head.mLastModifiedText.IsEmpty());
    // Without a Last-Modified header the text stays empty, but the time falls back to the moment
    // of the fetch. The 5 seconds of tolerance allow for the delay before the comparison.
    EXPECT_NEAR(double(head.mLastModified), double(CurrentMacTime()), 5);

    CURL typeOnly(URL("/a/noext").c_str());
    // A marker value: HeadContentType fills the content type and leaves the length and the status
    // code as they were, even when it succeeds.
    typeOnly.mContentLength.Assign("untouched");
    ASSERT_TRUE(typeOnly.HeadContentType("Agent/1", 10));
    EXPECT_STREQ(typeOnly.mContentType.c_str(), "image/png");
    EXPECT_STREQ(typeOnly.mContentLength.c_str(), "untouched");
    EXPECT_EQ(typeOnly.mStatusCode, 0);

    CURL realm(URL("/auth/basic?realm=Members").c_str());
    // The result tells that an answer arrived, not that it was a good one: a 401 returns true, and
    // its realm is kept for the caller.
    ASSERT_TRUE(realm.Head("Agent/1", "", "", 10));
    EXPECT_EQ(realm.mStatusCode, 401);
    EXPECT_STREQ(realm.mRealm.c_str(), "Members");
}

TEST_F(CURLFetchTest, GetAndHeadDecodeEntitiesInTheURL)
{
    // The log must start empty, since the full list of requests is compared below. Sent undecoded,
    // "&amp;status" would reach the site as a parameter called "amp;status".
    Site().ClearRequests();
    CURL get((URL("/respond?body=x&amp;status=200")).c_str());
    ASSERT_TRUE(get.Get(10));
    CURL head((URL("/respond?body=y&amp;status=200")).c_str());
    ASSERT_TRUE(head.Head("Agent/1", "", "", 10));
    EXPECT_EQ(Site().Requests(), (std::vector<std::string>{"GET /respond?body=x&status=200",
                                                           "HEAD /respond?body=y&status=200"}));
}

TEST_F(CURLFetchTest, AFailedFetchLeavesTheRecordAsItWas)
{
    // The test relies on nothing listening on this port, so the connection fails at once. The old
    // values are planted first, because a failed fetch must leave status, type and body alone and
    // clear only the success flag.
    CURL url("http://127.0.0.1:1/x.html");
    url.mStatusCode = 7;
    url.mContentType.Assign("text/old");
    ASSERT_EQ(url.mData.ConcatenateBuffer("old", 3), noErr);
    bool networkError = false;
    EXPECT_FALSE(url.GetObserved(&mObserver, "Agent/1", "", "", 5, &networkError));
    EXPECT_TRUE(networkError);
    EXPECT_FALSE(url.mSucceeded);
    EXPECT_EQ(url.mStatusCode, 7);
    EXPECT_STREQ(url.mContentType.c_str(), "text/old");
    EXPECT_EQ(Data(url), "old");

    // The flag starts as true here, so the check proves that it is written: a scheme that cannot
    // be fetched fails without being a network error.
    CURL mail("mailto:someone@example.com");
    networkError = true;
    EXPECT_FALSE(mail.GetObserved(&mObserver, "Agent/1", "", "", 5, &networkError));
    EXPECT_FALSE(networkError);

    CURL empty(URL("/empty").c_str());
    EXPECT_TRUE(empty.Get(5)); // an empty body is a success
    EXPECT_TRUE(empty.mData.IsEmpty());
}

TEST_F(CURLFetchTest, TheQuickGrabberFetchKeepsTheCrawlsCookiesAndLogin)
{
    mSession.mUseCookies = true;
    mSession.mSiteUser.Assign("user");
    mSession.mSitePassword.Assign("secret");

    CURL set(URL("/a/page.html").c_str());
    // Assign replaces the URL given to the constructor, so the request goes to the cookie path.
    // Decoded, the two values are "a=1" and "b=2; Path=/".
    set.Assign((URL("/cookies/set?c=a%3D1&c=b%3D2%3B%20Path%3D%2F")).c_str());
    ASSERT_TRUE(set.GetForQuickGrabber(&mObserver, 10, nullptr));
    EXPECT_EQ(mSession.mCookies.Count(), 2);

    CURL show(URL("/cookies/show").c_str());
    ASSERT_TRUE(show.GetForQuickGrabber(&mObserver, 10, nullptr));
    EXPECT_EQ(Data(show), "a=1; b=2");

    // The user and password come from the session behind the observer; nothing on the record
    // itself names them.
    CURL login(URL("/auth/basic").c_str());
    ASSERT_TRUE(login.GetForQuickGrabberWithAgent(&mObserver, "Agent/1", 10, nullptr));
    EXPECT_EQ(login.mStatusCode, 200);

    // With cookies off the jar takes nothing and sends nothing.
    mSession.mUseCookies = false;
    CURL more(URL("/cookies/set?c=c%3D3").c_str());
    ASSERT_TRUE(more.GetForQuickGrabber(&mObserver, 10, nullptr));
    EXPECT_EQ(mSession.mCookies.Count(), 2);
    // The jar still holds both cookies at this point, so an empty answer shows that they were held
    // back, not lost.
    CURL quiet(URL("/cookies/show").c_str());
    ASSERT_TRUE(quiet.GetForQuickGrabber(&mObserver, 10, nullptr));
    EXPECT_EQ(Data(quiet), "");

    // Without a crawl there is no login.
    RecordingFetchObserver idle;
    // This observer was given no session, so no login goes out. The fetch still succeeds, with a
    // 401 as its answer.
    CURL anonymous(URL("/auth/basic").c_str());
    ASSERT_TRUE(anonymous.GetForQuickGrabber(&idle, 10, nullptr));
    EXPECT_EQ(anonymous.mStatusCode, 401);
}

TEST_F(CURLFetchTest, RawHeaderText)
{
    mSession.mUseCookies = true;
    CURL url(URL("/a/b/page.html").c_str());
    url.mHeaderText.Assign("HTTP/1.1 200 OK\r\n"
                           "CONTENT-TYPE: text/html\r\n"
                           "Content-Type: text/plain\r\n"
                           "Content-Length: 12\r\n"
                           "Location: http://h/x: y\r\n"
                           "WWW-Authenticate: Basic realm=\"Inner Room\"\r\n"
                           "Set-Cookie: a=1\r\n"
                           "set-cookie: b=2; Path=/\r\n"
                           "Last-Modified: Wed, 09 Jun 2021 10:18:14 GMT\r\n"
                           "\r\n");
    // A marker: parsing header text does not take the status code from the status line, so 99 must
    // survive.
    url.mStatusCode = 99;
    url.ParseHeaderText(&mSession);
    EXPECT_STREQ(url.mContentType.c_str(), "text/html");
    EXPECT_STREQ(url.mContentLength.c_str(), "12");
    EXPECT_STREQ(url.mLocation.c_str(), "http://h/x");
    EXPECT_STREQ(url.mRealm.c_str(), "Inner Room");
    EXPECT_EQ(url.mStatusCode, 99);
    MacTime modified = 0;
    ASSERT_TRUE(ParseHTTPDate("Wed, 09 Jun 2021 10:18:14 GMT", modified));
    EXPECT_EQ(url.mLastModified, modified);
    ASSERT_EQ(mSession.mCookies.Count(), 2);
    CTextBuffer header;
    // Cookie a names no path and gets the folder of the URL that set it, /a/b. Cookie b asked for
    // "/", so the request for "/" below gets b alone.
    mSession.mCookies.BuildCookieHeader("127.0.0.1", "/a/b", false, header);
    EXPECT_EQ(header.View(), "a=1; b=2");
    header.Clear();
    mSession.mCookies.BuildCookieHeader("127.0.0.1", "/", false, header);
    EXPECT_EQ(header.View(), "b=2");

    mSession.mUseCookies = false;
    // The new text has no Last-Modified line, so the text left by the first parse must be gone
    // afterwards. The jar keeps its two cookies because cookies are now off.
    url.mHeaderText.Assign("Set-Cookie: c=3\r\n\r\n");
    url.ParseHeaderText(&mSession);
    EXPECT_EQ(mSession.mCookies.Count(), 2);
    EXPECT_TRUE(url.mLastModifiedText.IsEmpty());
}

TEST_F(CURLFetchTest, HeadWithTypeExtension)
{
    // A marker that shows whether the call wrote its result. A URL that already has a suffix, or
    // that ends in a folder, returns false and leaves it alone.
    CURLString out("unchanged");
    CURL noExtension(URL("/a/noext").c_str());
    ASSERT_TRUE(noExtension.HeadWithTypeExtension("Agent/1", "", "", 10, out));
    EXPECT_EQ(std::string(out.c_str()), URL("/a/noext") + ".png");

    out.Assign("unchanged");
    CURL withSuffix(URL("/page.html").c_str());
    EXPECT_FALSE(withSuffix.HeadWithTypeExtension("Agent/1", "", "", 10, out));
    CURL folder(URL("/a/").c_str());
    EXPECT_FALSE(folder.HeadWithTypeExtension("Agent/1", "", "", 10, out));
    EXPECT_STREQ(out.c_str(), "unchanged");

    // A type with no known extension gets ".html". The extension goes after the whole URL, query
    // included.
    CURL unknown(URL("/respond?type=application/x-unheard-of").c_str());
    ASSERT_TRUE(unknown.HeadWithTypeExtension("Agent/1", "", "", 10, out));
    EXPECT_EQ(std::string(out.c_str()), URL("/respond?type=application/x-unheard-of") + ".html");
}

TEST_F(CURLFetchTest, LoadFromDiskFile)
{
    const auto path = mSandbox.Root() / "local.html";
    // The temporary stream closes at the end of the statement, so the text is on disk before stat
    // and the load read the file.
    std::ofstream(path) << "<html>local</html>";
    FSRef file;
    ASSERT_EQ(FSPathMakeRef(path.string(), file), noErr);
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);

    CURL url("http://h/local.html");
    ASSERT_TRUE(url.LoadFromDiskFile(file));
    EXPECT_TRUE(url.mFromDiskFile);
    EXPECT_EQ(url.mStatusCode, 200);
    EXPECT_EQ(Data(url), "<html>local</html>");
    EXPECT_STREQ(url.mContentLength.c_str(), "18");
    EXPECT_EQ(url.mLastModified, MacTimeFromUnixTime(info.st_mtime));
    // A file has no response date, so both texts show its modification time.
    EXPECT_STREQ(url.mDate.c_str(), url.mLastModifiedText.c_str());

    const auto emptyPath = mSandbox.Root() / "empty.html";
    std::ofstream(emptyPath).flush();
    FSRef emptyFile;
    ASSERT_EQ(FSPathMakeRef(emptyPath.string(), emptyFile), noErr);
    CURL empty("http://h/empty.html");
    // An empty file counts as a failure although the status is 200, unlike an empty body from the
    // site, which Get accepts.
    EXPECT_FALSE(empty.LoadFromDiskFile(emptyFile));
    EXPECT_EQ(empty.mStatusCode, 200);
    EXPECT_TRUE(empty.mData.IsEmpty());
}

TEST_F(CURLFetchTest, TheCookieFileOfOneCrawlIsReadByTheNext)
{
    const std::string folder = (mSandbox.Root() / "logs").string();
    std::filesystem::create_directories(folder);
    CConfiguration configuration;
    configuration.useCookies = true;
    {
        // The first session lives only in this block, so the next one can get its cookies from
        // nowhere but the file.
        CCrawlSession first;
        first.SetStartURL(URL("/").c_str());
        first.TakeSettings(configuration);
        RecordingFetchObserver window;
        window.mSession = &first;
        // Decoded, this sets "kept=1; Max-Age=600" and "session=2". Only the first has a lifetime,
        // so only that one outlives the session.
        CURL set(URL("/cookies/set?c=kept%3D1%3B%20Max-Age%3D600&c=session%3D2").c_str());
        ASSERT_TRUE(set.GetForQuickGrabber(&window, 10, nullptr));
        ASSERT_EQ(first.mCookies.Count(), 2);
        ASSERT_EQ(first.SaveCookies(folder.c_str()), noErr);
    }
    CCrawlSession next;
    next.SetStartURL(URL("/").c_str());
    next.TakeSettings(configuration);
    next.LoadCookies(folder.c_str());
    EXPECT_EQ(next.mCookies.Count(), 1); // a session cookie ends with its crawl
    RecordingFetchObserver window;
    window.mSession = &next;
    CURL show(URL("/cookies/show").c_str());
    ASSERT_TRUE(show.GetForQuickGrabber(&window, 10, nullptr));
    EXPECT_EQ(Data(show), "kept=1");

    // With cookies off the file is neither read nor written.
    configuration.useCookies = false;
    CCrawlSession off;
    off.SetStartURL(URL("/").c_str());
    off.TakeSettings(configuration);
    // The file written above still holds a cookie, so a count of zero shows that the setting
    // stopped the load.
    off.LoadCookies(folder.c_str());
    EXPECT_EQ(off.mCookies.Count(), 0);
}
