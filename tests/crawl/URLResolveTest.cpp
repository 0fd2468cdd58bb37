#include "URLResolve.h"

#include "URLSyntax.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ResolveCase
{
    const char* page;
    const char* link;
    const char* resolved;
};

const ResolveCase kResolveCases[] = {
    // Links found on a page in a folder.
    {"http://h/a/b/p.html", "x.html", "http://h/a/b/x.html"},
    {"http://h/a/b/p.html", "/y.html", "http://h/y.html"},
    {"http://h/a/b/p.html", "../z.html", "http://h/a/z.html"},
    {"http://h/a/b/p.html", "../../../z.html", "http://h/z.html"},
    {"http://h/a/b/p.html", "./q.html", "http://h/a/b/q.html"},
    {"http://h/a/b/p.html", "//cdn.example/img.gif", "http://cdn.example/img.gif"},
    {"http://h/a/b/p.html", "https://o/x", "https://o/x"},
    {"http://h/a/b/p.html", "sub/../x.html", "http://h/a/b/x.html"},
    {"http://h/a/b/p.html", ".", "http://h/a/b/"},
    {"http://h/a/b/p.html", "..", "http://h/a/"},
    {"http://h/a/b/p.html", "", "http://h/a/b/p.html"},
    {"http://h/d1/d2/p.html", "../a/../b.html", "http://h/d1/b.html"},
    // Query-only links keep the file; fragments keep the whole page.
    {"http://h/a/p.html?x=1", "?q=2", "http://h/a/p.html?q=2"},
    {"http://h/a/p.html?x=1", "#top", "http://h/a/p.html?x=1#top"},
    {"http://h/a/p.html?x=1", "", "http://h/a/p.html?x=1"},
    {"http://o/dir/", "#top", "http://o/dir/#top"},
    {"http://o/dir/", "img/a.gif", "http://o/dir/img/a.gif"},
    // The page's query and fragment never leak into a link.
    {"http://h/a/p.html?u=/x/y#f", "z.html", "http://h/a/z.html"},
    // Ports, IPv4 hosts and user names stay with the page's authority.
    {"http://h:8080/a/p.html", "x.html", "http://h:8080/a/x.html"},
    {"http://10.0.0.1:81/a/", "../b/c.gif", "http://10.0.0.1:81/b/c.gif"},
    {"http://u:pw@h/a/p", "q", "http://u:pw@h/a/q"},
    // A page without a path.
    {"http://h", "x.html", "http://h/x.html"},
    {"http://h", "?q", "http://h?q"},
    // "$" arguments are part of the path.
    {"http://h/a/p.nsf$open", "q$x", "http://h/a/q$x"},
    // A "://" inside a query does not make a link absolute.
    {"http://h/a/p.html", "go.cgi?u=http://o/x", "http://h/a/go.cgi?u=http://o/x"},
    // Links with a scheme of their own.
    {"http://h/a/p.html", "HTTP://O/a/./b/../c", "HTTP://O/a/c"},
    {"http://h/a/p.html", "mailto:ann@example.com", "mailto:ann@example.com"},
    {"http://h/a/p.html", "javascript:void(0)", "javascript:void(0)"},
    // The page's scheme, in lower case.
    {"https://h/p.html", "x.html", "https://h/x.html"},
    {"HTTPS://h/p.html", "x.html", "https://h/x.html"},
    {"ftp://f/pub/", "x.zip", "ftp://f/pub/x.zip"},
    {"https://h/p.html", "//o/i.gif", "https://o/i.gif"},
    // Pages without a known scheme give a result that begins with "//".
    {"gopher://h/a/p", "x", "//h/a/x"},
    {"w.site.com/a/p.html", "x.html", "//w.site.com/a/x.html"},
    {"gopher://h/a/p", "//o/x", "//o/x"},
};

TEST(URLResolveTest, ResolvesLinksAgainstThePage)
{
    for (const ResolveCase& c : kResolveCases)
    {
        SCOPED_TRACE(std::string(c.page) + " + " + c.link);
        CURLString out("stale");
        EXPECT_TRUE(ResolveRelativeURL(c.page, c.link, out));
        EXPECT_STREQ(out, c.resolved);
        // A page's resolver, split once, gives the same answer.
        EXPECT_EQ(CLinkResolver(c.page).Resolve(c.link), c.resolved);
    }
}

// The reference resolution examples of RFC 3986 section 5.4.
TEST(URLResolveTest, FollowsTheExamplesOfRFC3986)
{
    const char* const kBase = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    CLinkResolver resolver;
    resolver.Reset(kBase);
    for (const auto& [link, resolved] : cases)
    {
        SCOPED_TRACE(link);
        EXPECT_EQ(ResolveRelativeURL(std::string_view(kBase), std::string_view(link)), resolved);
        EXPECT_EQ(resolver.Resolve(link), resolved);
    }
}

TEST(URLResolveTest, RefusesResultsLongerThanTheLimit)
{
    const std::string page = "http://h/" + std::string(1000, 'd') + "/p.html";
    const std::string fits(kMaxURLLength - (page.size() - 6), 'x'); // replaces "p.html"
    CURLString out;
    ASSERT_TRUE(ResolveRelativeURL(page.c_str(), fits.c_str(), out));
    EXPECT_EQ(out.Length(), kMaxURLLength);

    const std::string tooLong = fits + "x";
    out = "stale";
    EXPECT_FALSE(ResolveRelativeURL(page.c_str(), tooLong.c_str(), out));
    EXPECT_STREQ(out, "");
}

TEST(URLResolveTest, IsRelativeURL)
{
    EXPECT_TRUE(IsRelativeURL("a/b.html"));
    EXPECT_TRUE(IsRelativeURL("/a"));
    EXPECT_TRUE(IsRelativeURL("mailto:x@y"));
    EXPECT_FALSE(IsRelativeURL("http://h/"));
    EXPECT_FALSE(IsRelativeURL("go.cgi?u=http://o/"));
}

TEST(URLSyntaxTest, RemovesDotSegments)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c/./../../g", "/a/g"},
        {"mid/content=5/../6", "mid/6"},
        {"/../../moo", "/moo"},
        {"/a/..", "/"},
        {"/a/.", "/a/"},
        {"", ""},
        {"..", ""},
        {"/a//../b", "/a/b"},
    };
    for (const auto& [path, removed] : cases)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(RemoveDotSegments(path), removed);
    }
}
} // namespace
