/*
 * Builds small trees of bookmark folders and checks how folders are found and made by name, when
 * two bookmarks count as one, how copies hang together, and in what order URLs are listed. Most
 * trees start from a root folder on the stack and grow through paths that MakePath builds; whole
 * trees are then compared as the text that Dump gives. Parent pointers get close attention,
 * because a folder's path can be right only if each copied, appended or assigned folder points to
 * the folder that now holds it.
 */
#include "CBookmarkGroup.h"

#include "BookmarkTestSupport.h"
#include "CTextBuffer.h"

#include <gtest/gtest.h>

#include <string>

using bookmark_test::Dump;

namespace
{
// Appends the steps in the order given, outermost folder first, so {{"News", "Deep"}, {"Archive",
// ""}} leads to Archive inside News. The second text of each pair is the step's configuration
// name.
CGroupPath MakePath(std::initializer_list<std::pair<const char*, const char*>> inSteps)
{
    CGroupPath path;
    for (const auto& [name, configuration] : inSteps)
        path.AppendStep(name, configuration);
    return path;
}
} // namespace

TEST(CBookmarkGroup, FoldersAreFoundByExactNamesAndMadeOnTheWay)
{
    CBookmarkGroup root;
    CBookmarkGroup* inner = root.FindOrCreatePath(MakePath({{"News", "Deep"}, {"Archive", ""}}));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->mParent, root.FindChild("News"));
    EXPECT_EQ(root.FindChild("News")->mParent, &root);

    // Names are compared byte for byte: a name differing in case is another folder.
    EXPECT_EQ(root.FindChild("news"), nullptr);
    // A lookup that ignored case would return News here, and the dump below would lack its last
    // line.
    CBookmarkGroup* other = root.FindOrCreateChild(CGroupPathStep("news", ""));
    EXPECT_NE(other, root.FindChild("News"));

    // The steps' configuration names are not compared; an existing folder keeps its own.
    EXPECT_EQ(root.FindByPath(MakePath({{"News", "Other"}, {"Archive", "Other"}})), inner);
    EXPECT_EQ(root.FindOrCreatePath(MakePath({{"News", "Other"}})), root.FindChild("News"));
    // A lookup that fails part way gives null and makes nothing: the dump below has no Missing
    // folder.
    EXPECT_EQ(root.FindByPath(MakePath({{"News", ""}, {"Missing", ""}})), nullptr);
    EXPECT_EQ(root.FindByPath(CGroupPath()), &root);

    // Each level is indented by two spaces and the configuration stands in brackets. News still
    // shows Deep although it was asked for with Other.
    EXPECT_EQ(Dump(root), "News [Deep]\n"
                          "  Archive []\n"
                          "news []\n");

    const CGroupPath path = inner->GetPath();
    ASSERT_EQ(path.Count(), 2);
    EXPECT_STREQ(path.Head()->mValue.mName.c_str(), "News");
    EXPECT_STREQ(path.Head()->mValue.mConfigurationName.c_str(), "Deep");
    EXPECT_STREQ(path.Tail()->mValue.mName.c_str(), "Archive");
    // The root adds no step of its own, which is why Archive's path above counts two steps and not
    // three.
    EXPECT_EQ(root.GetPath().Count(), 0);
}

TEST(CBookmarkGroup, SameBookmarkIgnoresWhatFollowsTheLastQuestionHashAndDollar)
{
    const struct
    {
        const char* first;
        const char* second;
        bool same;
    } cases[] = {
        {"http://a.example/page?x=1", "http://a.example/page?y=2", true},
        {"http://a.example/page#top", "http://a.example/page", true},
        {"http://a.example/page$arg", "http://a.example/page$other", true},
        {"http://a.example/page", "http://a.example/Page", false},
        {"http://a.example/one", "http://a.example/two", false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.first) + " / " + test.second);
        ConfiguredURL first, second;
        first.mURLText = test.first;
        second.mURLText = test.second;
        second.mConfigurationName = "Other"; // takes no part in the comparison
        CBookmarkGroup folder;
        // When both count as the same, the second add is dropped and the first text stays in the
        // list.
        folder.AddBookmark(first)->AddBookmark(second);
        EXPECT_EQ(folder.mBookmarks.Count(), test.same ? 1 : 2);
        EXPECT_STREQ(folder.mBookmarks.Head()->mValue.mURLText.c_str(), test.first);
        // Find returns the stored entry, so looking up the second text gives the head entry when
        // the two match.
        EXPECT_EQ(folder.mBookmarks.Find(second),
                  test.same ? &folder.mBookmarks.Head()->mValue : &folder.mBookmarks.Tail()->mValue);
        EXPECT_TRUE(folder.mBookmarks.Contains(second));
        // Remove compares in the same way: the second text takes out the first bookmark when they
        // match, leaving 0 entries, else 1.
        EXPECT_TRUE(folder.mBookmarks.Remove(second));
        EXPECT_EQ(folder.mBookmarks.Count(), test.same ? 0 : 1);
    }
}

TEST(CBookmarkGroup, AddingAtAPathMakesTheFoldersUnlessTheBookmarkIsThere)
{
    CBookmarkGroup root;
    ConfiguredURL bookmark;
    bookmark.mURLText = "http://a.example/";
    bookmark.mConfigurationName = "Deep";
    root.AddBookmarkAtPath(MakePath({{"A", "x"}, {"B", "y"}}), bookmark);
    root.AddBookmarkAtPath(MakePath({{"A", "other"}, {"B", ""}}), bookmark);
    // The check for an existing bookmark covers one folder, not the tree, so the root takes the
    // URL that B already holds.
    root.AddBookmarkAtPath(CGroupPath(), bookmark);
    EXPECT_EQ(Dump(root), "- http://a.example/ [Deep]\n"
                          "A [x]\n"
                          "  B [y]\n"
                          "    - http://a.example/ [Deep]\n");
}

TEST(CBookmarkGroup, CopiesAreDeepAndEachCopiedFolderKnowsItsHolder)
{
    CBookmarkGroup root;
    ConfiguredURL bookmark;
    bookmark.mURLText = "http://inner.example/";
    root.AddBookmarkAtPath(MakePath({{"A", "a"}, {"B", "b"}, {"C", "c"}}), bookmark);
    CBookmarkGroup* a = root.FindChild("A");

    // The copy starts a tree of its own, so it has no parent although the original has one.
    const CBookmarkGroup copy(*a);
    EXPECT_EQ(copy.mParent, nullptr);
    const CBookmarkGroup* copiedB = copy.FindChild("B");
    ASSERT_NE(copiedB, nullptr);
    EXPECT_EQ(copiedB->mParent, &copy);
    EXPECT_EQ(copiedB->FindChild("C")->mParent, copiedB);
    // Emptying the original's list shows that the copy shares no bookmarks with it.
    a->FindChild("B")->FindChild("C")->mBookmarks.Clear();
    EXPECT_EQ(copiedB->FindChild("C")->mBookmarks.Count(), 1);

    // Moving a folder: copy it in elsewhere, then remove the original.
    CBookmarkGroup* target = root.FindOrCreateChild(CGroupPathStep("Target", ""));
    // This stores another copy and returns it; the local one stays outside the tree, as the
    // failing Remove below shows.
    CBookmarkGroup* moved = target->AppendSubgroup(copy);
    EXPECT_EQ(moved->mParent, target);
    EXPECT_TRUE(root.mSubgroups.Remove(a));
    EXPECT_FALSE(root.mSubgroups.Remove(&copy)); // not in the list: identity, not name
    const CBookmarkGroup* c = root.FindByPath(MakePath({{"Target", ""}, {"A", ""}, {"B", ""}, {"C", ""}}));
    ASSERT_NE(c, nullptr);
    const CGroupPath path = c->GetPath();
    EXPECT_EQ(path.Count(), 4);
    EXPECT_STREQ(path.Head()->mValue.mName.c_str(), "Target");

    // Assigning a folder from inside the same folder copies before it clears.
    CBookmarkGroup* outer = root.FindChild("Target");
    *outer = *outer->FindChild("A");
    EXPECT_EQ(Dump(root), "A [a]\n"
                          "  B [b]\n"
                          "    C [c]\n"
                          "      - http://inner.example/ []\n");
    // Assignment replaces the name and contents but not the place in the tree, so Target has
    // become A and still hangs from the root.
    EXPECT_EQ(outer->mParent, &root);
    EXPECT_EQ(outer->FindChild("B")->mParent, outer);
}

TEST(CBookmarkGroup, URLListingPutsAFoldersOwnBookmarksBeforeItsSubfolders)
{
    CBookmarkGroup root;
    // The deepest folder is filled first and the root last, so the expected order cannot come from
    // the order of adding.
    for (const auto& [steps, url] : {std::pair{MakePath({{"A", ""}, {"B", ""}}), "http://ab.example/"},
                                     std::pair{MakePath({{"A", ""}}), "http://a.example/"},
                                     std::pair{MakePath({{"C", ""}}), "http://c.example/"},
                                     std::pair{CGroupPath(), "http://root.example/"}})
    {
        ConfiguredURL bookmark;
        bookmark.mURLText = url;
        root.AddBookmarkAtPath(steps, bookmark);
    }
    CTextBuffer listing("");
    root.AppendBookmarkURLs(listing);
    // A carriage return follows each URL, the last one included.
    EXPECT_EQ(std::string(listing.View()),
              "http://root.example/\rhttp://a.example/\rhttp://ab.example/\rhttp://c.example/\r");
}
