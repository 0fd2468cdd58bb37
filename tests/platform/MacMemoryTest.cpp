/*
 * Checks that a handle keeps its leading bytes when it grows and shrinks, that added bytes are
 * zero, and how null and negative sizes are answered.
 */
#include "MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MacMemory, HandleKeepsSizeAndDataAcrossResizing)
{
    Handle h = NewHandleFromData("abc", 3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 3);
    EXPECT_EQ(SetHandleSize(h, 5), noErr);
    EXPECT_EQ(GetHandleSize(h), 5);
    EXPECT_EQ(std::memcmp(*h, "abc\0\0", 5), 0);
    EXPECT_EQ(SetHandleSize(h, 1), noErr);
    EXPECT_EQ(**h, 'a');
    DisposeHandle(h);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(NewHandle(-1), nullptr);
}
