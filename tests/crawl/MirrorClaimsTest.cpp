#include "MirrorClaims.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Place = std::vector<std::string>;

// The claims of one crawl in order: each a disk path ("h/a.html/b.html", the
// last part the file), with the place it gets.
struct Step
{
    const char* path;
    const char* place;
};

Place Split(const std::string& inPath)
{
    Place parts;
    std::size_t start = 0;
    for (std::size_t slash = inPath.find('/'); slash != std::string::npos; slash = inPath.find('/', start))
    {
        parts.push_back(inPath.substr(start, slash - start));
        start = slash + 1;
    }
    parts.push_back(inPath.substr(start));
    return parts;
}
} // namespace

TEST(CMirrorClaims, TheFirstClaimKeepsItsNameAndALaterClashMovesOn)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case kCases[] = {
        {"no clash", {{"h/a.html", "h/a.html"}, {"h/b/c.html", "h/b/c.html"}, {"h/a.html", "h/a.html"}}},
        {"a file, then a folder of its name (and all below it)",
         {{"h/a.html", "h/a.html"},
          {"h/a.html/b.html", "h/a.html~2/b.html"},
          {"h/a.html/x/y.html", "h/a.html~2/x/y.html"},
          {"h/a.html", "h/a.html"}}},
        {"a folder, then a file of its name",
         {{"h/a.html/b.html", "h/a.html/b.html"}, {"h/a.html", "h/a~2.html"}, {"h/README", "h/README"}}},
        {"a name a renamed one took moves on",
         {{"h/a.html/b.html", "h/a.html/b.html"},
          {"h/a.html", "h/a~2.html"},
          {"h/a~2.html", "h/a~2~2.html"},
          {"h/f/x", "h/f/x"},
          {"h/f", "h/f~2"},
          {"h/f~2/z", "h/f~2~2/z"}}},
        {"a name without extension keeps it last", {{"h/d/x", "h/d/x"}, {"h/d", "h/d~2"}}},
        {"hosts and ports are folders like the others", {{"h/8080/a", "h/8080/a"}, {"h/8080", "h/8080~2"}}},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        CMirrorClaims claims;
        for (const Step& step : test.steps)
        {
            SCOPED_TRACE(step.path);
            Place parts = Split(step.path);
            const std::string file = parts.back();
            parts.pop_back();
            EXPECT_EQ(claims.Claim(parts, file), Split(step.place));
        }
    }
}

TEST(CMirrorClaims, RenamedNamesStayWithinTheNameLimit)
{
    const std::string longName(250, 'n');
    EXPECT_EQ(CMirrorClaims::RenamedFile(longName + ".html", 2), std::string(248, 'n') + "~2.html");
    EXPECT_EQ(CMirrorClaims::RenamedFolder(longName + ".html", 12), longName + ".h~12");
    EXPECT_EQ(CMirrorClaims::RenamedFile(".hidden", 2), ".hidden~2");
}

// Claims of a crawl of thousands of URLs are all remembered: each clash is
// still seen, and a renamed place keeps its mark, after the table has grown.
TEST(CMirrorClaims, ClashesAreSeenAmongThousandsOfClaims)
{
    CMirrorClaims claims;
    for (int i = 0; i < 3000; ++i)
    {
        const std::string name = "p" + std::to_string(i) + ".html";
        ASSERT_EQ(claims.Claim({"h", "d"}, name), (Place{"h", "d", name}));
    }
    ASSERT_EQ(claims.Claim({"h", "d", "p7.html"}, "x.html"), (Place{"h", "d", "p7.html~2", "x.html"}));
    for (int i = 0; i < 3000; ++i)
    {
        const std::string name = "p" + std::to_string(i) + ".html";
        ASSERT_EQ(claims.Claim({"h", "d", name}, "y.html"), (Place{"h", "d", name + "~2", "y.html"})) << name;
    }
    // A file of the renamed folder's name is the one in the way now.
    EXPECT_EQ(claims.Claim({"h", "d"}, "p2999.html~2"), (Place{"h", "d", "p2999~2.html~2"}));
    EXPECT_EQ(claims.Claim({"h", "d"}, "p2999.html"), (Place{"h", "d", "p2999.html"}));
}
