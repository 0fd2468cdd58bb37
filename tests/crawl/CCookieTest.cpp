/*
 * Follows cookies from the text of a Set-Cookie header to the file that carries them to the next
 * crawl. The text is parsed into a cookie or refused, accepted cookies are merged into a jar, and
 * the jar builds the request header for a given host, path and scheme. The jar can also be turned
 * into an array, written as a property list and loaded again. Every test makes its own jars, but
 * expiry is measured against the current clock, so the tests use relative ages or dates far from
 * the present.
 */
#include "CCookie.h"
#include "CCookieJar.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace
{
// The default host and path matter to the expected results: a cookie without usable Domain or Path
// attributes takes "w.site.com" and "/a" from here. The result says whether the cookie was
// accepted.
bool Parse(const char* inValue, CCookie& outCookie, const char* inHost = "w.site.com",
           const char* inPath = "/a", bool inSecure = false)
{
    return outCookie.ParseAttributes(inHost, inPath, inSecure, CTextBuffer(inValue));
}

std::string HeaderFor(const CCookieJar& inJar, const char* inHost, const char* inPath, bool inSecure = false)
{
    CTextBuffer header;
    inJar.BuildCookieHeader(inHost, inPath, inSecure, header);
    // The text is copied into a string because the buffer it views ends with this function.
    return std::string(header.View());
}

void MergeFrom(CCookieJar& ioJar, const char* inValue, const char* inHost, const char* inPath,
               bool inSecure = false)
{
    CCookieList list;
    // The result is not looked at: a refused cookie leaves the list empty, and merging that
    // changes nothing. Tests see a refusal through the jar's count or header.
    ParseSetCookie(CTextBuffer(inValue), inHost, inPath, inSecure, list);
    ioJar.Merge(list);
}
} // namespace

TEST(CCookie, OneHeaderIsOneCookieAndItsAttributesAreNeverCookies)
{
    CCookie cookie;
    // The trailing "b=2" looks like a cookie but stands after the first semicolon, so it is
    // treated as an attribute and ignored, as SameSite is here.
    ASSERT_TRUE(Parse("SID=31d4; Path=/; Domain=.site.com; Expires=Wed, 09 Jun 2021 10:18:14 GMT; HttpOnly; "
                      "SameSite=Lax; b=2",
                      cookie));
    EXPECT_STREQ(cookie.mName.c_str(), "SID");
    EXPECT_EQ(cookie.mValue.View(), "31d4");
    EXPECT_STREQ(cookie.mPath.c_str(), "/");
    EXPECT_STREQ(cookie.mDomain.c_str(), ".site.com");
    EXPECT_STREQ(cookie.mExpiresText.c_str(), "Wed, 09 Jun 2021 10:18:14 GMT");
    MacTime expected = 0;
    ASSERT_TRUE(ParseHTTPDate("Wed, 09 Jun 2021 10:18:14 GMT", expected));
    EXPECT_EQ(cookie.mExpiry, expected);
    EXPECT_TRUE(cookie.mPersistent);
    EXPECT_FALSE(cookie.mSecure);

    CCookieList list;
    EXPECT_TRUE(ParseSetCookie(CTextBuffer("a=1; b=2"), "h", "/", false, list));
    // Must hold before Head() is read on the next line.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list.Head()->mValue.mName.c_str(), "a");
}

TEST(CCookie, ParsingCases)
{
    struct Case
    {
        const char* value;
        const char* host;
        bool secureOrigin;
        bool accepted;
        const char* name;
        const char* cookieValue;
        const char* domain;
        const char* path;
    };
    // Without a usable Domain the cookie keeps the request host, port included, as "h:8080" shows;
    // an empty Domain or a lone dot counts as none. A Domain must be the host or a parent of it,
    // compared without port or case. A public suffix is refused unless it is the host itself:
    // "github.io" fails for "me.github.io" but works for "github.io". A trailing dot is dropped
    // from an accepted domain, part of a numeric address is never a parent, and Secure needs a
    // secure origin.
    const Case cases[] = {
        {"  n = v  ", "w.site.com", false, true, "n", "v", "w.site.com", "/a"},
        {"n=a=b", "w.site.com", false, true, "n", "a=b", "w.site.com", "/a"},
        {"flag", "w.site.com", false, true, "flag", "", "w.site.com", "/a"},
        {"=v", "w.site.com", false, false, "", "", "", ""},
        {"", "w.site.com", false, false, "", "", "", ""},
        {"n=v; Path=/x/y", "w.site.com", false, true, "n", "v", "w.site.com", "/x/y"},
        {"n=v; Path=relative", "w.site.com", false, true, "n", "v", "w.site.com", "/a"},
        {"n=v; Domain=site.com", "w.site.com:8080", false, true, "n", "v", "site.com", "/a"},
        {"n=v; Domain=W.SITE.COM", "w.site.com", false, true, "n", "v", "W.SITE.COM", "/a"},
        {"n=v; Domain=other.com", "w.site.com", false, false, "", "", "", ""},
        {"n=v; Domain=othersite.com", "site.com", false, false, "", "", "", ""},
        {"n=v; Domain=.com", "site.com", false, false, "", "", "", ""},
        // Public suffixes reach every site below them, with or without a trailing dot.
        {"n=v; Domain=.co.uk", "www.example.co.uk", false, false, "", "", "", ""},
        {"n=v; Domain=co.uk.", "www.example.co.uk", false, false, "", "", "", ""},
        {"n=v; Domain=com.", "site.com", false, false, "", "", "", ""},
        {"n=v; Domain=github.io", "me.github.io", false, false, "", "", "", ""},
        {"n=v; Domain=example.co.uk.", "www.example.co.uk", false, true, "n", "v", "example.co.uk", "/a"},
        {"n=v; Domain=github.io", "github.io", false, true, "n", "v", "github.io", "/a"},
        {"n=v; Domain=.", "w.site.com", false, true, "n", "v", "w.site.com", "/a"},
        {"n=v; Domain=localhost", "localhost", false, true, "n", "v", "localhost", "/a"},
        {"n=v; Domain=0.0.1", "127.0.0.1", false, false, "", "", "", ""},
        {"n=v; Secure", "w.site.com", false, false, "", "", "", ""},
        {"n=v; secure", "w.site.com", true, true, "n", "v", "w.site.com", "/a"},
        {"n=v; Domain=", "h:8080", false, true, "n", "v", "h:8080", "/a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        CCookie cookie;
        const bool accepted = Parse(c.value, cookie, c.host, "/a", c.secureOrigin);
        EXPECT_EQ(accepted, c.accepted);
        // A refused cookie has no fields worth comparing, and the empty strings in the refused
        // rows are only fillers. A disagreement has already been reported above.
        if (!accepted || !c.accepted)
            continue;
        EXPECT_STREQ(cookie.mName.c_str(), c.name);
        EXPECT_EQ(cookie.mValue.View(), c.cookieValue);
        EXPECT_STREQ(cookie.mDomain.c_str(), c.domain);
        EXPECT_STREQ(cookie.mPath.c_str(), c.path);
    }
}

TEST(CCookie, ExpiryFromExpiresAndMaxAge)
{
    // Taken before any parsing, so the checks against it allow two seconds for the clock to move
    // on.
    const MacTime now = CurrentMacTime();
    CCookie session;
    ASSERT_TRUE(Parse("n=v", session));
    EXPECT_FALSE(session.mPersistent);
    EXPECT_TRUE(session.mExpiresText.IsEmpty());
    // A session cookie still carries a time, roughly that of parsing. It is mPersistent that keeps
    // this time from being used as an expiry.
    EXPECT_NEAR(double(session.mExpiry), double(now), 2);
    EXPECT_FALSE(session.IsExpiredAt(now + 100000)); // a session cookie lasts the whole crawl

    CCookie aged;
    // Max-Age wins over Expires: the 1970 date alone would make the cookie expired, yet it lives
    // for 60 seconds. The Expires text is kept all the same.
    ASSERT_TRUE(Parse("n=v; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT", aged));
    EXPECT_TRUE(aged.mPersistent);
    EXPECT_NEAR(double(aged.mExpiry), double(now + 60), 2);
    EXPECT_FALSE(aged.IsExpiredAt(now));
    EXPECT_FALSE(aged.mExpiresText.IsEmpty());

    CCookie gone;
    // An expired cookie still parses successfully, because the jar needs it in order to delete the
    // stored cookie it names.
    ASSERT_TRUE(Parse("n=v; Max-Age=0", gone));
    EXPECT_TRUE(gone.IsExpiredAt(now));

    CCookie unreadable;
    // A date that can't be read doesn't refuse the cookie; it becomes a session cookie.
    ASSERT_TRUE(Parse("n=v; Expires=someday", unreadable));
    EXPECT_FALSE(unreadable.mPersistent);

    // Beyond 2040, where 32-bit Mac seconds end.
    CCookie far;
    ASSERT_TRUE(Parse("n=v; Expires=Fri, 01 Jan 2100 00:00:00 GMT", far));
    // Counted from 1904, the year 2100 is about 6.2 billion seconds away, above the 4,294,967,295
    // that 32 bits can hold, so the expiry has to be a wider type.
    EXPECT_GT(far.mExpiry, SInt64(0xFFFFFFFF));
}

TEST(CCookie, CopiesLeaveTheRawLineBehind)
{
    CCookie cookie;
    ASSERT_TRUE(Parse("n=v; Path=/p", cookie));
    // The raw line holds only the name and value, without the attributes.
    EXPECT_EQ(cookie.mRawLine.View(), "n=v");
    CCookie copy(cookie);
    EXPECT_TRUE(copy.mRawLine.IsEmpty());
    EXPECT_STREQ(copy.mPath.c_str(), "/p");
    CCookie assigned;
    // Assignment leaves the target's raw line as it was instead of clearing it, while the copy
    // constructor starts with an empty one. Both carry the other fields over.
    assigned.mRawLine.Assign("kept");
    assigned = cookie;
    EXPECT_EQ(assigned.mRawLine.View(), "kept");
    EXPECT_EQ(assigned.mValue.View(), "v");
}

TEST(DomainMatches, HostsAndDomains)
{
    struct Case
    {
        const char* host;
        const char* domain;
        bool matches;
    };
    // The host comes first and may be longer than the domain, but only at a dot: "othersite.com"
    // ends in "site.com" and still fails. Ports on either side, login details before the host,
    // letter case and a leading dot make no difference. Numeric addresses must match whole, and an
    // empty domain matches nothing.
    const Case cases[] = {
        {"site.com", ".site.com", true},
        {"w.site.com", ".site.com", true},
        {"w.site.com:8080", ".site.com", true},
        {"othersite.com", ".site.com", false},
        {"other.com", ".site.com", false},
        {"h", "h:8080", true},
        {"h:9000", "h:8080", true},
        {"W.Site.Com", "site.com", true},
        {"1.2.3.4", "2.3.4", false},
        {"1.2.3.4", "1.2.3.4", true},
        {"user:pw@site.com:80", "site.com", true},
        {"localhost", "127.0.0.1", false},
        {"site.com", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.host) + " / " + c.domain);
        EXPECT_EQ(DomainMatches(c.host, c.domain), c.matches);
    }
}

TEST(CCookieJar, RequestRuleByPathDomainAndScheme)
{
    CCookieJar jar;
    // With no Path attribute the whole request path becomes the cookie's path, so this one is sent
    // to "/x/y" and below it but not to "/x".
    MergeFrom(jar, "deep=1", "w.site.com", "/x/y");
    MergeFrom(jar, "root=2; Path=/", "w.site.com", "/x/y");
    // Stored with a capital X and still expected for "/x", since paths are compared without regard
    // to case.
    MergeFrom(jar, "upper=3; Path=/X", "w.site.com", "/");
    MergeFrom(jar, "wide=4; Domain=.site.com", "w.site.com", "/");
    MergeFrom(jar, "safe=5; Secure; Path=/", "w.site.com", "/", true);
    // The port is stored with the domain but plays no part in matching, so this cookie also goes
    // to "h" and "h:9000".
    MergeFrom(jar, "port=6", "h:8080", "/");
    MergeFrom(jar, "suffix=7; Domain=.co.uk", "www.example.co.uk", "/"); // refused: a public suffix
    EXPECT_EQ(jar.Count(), 6);

    struct Case
    {
        const char* host;
        const char* path;
        bool secure;
        const char* header;
    };
    // The whole header text is compared, so the order of the cookies counts as well: wide comes
    // before upper although it was merged after it.
    const Case cases[] = {
        {"w.site.com", "/x/y", false, "deep=1; root=2; wide=4; upper=3"},
        {"w.site.com", "/x/y/z", false, "deep=1; root=2; wide=4; upper=3"},
        {"w.site.com", "/x", false, "root=2; wide=4; upper=3"},
        {"w.site.com", "/", false, "root=2; wide=4"},
        {"w.site.com", "/", true, "root=2; wide=4; safe=5"},
        {"site.com", "/", false, "wide=4"},
        {"v.w.site.com", "/", false, "root=2; wide=4"},
        {"othersite.com", "/", false, ""},
        {"h", "/", false, "port=6"},
        {"h:9000", "/", false, "port=6"},
        {"www.other.co.uk", "/", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.host) + c.path);
        EXPECT_EQ(HeaderFor(jar, c.host, c.path, c.secure), c.header);
    }
}

TEST(CCookieJar, LaterCookiesReplaceEarlierOnesOfTheSameKey)
{
    CCookieJar jar;
    MergeFrom(jar, "n=1; Path=/", "h", "/");
    MergeFrom(jar, "n=2; Path=/", "h", "/");
    MergeFrom(jar, "n=3; Path=/p", "h", "/");
    MergeFrom(jar, "n=4; Path=/; Domain=h", "h", "/"); // same domain as the default
    // Name, domain and path together form the key. The cookies with path "/" replaced one another
    // up to n=4, while n=3 has path "/p" and stays beside them. A request for "/p" therefore sends
    // the same name twice.
    EXPECT_EQ(jar.Count(), 2);
    EXPECT_EQ(HeaderFor(jar, "h", "/p"), "n=4; n=3");

    // A cookie whose end has passed deletes the one it names and is not kept.
    MergeFrom(jar, "n=gone; Path=/p; Max-Age=0", "h", "/");
    // The deleting cookie must name the same path: this one removes n=3 and leaves n=4, which the
    // next one takes away. Its value doesn't matter.
    EXPECT_EQ(jar.Count(), 1);
    MergeFrom(jar, "n=gone; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "h", "/");
    EXPECT_EQ(jar.Count(), 0);
    EXPECT_EQ(HeaderFor(jar, "h", "/p"), "");
}

// The browsers' limits: 50 cookies a domain, 3,000 in all, the oldest going
// first; a cookie whose name and value pass 4,096 bytes is refused.
TEST(CCookieJar, KeepsTheBrowsersLimitsAndDropsTheOldest)
{
    CCookieJar jar;
    for (int i = 0; i < 60; ++i)
        MergeFrom(jar, ("c" + std::to_string(i) + "=v; Path=/").c_str(), "h", "/");
    EXPECT_EQ(jar.CountForDomain("h"), CCookieJar::kMaxCookiesPerDomain);
    std::string expected;
    // Sixty cookies went in and fifty stay, so c0 to c9 are gone and the header starts at c10. All
    // share one domain and path, and they appear in the order they were merged.
    for (int i = 10; i < 60; ++i)
        expected += (expected.empty() ? "" : "; ") + ("c" + std::to_string(i) + "=v");
    EXPECT_EQ(HeaderFor(jar, "h", "/"), expected);
    // Replacing a cookie makes it the newest of its domain: c10 outlives c11.
    MergeFrom(jar, "c10=again; Path=/", "h", "/");
    // The domain is already full, so adding c60 pushes out the oldest. After the replacement above
    // that is c11, no longer c10.
    MergeFrom(jar, "c60=v; Path=/", "h", "/");
    const std::string header = HeaderFor(jar, "h", "/");
    EXPECT_NE(header.find("c10=again"), std::string::npos);
    EXPECT_EQ(header.find("c11="), std::string::npos);

    // The name and value may hold 4,096 bytes together, not one more.
    CCookieJar sizes;
    // The equals sign isn't counted: 4 bytes of name and 4,092 of value make exactly 4,096. The
    // next cookie has one byte more and is refused.
    MergeFrom(sizes, ("fits=" + std::string(4092, 'x')).c_str(), "h", "/");
    MergeFrom(sizes, ("long=" + std::string(4093, 'x')).c_str(), "h", "/");
    EXPECT_EQ(sizes.Count(), 1);
    EXPECT_EQ(HeaderFor(sizes, "h", "/").substr(0, 5), "fits=");

    // 3,000 in all: 70 domains of 50 cookies keep the newest 3,000.
    CCookieJar many;
    // This makes 3,500 cookies with no domain above its own limit of 50, so only the total limit
    // drops any. The 500 oldest belong to h0 to h9, which is why h9 ends up empty and h10 still
    // has all of its cookies.
    for (int d = 0; d < 70; ++d)
        for (int i = 0; i < 50; ++i)
            MergeFrom(many, ("c" + std::to_string(i) + "=v").c_str(),
                      ("h" + std::to_string(d) + ".test").c_str(), "/");
    EXPECT_EQ(many.Count(), CCookieJar::kMaxCookies);
    EXPECT_EQ(many.CountForDomain("h9.test"), 0);
    EXPECT_EQ(many.CountForDomain("h10.test"), 50);
    EXPECT_EQ(many.CountForDomain("h69.test"), 50);
    // A copy shares nothing it can change: the original keeps its cookies.
    CCookieJar copy = many;
    MergeFrom(copy, "extra=1", "h69.test", "/");
    EXPECT_EQ(many.CountForDomain("h69.test"), 50);
    // The count alone can't prove the jars separate: adding to a full domain pushes one cookie out
    // and leaves it at 50. Looking for the new name can.
    EXPECT_EQ(HeaderFor(many, "h69.test", "/").find("extra"), std::string::npos);
    EXPECT_NE(HeaderFor(copy, "h69.test", "/").find("extra=1"), std::string::npos);
}

TEST(CCookieJar, ArrayRoundTripKeepsLiveCookiesOnly)
{
    CCookieJar jar;
    MergeFrom(jar, "keep=1; Max-Age=3600; Path=/", "h:8080", "/");
    MergeFrom(jar, "session=2; Path=/", "h:8080", "/");
    MergeFrom(jar, "safe=3; Secure; Max-Age=3600", "h", "/s", true);
    // The value holds a byte above 127, a space and quote marks, all of which must come back
    // unchanged from the array.
    MergeFrom(jar, "bytes=caf\x8e \"q\"; Max-Age=3600", "h", "/");
    CFRef<CFMutableArrayRef> array(jar.ToArray());
    // The array still includes the session cookie; it is the loading that leaves it out.
    ASSERT_EQ(CFArrayGetCount(array), 4);

    CCookieJar loaded;
    loaded.LoadArray(array);
    EXPECT_EQ(loaded.Count(), 3); // the session cookie is not kept between crawls
    // This request isn't secure, so the Secure cookie is loaded but held back. The same request
    // over a secure scheme adds it.
    EXPECT_EQ(HeaderFor(loaded, "h", "/s"), "keep=1; bytes=caf\x8e \"q\"");
    EXPECT_EQ(HeaderFor(loaded, "h", "/s", true), "keep=1; bytes=caf\x8e \"q\"; safe=3");
}

TEST(CCookieJar, LoadingSkipsMalformedElementsAndKeepsTheFirstOfAName)
{
    // An hour ahead, so that a complete element is never dropped for its age and only its form
    // decides.
    const SInt64 future = CurrentMacTime() + 3600;
    CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    // Builds one saved element: five strings, then the expiry as a 64-bit number. A count of 5
    // leaves out the number, which makes the element incomplete. The arrays retain what is
    // appended, so the local references may end with their scope.
    auto element = [&](const char* name, const char* value, int items)
    {
        CFRef<CFMutableArrayRef> e(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        const char* texts[] = {name, value, "h", "/", ""};
        for (int i = 0; i < 5 && i < items; ++i)
        {
            CFRef<CFStringRef> s(CFStringCreateWithCString(nullptr, texts[i], kCFStringEncodingMacRoman));
            CFArrayAppendValue(e, s.Get());
        }
        if (items >= 6)
        {
            CFRef<CFNumberRef> n(CFNumberCreate(nullptr, kCFNumberSInt64Type, &future));
            CFArrayAppendValue(e, n.Get());
        }
        CFArrayAppendValue(array, e.Get());
    };
    element("a", "first", 6);
    element("b", "short", 5);
    // A bare string where an array is expected: the loader has to check the type of an element
    // before reading from it.
    CFRef<CFStringRef> stray(CFStringCreateWithCString(nullptr, "stray", kCFStringEncodingMacRoman));
    CFArrayAppendValue(array, stray.Get());
    // Has the same name, domain and path as the first element. Loading keeps the earlier one, the
    // opposite of Merge, where the later cookie wins.
    element("a", "second", 6);
    element("c", "third", 6);

    CCookieJar jar;
    jar.LoadArray(array);
    EXPECT_EQ(jar.Count(), 2);
    EXPECT_EQ(HeaderFor(jar, "h", "/"), "a=first; c=third");
}

TEST(CCookieJar, TheCookieFileOfOneCrawlIsReadByTheNext)
{
    testing_support::Sandbox sandbox;
    const std::string folder = (sandbox.Root() / "logs").string();
    std::filesystem::create_directories(folder);
    // The login part is dropped from the file name, and the colon before the port becomes a
    // hyphen.
    const std::string path = CookieFilePath(folder.c_str(), "user:pw@h:8080");
    EXPECT_EQ(path, folder + "/h-8080.cookies.plist");

    {
        CCookieJar jar;
        MergeFrom(jar, "login=abc; Max-Age=3600; Path=/", "h:8080", "/");
        CFRef<CFMutableArrayRef> array(jar.ToArray());
        ASSERT_EQ(WriteCookieFile(array.Get(), path), noErr);
    }
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the owner may read or write the file, since its cookies can hold a login.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<?xml"), std::string::npos);
    EXPECT_NE(text.find("<string>login</string>"), std::string::npos);

    CFRef<CFPropertyListRef> list(ReadCookieFile(path));
    // Must hold before the cast below, because a failed read gives an empty reference.
    ASSERT_TRUE(list);
    CCookieJar next;
    next.LoadArray(static_cast<CFArrayRef>(list.Get()));
    EXPECT_EQ(HeaderFor(next, "h", "/"), "login=abc");

    // A file that is not a property list loads nothing.
    std::ofstream(path) << "not a list";
    EXPECT_FALSE(CFRef<CFPropertyListRef>(ReadCookieFile(path)));
    EXPECT_FALSE(CFRef<CFPropertyListRef>(ReadCookieFile(folder + "/missing.plist")));
}
