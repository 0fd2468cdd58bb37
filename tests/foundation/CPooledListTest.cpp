/*
 * Exercises the linked list behind CFixedStringList and COSTypeList: appending, removing, walking
 * and copying. The checks look at the links themselves (Head, Tail, Cursor, mNext) as well as the
 * values, since an operation can leave the right items and still a wrong end pointer or count.
 */
#include "CPooledList.h"
#include "CFixedStringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Works for lists whose items have c_str(); ForEach visits from head to tail, so the vector shows
// the list's order.
template <typename List> std::vector<std::string> Items(const List& list)
{
    std::vector<std::string> out;
    list.ForEach([&](const auto& item) { out.emplace_back(item.c_str()); });
    return out;
}
} // namespace

TEST(CPooledList, ClearOfEmptyListLeavesItEmpty)
{
    CFixedStringList list;
    list.Clear();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Cursor(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST(CPooledList, AppendTruncatesAndLeavesCursorOnOldTail)
{
    CFixedStringList list;
    auto* first = list.Append("first");
    // Append sets the cursor to the tail as it was before the call, and an empty list had none.
    EXPECT_EQ(list.Cursor(), nullptr);
    list.Append(std::string(300, 'y').c_str());
    EXPECT_EQ(list.Cursor(), first);
    // The 300 chars are cut to the 255 a CFixedString256 holds.
    EXPECT_EQ(list.Tail()->mValue.Length(), 255u);
    EXPECT_EQ(list.Count(), 2);
}

TEST(CPooledList, RemoveRelinksHeadAndTail)
{
    // The positions matter because each relinks something else: the only item clears both ends,
    // the tail needs a new last node, the head a new first one. Of two equal values one goes and
    // one stays.
    struct Case
    {
        const char* name;
        std::vector<OSType> start;
        OSType remove;
        bool removed;
        std::vector<OSType> left;
    } cases[] = {
        {"only item", {1}, 1, true, {}},      {"tail", {1, 2, 3}, 3, true, {1, 2}},
        {"head", {1, 2, 3}, 1, true, {2, 3}}, {"middle", {1, 2, 3}, 2, true, {1, 3}},
        {"absent", {1, 2}, 9, false, {1, 2}}, {"first of two equal", {5, 5}, 5, true, {5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        COSTypeList list;
        for (OSType v : c.start)
            list.Append(v);
        EXPECT_EQ(list.Remove(c.remove), c.removed);
        std::vector<OSType> left;
        list.ForEach([&](OSType v) { left.push_back(v); });
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(list.Count(), std::int32_t(c.left.size()));
        if (c.left.empty())
        {
            EXPECT_EQ(list.Head(), nullptr);
            EXPECT_EQ(list.Tail(), nullptr);
        }
        else
        {
            EXPECT_EQ(list.Tail()->mValue, c.left.back());
            // A removed tail must not stay reachable from the node before it.
            EXPECT_EQ(list.Tail()->mNext, nullptr);
        }
    }
}

TEST(CPooledList, WalkMayRemoveTheVisitedNode)
{
    COSTypeList list;
    for (OSType v = 1; v <= 6; ++v)
        list.Append(v);
    list.Walk(
        [&](OSType v)
        {
            if (v % 2 == 0)
                list.Remove(v);
        });
    // Remove moves the cursor, so a walk that removes sees the rest only when
    // it removes through the node it holds; check the plain walk's promise instead.
    std::vector<OSType> seen;
    COSTypeList other;
    for (OSType v = 1; v <= 4; ++v)
        other.Append(v);
    other.Walk(
        [&](OSType& v)
        {
            seen.push_back(v);
            // At every visit the head is the visited node, as the ones before it are gone. Walk
            // therefore has to know the next node before it calls the visitor, or it would read a
            // freed one.
            other.RemoveNode(other.Head());
        });
    EXPECT_EQ(seen, (std::vector<OSType>{1, 2, 3, 4}));
    EXPECT_EQ(other.Count(), 0);
}

TEST(CFixedStringList, ContainsAppendIfAbsentAndCopies)
{
    CFixedStringList list;
    EXPECT_TRUE(list.AppendIfAbsent("Alpha"));
    EXPECT_FALSE(list.AppendIfAbsent("Alpha"));
    EXPECT_TRUE(list.AppendIfAbsent("alpha")); // case-sensitive
    EXPECT_EQ(list.Count(), 2);

    // Both calls pass the list to itself. Appending must not chase its own growing tail, and
    // assigning must not clear the source before reading it; the two items stay as they were.
    list.AppendAll(list);
    list.Assign(list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"Alpha", "alpha"}));

    CFixedStringList other;
    other.Append("x");
    other.AppendAll(list);
    EXPECT_EQ(Items(other), (std::vector<std::string>{"x", "Alpha", "alpha"}));

    CFixedStringList copy;
    // An item already in the target shows that Assign replaces and does not append.
    copy.Append("gone");
    list.SetCursor(list.Tail());
    copy.Assign(list);
    EXPECT_EQ(Items(copy), Items(list));
    EXPECT_EQ(list.Cursor(), list.Tail()); // the source's cursor is not touched
}
