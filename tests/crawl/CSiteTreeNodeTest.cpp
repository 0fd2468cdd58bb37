/*
 * Checks a tree of folders in which each node holds the records grabbed at its path. AddGrabbed
 * starts from the root, follows path components and makes the folders it lacks; IsGrabbed and
 * FindPath follow the same components to look things up. Shape turns a tree into one string, so a
 * comparison covers names, files, nesting and order together, and the parent links it cannot show
 * are checked separately.
 */
#include "CSiteTreeNode.h"

#include "CURL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CCrawlRecord Record(const char* inURL, const char* inTitle = "")
{
    CCrawlRecord record;
    record.mURL = inURL;
    record.mTitle = inTitle;
    return record;
}

// "name[file file]{child child}" for the folder and, in order, its children.
std::string Shape(const CSiteTreeNode& inNode)
{
    // A nameless root with file u and a folder a holding file v gives "[u]{a[v]}".
    std::string shape = inNode.GetName() + "[";
    bool first = true;
    for (const CCrawlRecord& file : inNode.Files())
    {
        shape += (first ? "" : " ") + file.mURL;
        first = false;
    }
    shape += "]";
    if (!inNode.GetChildren().empty())
    {
        shape += "{";
        first = true;
        for (const auto& child : inNode.GetChildren())
        {
            shape += (first ? "" : " ") + Shape(*child);
            first = false;
        }
        shape += "}";
    }
    return shape;
}

// Checks the links below the given node; the node's own parent is left to the caller.
void ExpectParentsPointUp(const CSiteTreeNode& inNode)
{
    for (const auto& child : inNode.GetChildren())
    {
        EXPECT_EQ(child->GetParent(), &inNode) << child->GetName();
        ExpectParentsPointUp(*child);
    }
}
} // namespace

TEST(CSiteTreeNode, GrabbedURLsGoIntoTheFoldersOfTheirPaths)
{
    // Each URL is added under its own path components, in this order.
    const char* const kURLs[] = {
        "http://h/index.html", // the host's root: the root's files
        "http://h/a/b/page.html",
        "http://h/a/other.html",
        "http://other:81/a/x.html", // another host with the same path shares the folder
        "http://h/A/page.html",     // folder names are case-sensitive
        "http://h/a/b/page.html",   // already grabbed: not added again
        "http://h/a/b/",
    };
    CSiteTreeNode root;
    for (const char* text : kURLs)
    {
        SCOPED_TRACE(text);
        CURL url(text);
        const CCrawlRecord record(url);
        CSiteTreeNode* folder = root.AddGrabbed(url.mPathComponents, record);
        // AddGrabbed returns the record's folder even when the record is already there, as with
        // the second page.html in a/b.
        EXPECT_EQ(folder, root.FindPath(url.mPathComponents));
        EXPECT_TRUE(root.IsGrabbed(url.mPathComponents, record));
    }
    // Seven URLs leave six files: the repeat is dropped, and the URL ending in a/b/ is filed in
    // folder b beside page.html. Folder b is made before other.html reaches a, but a folder's own
    // files are listed ahead of its children.
    EXPECT_EQ(Shape(root), "[http://h/index.html]{a[http://h/a/other.html http://other:81/a/x.html]"
                           "{b[http://h/a/b/page.html http://h/a/b/]} A[http://h/A/page.html]}");
    ExpectParentsPointUp(root);
    EXPECT_EQ(root.GetParent(), nullptr);
}

TEST(CSiteTreeNode, IsGrabbedNeedsTheFolderAndTheURL)
{
    CSiteTreeNode root;
    root.AddGrabbed(std::vector<std::string>{"a", "b"}, Record("http://h/a/b/c.html"));
    struct Case
    {
        std::vector<std::string> path;
        const char* url;
        bool grabbed;
    };
    // A match needs both the exact folder and the exact URL text. The empty path means the root,
    // whose subfolders are not searched.
    const Case kCases[] = {
        {{"a", "b"}, "http://h/a/b/c.html", true},
        {{"a", "b"}, "http://h/a/b/C.html", false},
        {{"a"}, "http://h/a/b/c.html", false}, // the URL is in another folder
        {{"a", "b", "c"}, "http://h/a/b/c.html", false},
        {{"x"}, "http://h/x/c.html", false},
        {{}, "http://h/a/b/c.html", false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.url);
        EXPECT_EQ(root.IsGrabbed(test.path, Record(test.url)), test.grabbed);
        EXPECT_EQ(root.IsGrabbed(test.path, test.url), test.grabbed);
    }
    EXPECT_EQ(root.FindPath(std::vector<std::string>{}), &root);
    EXPECT_EQ(root.FindPath(std::vector<std::string>{"a", "x"}), nullptr);
    // These folders exist already, so MakePath has to return them and not build a second a/b;
    // AddChild below does the same for one name.
    EXPECT_EQ(root.MakePath(std::vector<std::string>{"a", "b"}),
              root.FindPath(std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(root.AddChild("a"), root.FindChild("a"));
}

TEST(CSiteTreeNode, CopyIsDeepAndClearEmptiesTheTree)
{
    CSiteTreeNode root;
    root.AddGrabbed(std::vector<std::string>{"a", "b"}, Record("http://h/a/b/1", "One"));
    root.AddGrabbed(std::vector<std::string>{}, Record("http://h/2"));
    const std::string shape = Shape(root);

    CSiteTreeNode copy(root);
    root.Clear();
    EXPECT_EQ(Shape(root), "[]");
    EXPECT_EQ(root.FindChild("a"), nullptr);
    EXPECT_EQ(Shape(copy), shape);
    // A copied child has to name its parent in the copy; a pointer carried over from the original
    // tree would fail here.
    ExpectParentsPointUp(copy);
    ASSERT_NE(copy.FindPath(std::vector<std::string>{"a", "b"}), nullptr);
    EXPECT_EQ(copy.FindPath(std::vector<std::string>{"a", "b"})->Files().FindURL("http://h/a/b/1")->mTitle,
              "One");
}
