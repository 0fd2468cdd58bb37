/*
 * Checks a table that maps a URL to an entry with a local URL and a parent URL. The tests fill it
 * through FindOrInsert and Set, then read it back through Find, Count and iteration. Entries are
 * handled by reference, and comparing addresses shows that Find returns the stored object itself.
 * Copies and moves are changed separately afterwards, to show that one table's entries are not
 * reached through another.
 */
#include "CRemapTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Flattens the table to one line per entry in iteration order, so a single comparison covers
// order, keys and local URLs; the parent URL is left out.
std::vector<std::string> Listing(const CRemapTable& inTable)
{
    std::vector<std::string> lines;
    for (const CRemapTable::Entry& entry : inTable)
        lines.push_back(std::string(entry.Key()) + " -> " + std::string(entry.LocalURL()));
    return lines;
}
} // namespace

TEST(CRemapTable, FindOrInsertKeepsOneEntryPerURLInInsertionOrder)
{
    struct Remap
    {
        const char* url;
        const char* local; // copied into the entry after FindOrInsert
    };
    const Remap kRemaps[] = {
        {"http://h/start", "http://h/start.html"},
        {"http://h/data", "http://h/data.json"},
        {"http://h/Start", "http://h/Start.txt"}, // case counts
        {"http://h/start", "http://h/start.htm"}, // the same entry, changed
    };
    CRemapTable table;
    for (const Remap& remap : kRemaps)
    {
        SCOPED_TRACE(remap.url);
        // The fourth row repeats the first row's URL, so this returns the entry already there and
        // Set replaces its local URL: four rows leave three entries, with the first still in
        // front.
        CRemapTable::Entry& entry = table.FindOrInsert(remap.url);
        EXPECT_EQ(entry.Key(), remap.url);
        entry.Set(remap.local, "");
        EXPECT_EQ(table.Find(remap.url), &entry);
    }
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(Listing(table), (std::vector<std::string>{"http://h/start -> http://h/start.htm",
                                                        "http://h/data -> http://h/data.json",
                                                        "http://h/Start -> http://h/Start.txt"}));
    EXPECT_EQ(table.Find("http://h/missing"), nullptr);
    // A new entry starts with empty texts.
    const CRemapTable::Entry& fresh = table.FindOrInsert("http://h/new");
    EXPECT_EQ(fresh.LocalURL(), "");
    EXPECT_EQ(fresh.ParentURL(), "");
}

TEST(CRemapTable, CopiesAndMovesAnswerFromTheirOwnEntries)
{
    CRemapTable table;
    for (int i = 0; i < 2000; ++i)
    {
        const std::string url = "http://h/p" + std::to_string(i);
        table.FindOrInsert(url).Set(url + ".html", "");
    }
    // Taken before the move empties the table, since the copy is compared with it later.
    const std::vector<std::string> listing = Listing(table);

    CRemapTable copy(table);
    CRemapTable moved(std::move(table));
    // The moved-from table is left empty, and usable.
    EXPECT_TRUE(table.IsEmpty()); // NOLINT(bugprone-use-after-move): the state after a move is under test
    EXPECT_EQ(table.Find("http://h/p1"), nullptr);
    moved.Find("http://h/p1")->Set("changed", "");
    EXPECT_EQ(copy.Find("http://h/p1")->LocalURL(), "http://h/p1.html");
    EXPECT_EQ(Listing(copy), listing);
    // Steps of 97 sample 21 keys, from p0 to p1940, so lookup is checked across the whole copy.
    for (int i = 0; i < 2000; i += 97)
    {
        const std::string url = "http://h/p" + std::to_string(i);
        ASSERT_NE(copy.Find(url), nullptr) << url;
        EXPECT_EQ(copy.Find(url)->Key(), url);
    }
    moved.Clear();
    EXPECT_EQ(moved.Count(), 0);
    EXPECT_EQ(moved.Find("http://h/p2"), nullptr);
}

TEST(CRemapTable, AnEntryKeepsItsThreeTextsApartWhateverTheySetFrom)
{
    CRemapTable table;
    CRemapTable::Entry& entry = table.FindOrInsert("http://h/d/about");
    entry.Set("about.html", "http://h/d/index.html");
    EXPECT_EQ(entry.Key(), "http://h/d/about");
    EXPECT_EQ(entry.LocalURL(), "about.html");
    EXPECT_EQ(entry.ParentURL(), "http://h/d/index.html");

    // Set again from the entry's own texts, swapped; then emptied in turn.
    entry.Set(entry.ParentURL(), entry.LocalURL());
    EXPECT_EQ(entry.LocalURL(), "http://h/d/index.html");
    EXPECT_EQ(entry.ParentURL(), "about.html");
    // The argument comes from the entry that Set is overwriting, so its text must survive the
    // call.
    entry.Set(entry.LocalURL(), "");
    EXPECT_EQ(entry.LocalURL(), "http://h/d/index.html");
    EXPECT_EQ(entry.ParentURL(), "");
    entry.Set("", entry.LocalURL());
    EXPECT_EQ(entry.LocalURL(), "");
    EXPECT_EQ(entry.ParentURL(), "http://h/d/index.html");
    EXPECT_EQ(entry.Key(), "http://h/d/about");
    EXPECT_EQ(table.Find("http://h/d/about"), &entry) << "the key it is found by never changes";
}
