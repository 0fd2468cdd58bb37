/*
 * Pins down three parts of a crawl queue: filling a record from a URL, a set that keeps one record
 * per URL in order of first arrival, and a list that takes duplicates unless asked not to. One
 * helper builds records and another flattens a container to its URL strings, so content and order
 * are compared in one step. The copy tests clear the source before looking URLs up in the
 * destination, because lookups still tied to the source's records would fail only then.
 */
#include "CCrawlRecordSet.h"

#include "CCrawlRecordList.h"
#include "CURL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CCrawlRecord Record(const char* inURL, const char* inParent = "")
{
    CCrawlRecord record;
    record.mURL = inURL;
    record.mParentURL = inParent;
    return record;
}

template <typename Container> std::vector<std::string> URLsOf(const Container& inContainer)
{
    std::vector<std::string> urls;
    for (const CCrawlRecord& record : inContainer)
        urls.push_back(record.mURL);
    return urls;
}
} // namespace

TEST(CCrawlRecord, FromURLTakesTextTitleAndParentAndEmptiesTheRest)
{
    CURL url("http://h/a/page.html#top");
    url.mPageTitle = "A page";
    url.mParentURL = "http://h/";
    CCrawlRecord record;
    // Stale values go in first, so the empty results below prove that FromURL overwrites these
    // fields instead of leaving them alone.
    record.mLinkText = "old link";
    record.mLocalURL = "old local";
    record.FromURL(url);
    EXPECT_EQ(record.mURL, "http://h/a/page.html");
    EXPECT_EQ(record.mTitle, "A page");
    EXPECT_EQ(record.mParentURL, "http://h/");
    EXPECT_EQ(record.mLinkText, "");
    EXPECT_EQ(record.mLocalURL, "");
}

TEST(CCrawlRecordSet, KeepsFirstRecordOfEachURLInQueueOrder)
{
    struct Add
    {
        const char* url;
        const char* parent;
        bool added;
    };
    const Add kAdds[] = {
        {"http://h/b.html", "p1", true},  {"http://h/a.html", "p1", true},
        {"http://h/b.html", "p2", false}, // the first record and its parent stay
        {"http://h/A.html", "p2", true},  // case counts
        {"http://H/a.html", "p2", true},  {"http://h/a.html?x", "p2", true},
        {"http://h/a.html", "p3", false},
    };
    CCrawlRecordSet set;
    for (const Add& add : kAdds)
    {
        SCOPED_TRACE(std::string(add.url) + " from " + add.parent);
        // Starts as the opposite of the expected value, so a call that never writes the flag fails
        // instead of passing by luck.
        bool added = !add.added;
        const CCrawlRecord& kept = set.AddIfAbsent(Record(add.url, add.parent), &added);
        EXPECT_EQ(added, add.added);
        EXPECT_EQ(kept.mURL, add.url);
        // Compares addresses: the returned reference must be the stored record itself, which for a
        // refused duplicate is the earlier one.
        EXPECT_EQ(set.Find(add.url), &kept);
    }
    // Seven adds less the two refused ones, b.html from p2 and a.html from p3, leave five.
    EXPECT_EQ(set.Count(), 5);
    EXPECT_EQ(URLsOf(set), (std::vector<std::string>{"http://h/b.html", "http://h/a.html", "http://h/A.html",
                                                     "http://H/a.html", "http://h/a.html?x"}));
    EXPECT_EQ(set.Find("http://h/b.html")->mParentURL, "p1");
    EXPECT_EQ(set.Find("http://h/a.html")->mParentURL, "p1");
    EXPECT_EQ(set.Find("http://h/c.html"), nullptr);
}

TEST(CCrawlRecordSet, CopiesAndHandOversKeepOrderAndLookups)
{
    CCrawlRecordSet next;
    std::vector<std::string> expected;
    // Enough URLs, added in sorted order, for the index to grow several times.
    for (int i = 0; i < 3000; ++i)
    {
        // Counting from 100000 keeps each number six digits long, so text order equals numeric
        // order.
        expected.push_back("http://h/dir/page" + std::to_string(100000 + i) + ".html");
        next.AddIfAbsent(Record(expected.back().c_str()));
    }

    CCrawlRecordSet level;
    level.Assign(next);
    EXPECT_EQ(URLsOf(level), expected);
    next.Clear();
    EXPECT_EQ(next.Count(), 0);
    EXPECT_EQ(next.Find(expected[7]), nullptr);
    // The copy answers from its own records, not the cleared ones.
    for (const std::string& url : expected)
        ASSERT_NE(level.Find(url), nullptr) << url;

    CCrawlRecordSet taken;
    next.AddIfAbsent(Record("http://h/left-over"));
    taken.TakeFrom(level);
    EXPECT_TRUE(level.IsEmpty());
    EXPECT_EQ(level.Find(expected[0]), nullptr);
    EXPECT_EQ(URLsOf(taken), expected);
    EXPECT_EQ(taken.Find(expected[2999])->mURL, expected[2999]);

    CCrawlRecordSet empty;
    taken.Assign(empty);
    EXPECT_EQ(taken.Count(), 0);
    EXPECT_TRUE(URLsOf(taken).empty());
    // Self-assignment of an emptied set must leave it usable, which the add after it shows.
    taken.Assign(taken);
    taken.AddIfAbsent(Record("http://h/again"));
    EXPECT_EQ(URLsOf(taken), std::vector<std::string>{"http://h/again"});
}

TEST(CCrawlRecordList, AppendKeepsDuplicatesAndAppendIfAbsentRefusesThem)
{
    CCrawlRecordList list;
    list.Append(Record("http://h/x", "first"));
    list.Append(Record("http://h/x", "second"));
    EXPECT_FALSE(list.AppendIfAbsent(Record("http://h/x", "third")));
    EXPECT_TRUE(list.AppendIfAbsent(Record("http://h/y", "fourth")));
    EXPECT_EQ(URLsOf(list), (std::vector<std::string>{"http://h/x", "http://h/x", "http://h/y"}));
    EXPECT_EQ(list.FindURL("http://h/x")->mParentURL, "first");

    // A copy is a list of its own: its lookups find its own records.
    CCrawlRecordList copy(list);
    list.Clear();
    ASSERT_NE(copy.FindURL("http://h/y"), nullptr);
    // The y record was appended last, so the lookup must give the address of the copy's own last
    // record, not one in the cleared list.
    EXPECT_EQ(copy.FindURL("http://h/y"), &copy.Back());
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_FALSE(list.ContainsURL("http://h/y"));
}
