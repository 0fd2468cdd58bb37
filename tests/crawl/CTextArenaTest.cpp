#include "CTextArena.h"
#include "CLevelQueue.h"
#include "CSiteTreeNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

TEST(CTextArena, InternsEachTextOnceAndKeepsEveryViewValid)
{
    CTextArena arena;
    EXPECT_EQ(arena.Intern(""), CTextArena::kEmpty);
    EXPECT_EQ(arena.Find(""), CTextArena::kEmpty);
    EXPECT_EQ(arena.Find("http://h/a"), CTextArena::kAbsent);

    // Enough texts, short and long (a long one takes a block of its own), for
    // blocks to fill and the index to grow many times.
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back("http://h/dir/page" + std::to_string(i) + ".html" +
                        (i % 997 == 0 ? std::string(20000 + i, 'x') : std::string()));
    texts.push_back(std::string("a\0b", 3)); // bytes, not C strings
    texts.push_back("A");
    texts.push_back("a");
    std::vector<CTextArena::Id> ids;
    std::vector<std::string_view> views;
    for (const std::string& text : texts)
    {
        ids.push_back(arena.Intern(text));
        views.push_back(arena.Text(ids.back()));
    }
    EXPECT_EQ(arena.Count(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(arena.Text(ids[i]), texts[i]);
        ASSERT_EQ(views[i], texts[i]) << "a view taken early still names its text";
        ASSERT_EQ(arena.Intern(texts[i]), ids[i]) << "the same text, the same number";
        ASSERT_EQ(arena.Find(texts[i]), ids[i]);
    }
    EXPECT_EQ(arena.Count(), texts.size()) << "nothing kept twice";
    EXPECT_EQ(arena.Find("http://h/dir/page20000.html"), CTextArena::kAbsent);

    // A stored text is kept, not found, and interning it later keeps a copy of its own.
    const CTextArena::Id stored = arena.Store("A page title");
    EXPECT_EQ(arena.Text(stored), "A page title");
    EXPECT_EQ(arena.Find("A page title"), CTextArena::kAbsent);
    const CTextArena::Id interned = arena.Intern("A page title");
    EXPECT_NE(interned, stored);
    EXPECT_EQ(arena.Text(interned), "A page title");
    EXPECT_EQ(arena.Store(""), CTextArena::kEmpty);
}

TEST(CLevelQueue, KeepsEachURLOnceInOrderWithItsFirstParent)
{
    struct Add
    {
        const char* url;
        const char* parent;
        bool added;
    };
    const Add kAdds[] = {
        {"http://h/b.html", "http://h/", true},
        {"http://h/a.html", "http://h/", true},
        {"http://h/b.html", "http://h/x.html", false}, // the first parent stays
        {"http://h/A.html", "http://h/x.html", true},  // case counts
        {"http://h/a.html?x", "", true},
    };
    const auto texts = std::make_shared<CTextArena>();
    CLevelQueue queue(texts);
    for (const Add& add : kAdds)
    {
        SCOPED_TRACE(add.url);
        CCrawlRecord record;
        record.mURL = add.url;
        record.mParentURL = add.parent;
        bool added = !add.added;
        EXPECT_EQ(queue.AddIfAbsent(record, &added), add.added);
        EXPECT_EQ(added, add.added);
        EXPECT_TRUE(queue.Contains(add.url));
    }
    EXPECT_FALSE(queue.Contains("http://h/c.html"));
    std::vector<std::string> walked;
    for (const CLevelQueue::Entry& entry : queue)
        walked.push_back(entry.mURL + " from " + std::string(queue.ParentOf(entry)));
    EXPECT_EQ(walked,
              (std::vector<std::string>{"http://h/b.html from http://h/", "http://h/a.html from http://h/",
                                        "http://h/A.html from http://h/x.html", "http://h/a.html?x from "}));

    // The next level hands its URLs over; one of another arena hands over its texts.
    CLevelQueue next(texts);
    next.TakeFrom(queue);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Contains("http://h/b.html"));
    EXPECT_EQ(next.Count(), 4);
    EXPECT_TRUE(next.Contains("http://h/a.html?x"));
    CLevelQueue own;
    own.TakeFrom(next);
    EXPECT_TRUE(next.IsEmpty());
    ASSERT_EQ(own.Count(), 4);
    EXPECT_EQ(own.URLAt(2), "http://h/A.html");
    EXPECT_EQ(own.ParentOf(own.At(2)), "http://h/x.html");
    own.Clear();
    EXPECT_FALSE(own.Contains("http://h/A.html"));
    EXPECT_EQ(own.begin(), own.end());
}

// The crawl's site tree and level queues keep a URL's text once between them,
// and a folder of many files finds each of them as one of a few does.
TEST(CSiteTreeNode, SharesItsTextsWithTheQueuesAndFindsEveryFileOfABigFolder)
{
    const auto texts = std::make_shared<CTextArena>();
    CSiteTreeNode root(texts);
    CLevelQueue queue(texts);
    std::vector<std::string> urls;
    for (int i = 0; i < 40; ++i)
    {
        CCrawlRecord record;
        record.mURL = "http://h/d/p" + std::to_string(i) + ".html";
        record.mParentURL = "http://h/d/";
        record.mTitle = "Page " + std::to_string(i);
        queue.AddIfAbsent(record);
        EXPECT_TRUE(root.AddGrabbed(std::vector<std::string>{"d"}, record)->ContainsURL(record.mURL));
        urls.push_back(record.mURL);
        // Every file so far, before and after the folder is indexed (past a few files).
        for (const std::string& url : urls)
            ASSERT_TRUE(root.IsGrabbed(std::vector<std::string>{"d"}, url)) << url << " of " << urls.size();
        ASSERT_FALSE(
            root.IsGrabbed(std::vector<std::string>{"d"}, "http://h/d/p" + std::to_string(i + 1) + ".html"));
        ASSERT_FALSE(root.FindChild("d")->AddURL(record)) << "already there";
    }
    // Each URL once, the parent once; the titles are kept beside them.
    EXPECT_EQ(texts->Count(), urls.size() + 1 + urls.size());
    const CSiteTreeNode* folder = root.FindChild("d");
    ASSERT_EQ(folder->Files().Count(), 40);
    EXPECT_EQ(folder->Files().FindURL("http://h/d/p31.html")->mTitle, "Page 31");
    EXPECT_EQ(folder->Files().URLAt(39), "http://h/d/p39.html");
    EXPECT_FALSE(folder->Files().FindURL("http://h/d/").has_value()) << "a parent is no file";
}
