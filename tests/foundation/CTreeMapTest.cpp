/*
 * Checks a map and a set that keep their entries in a binary tree for lookup and also remember the
 * order of insertion for walking. The tests look at the root and its children directly, at the
 * static count of free nodes in the pool, and at whether copies are independent of their source.
 */
#include "CTreeMap.h"
#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CTreeSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TextMap = CTreeMap<CFixedString256, CFixedString256>;

TEST(CTreeMap, AddIfAbsentKeepsTheFirstValue)
{
    TextMap map;
    auto* first = map.AddIfAbsent("key", "one");
    auto* second = map.AddIfAbsent("key", "two");
    EXPECT_EQ(first, second);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_STREQ(map.Find("key")->mValue.c_str(), "one");
    EXPECT_EQ(map.Find("missing"), nullptr);
}

TEST(CTreeMap, WalksInInsertionOrderAndFindsByTreeOrder)
{
    TextMap map;
    // Sorted, these keys would be 0, a, ab, b, c, so a walk in tree order could not pass for one
    // in insertion order.
    for (const char* k : {"b", "a", "c", "ab", "0"})
        map.AddIfAbsent(k, k);
    std::vector<std::string> order;
    map.Walk([&](TextMap::Node* node) { order.emplace_back(node->mKey.c_str()); });
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "ab", "0"}));
    for (const char* k : {"b", "a", "c", "ab", "0"})
        EXPECT_NE(map.Find(k), nullptr) << k;
    EXPECT_STREQ(map.Root()->mKey.c_str(), "b");
    EXPECT_STREQ(map.Root()->mLeft->mKey.c_str(), "a");
    EXPECT_STREQ(map.Root()->mRight->mKey.c_str(), "c");
}

TEST(CTreeMap, CharacterKeysOrderAsSignedAndIntegerKeysBySign)
{
    // Read as signed, 0xE9 is 233 - 256 = -23, below the 97 of 'a'; read as unsigned it would land
    // on the right.
    CTreeMap<char, CFixedString32> chars;
    chars.AddIfAbsent('a', "a");
    chars.AddIfAbsent(char(0xE9), "e-acute"); // negative as a signed char: left of 'a'
    EXPECT_STREQ(chars.Root()->mLeft->mKey == char(0xE9) ? "left" : "right", "left");
    EXPECT_STREQ(chars.Find(char(0xE9))->mValue.c_str(), "e-acute");

    CTreeMap<SInt32, char> codes;
    codes.AddIfAbsent(10, 'x');
    codes.AddIfAbsent(-5, 'y');
    EXPECT_EQ(codes.Root()->mLeft->mKey, -5);
}

TEST(CTreeMap, ClearGivesNodesBackAndResetDoesNot)
{
    using Pool = TextMap::Pool;
    TextMap map;
    map.AddIfAbsent("warm", "up"); // make sure a block exists
    map.Clear();
    // Taken after the warm-up because adding a block would raise the count, and the differences
    // below would no longer be just the nodes used.
    const int freeBefore = Pool::FreeCount();
    map.AddIfAbsent("x", "1");
    map.AddIfAbsent("y", "2");
    EXPECT_EQ(Pool::FreeCount(), freeBefore - 2);
    map.Clear();
    EXPECT_EQ(Pool::FreeCount(), freeBefore);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Root(), nullptr);

    map.AddIfAbsent("z", "3");
    map.Reset();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find("z"), nullptr);
    EXPECT_EQ(map.Entries().Count(), 0);
    EXPECT_EQ(Pool::FreeCount(), freeBefore - 1); // the tree node stays out of the pool
}

TEST(CTreeMap, CopiesAreDeep)
{
    TextMap map;
    map.AddIfAbsent("k1", "v1");
    map.AddIfAbsent("k2", "v2");
    TextMap copy(map);
    TextMap::Node* node = map.Find("k1");
    ASSERT_NE(node, nullptr);
    node->mValue.Assign("changed");
    EXPECT_STREQ(copy.Find("k1")->mValue.c_str(), "v1");
    EXPECT_EQ(copy.Count(), 2);
}

TEST(CTreeSet, AssignKeepsOrderAndSelfAssignChangesNothing)
{
    CCharSet set;
    // The space occurs twice, so five characters leave four entries.
    for (char c : std::string(" ,;. "))
        set.AddIfAbsent(c);
    EXPECT_EQ(set.Count(), 4);
    EXPECT_TRUE(set.Contains(';'));
    EXPECT_FALSE(set.Contains('x'));

    // Clearing the target before copying would empty the set here, as source and target are the
    // same.
    set.Assign(set);
    EXPECT_EQ(set.Count(), 4);

    CCharSet other;
    other.AddIfAbsent('q');
    other.Assign(set);
    std::string order;
    other.ForEach([&](const CCharSet::Node* node) { order += node->mKey; });
    // The earlier 'q' is gone, and the order is that of first insertion.
    EXPECT_EQ(order, " ,;.");
}
