/*
 * Checks strings of fixed capacity, in several sizes, that cut what does not fit instead of
 * failing. Many operations change the string and return it, so the tests chain straight on to
 * c_str() or Length(). Beyond assigning and appending, the tests cover handles, joining and
 * splitting through string lists, comparisons, line output and the pool that serves heap
 * instances. A capacity includes the terminating NUL, so a string of 256 holds at most 255
 * characters.
 */
#include "CFixedString.h"
#include "CFixedStringList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}
} // namespace

TEST(CFixedString, AssigningAndAppendingTruncateAtCapacityLessOne)
{
    const std::string long300 = Repeat('x', 300);
    struct Case
    {
        const char* name;
        // A case is a function so that its work happens inside the loop, under its own trace. It
        // returns a std::string because the fixed string it worked on is gone by then.
        std::function<std::string()> run;
        std::string expected;
    } cases[] = {
        {"assign 300 into 256", [&] { return std::string(CFixedString256(long300.c_str()).c_str()); },
         Repeat('x', 255)},
        {"assign 300 into 32", [&] { return std::string(CFixedString32().Assign(long300.c_str()).c_str()); },
         Repeat('x', 31)},
        {"assign null", [] { return std::string(CFixedString256().Assign(nullptr).c_str()); }, ""},
        {"assign itself",
         []
         {
             // Covers both routes to self-assignment: the operator given the same object, and
             // Assign given a pointer to the string's own storage.
             CFixedString256 s("same");
             const CFixedString256& alias = s;
             s = alias;
             return std::string(s.Assign(s.c_str()).c_str());
         },
         "same"},
        {"assign its own tail",
         []
         {
             // The source lies 5 bytes into the destination, so the text moves to the front within
             // a single buffer.
             CFixedString256 s("head tail");
             return std::string(s.Assign(s.c_str() + 5).c_str());
         },
         "tail"},
        {"append to full 256",
         [&]
         {
             CFixedString256 s(Repeat('a', 255).c_str());
             return std::string(s.Append("zz").c_str());
         },
         Repeat('a', 255)},
        {"append fills exactly",
         [&]
         {
             // 29 characters leave room for 2 of the 31 that fit, so "bc" goes in and 'd' is
             // dropped.
             CFixedString32 s(Repeat('a', 29).c_str());
             return std::string(s.Append("bcd").c_str());
         },
         Repeat('a', 29) + "bc"},
        {"append null at 256", [] { return std::string(CFixedString256("ab").Append(nullptr).c_str()); },
         "ab"},
        {"prepend cuts the old end",
         [&]
         {
             // New text has priority: 3 + 28 = 31, so two of the 30 old letters fall off the end.
             CFixedString32 s(Repeat('o', 30).c_str());
             return std::string(s.Prepend("NEW").c_str());
         },
         "NEW" + Repeat('o', 28)},
        {"assign number", [] { return std::string(CFixedString32().AssignNumber(-2147483647 - 1).c_str()); },
         "-2147483648"},
        {"append number", [] { return std::string(CFixedString256("n=").AppendNumber(42).c_str()); }, "n=42"},
        {"range keeps 31 of 100",
         [&]
         {
             const std::string r = Repeat('r', 100);
             return std::string(CFixedString32(r.data(), r.data() + 99).c_str());
         },
         Repeat('r', 31)},
        {"range stops at NUL",
         []
         {
             // The NUL at index 2 ends the copy although the given range goes on to index 4.
             const char r[] = "ab\0cd";
             return std::string(CFixedString128(r, r + 4).c_str());
         },
         "ab"},
        {"range from null", [] { return std::string(CFixedString128(nullptr, nullptr).c_str()); }, ""},
        {"URL string keeps 2048 bytes",
         [] { return std::string(CURLString(Repeat('u', 2048).c_str()).c_str()); }, Repeat('u', 2048)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST(CFixedString, AppendCharStopsTwoShortOfCapacity)
{
    CFixedString256 s(Repeat('c', 253).c_str());
    // This takes the length from 253 to 254, where AppendChar stops. Append, by contrast, fills a
    // string of this size up to 255.
    s.AppendChar('d');
    EXPECT_EQ(s.Length(), 254u);
    s.AppendChar('e');
    EXPECT_EQ(s.Length(), 254u);

    CFixedString32 filled;
    for (int i = 0; i < 100; ++i)
        filled.AppendChar('f');
    // 32 less 2; the 70 further calls change nothing.
    EXPECT_EQ(filled.Length(), 30u);
}

TEST(CFixedString, AssignHandleTakesBytesAsTheyAre)
{
    const std::string bytes = Repeat('h', 300);
    Handle h = NewHandleFromData(bytes.data(), SInt64(bytes.size()));
    CFixedString256 s;
    // A handle knows its size and needs no NUL, so the limit here comes from the string alone: 255
    // of 300 bytes.
    EXPECT_EQ(s.AssignHandle(h).Length(), 255u);
    DisposeHandle(h);

    Handle withNul = NewHandleFromData("ab\0cd", 5);
    // The comparison ends at the first NUL, so it speaks only for the text in front of it.
    EXPECT_STREQ(s.AssignHandle(withNul).c_str(), "ab");
    DisposeHandle(withNul);

    // A valid handle with no bytes in it, which must clear the "ab" left from before.
    Handle empty = NewHandle(0);
    EXPECT_STREQ(s.AssignHandle(empty).c_str(), "");
    DisposeHandle(empty);
}

TEST(CFixedString, JoinAndSplit)
{
    CFixedStringList list;
    // Join replaces the old content, even when the list is empty and there is nothing to put in
    // its place.
    CFixedString256 joined("stale");
    EXPECT_STREQ(joined.Join(list, ',').c_str(), "");

    list.Append("a");
    list.Append("b");
    list.Append("c");
    EXPECT_STREQ(joined.Join(list, ',').c_str(), "a,b,c");
    // Join leaves the list's cursor at null and not on an item.
    EXPECT_EQ(list.Cursor(), nullptr);

    CFixedString256 text(",,a,,b,");
    // Split first drops the three items already in the list. Separators at the ends or in a row
    // produce no empty items, so this text gives just two.
    text.Split(",", list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Head()->mValue.c_str(), "a");
    EXPECT_STREQ(list.Tail()->mValue.c_str(), "b");
    // The text that is split stays unchanged.
    EXPECT_STREQ(text.c_str(), ",,a,,b,");

    // An empty text still empties the list.
    CFixedString256().Split(",", list);
    EXPECT_EQ(list.Count(), 0);

    // An item of 600 characters would be cut to 255 if it passed through a string of the 256 size
    // on its way to the list.
    CFixedString1024 wide((Repeat('w', 600) + " x").c_str());
    CFixedStringList1024 wideList;
    wide.Split(" ", wideList);
    ASSERT_EQ(wideList.Count(), 2);
    EXPECT_EQ(wideList.Head()->mValue.Length(), 600u);
}

TEST(CFixedString, Predicates)
{
    // An affix longer than the text must fail without looking in front of its start, as with "abc"
    // and "xabc". An empty affix matches at both ends.
    struct Case
    {
        const char* text;
        const char* affix;
        bool ignoreCase;
        bool begins;
        bool ends;
    } cases[] = {
        {"abc", "xabc", false, false, false}, {"abc", "", false, true, true},
        {"ab", "abc", false, false, false},   {"abc", "ab", false, true, false},
        {"abc", "bc", false, false, true},    {"ABC", "ab", true, true, false},
        {"ABC", "bc", true, false, true},     {"ABC", "ab", false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.affix);
        CFixedString256 s256(c.text);
        CFixedString32 s32(c.text);
        CFixedString1024 s1024(c.text);
        EXPECT_EQ(s256.BeginsWith(c.affix, c.ignoreCase), c.begins);
        EXPECT_EQ(s256.EndsWith(c.affix, c.ignoreCase), c.ends);
        EXPECT_EQ(s32.EndsWith(c.affix, c.ignoreCase), c.ends);
        EXPECT_EQ(s1024.EndsWith(c.affix, c.ignoreCase), c.ends);
    }
    EXPECT_TRUE(CFixedString256("Index.HTML").EndsWithNoCase(".html"));
    EXPECT_TRUE(CFixedString256("HTTP://x").BeginsWithNoCase("http://"));
}

TEST(CFixedString, InPlaceTransformations)
{
    // 0xC4 lies outside ASCII and must pass through unchanged.
    CFixedString256 lower("AbC\xC4z");
    EXPECT_STREQ(lower.ToLower().c_str(), "abc\xC4z");

    CFixedString32 replaced("a:b:c");
    EXPECT_STREQ(replaced.ReplaceChar(':', '-').c_str(), "a-b-c");

    // '!' and '~' are the first and last graphic ASCII characters and stay; the space, the tab,
    // the control byte and 0xA5 go.
    CFixedString256 graphic("a b\tc\x01\xA5!~");
    EXPECT_STREQ(graphic.RemoveNonGraphic().c_str(), "abc!~");

    CFixedString256 unchanged("a%41b");
    EXPECT_STREQ(unchanged.Decode(2).c_str(), "a%41b");
}

TEST(CFixedString, ComparesTextNotAddresses)
{
    CFixedString256 a("same"), b("same");
    CFixedString32 c("same");
    EXPECT_TRUE(a == b);
    // Strings of different capacity compare by their text too.
    EXPECT_TRUE(a == c);
    EXPECT_TRUE(a == "same");
    EXPECT_FALSE(a == "other");
}

TEST(CFixedString, LineOutput)
{
    char buffer[32] = "x";
    // The line goes behind the text already in the buffer, followed by a newline.
    CFixedString32("line").AppendLineTo(buffer);
    EXPECT_STREQ(buffer, "xline\n");

    // mkstemp writes the final name over the X characters, so this has to be an array and not a
    // pointer to a literal.
    char path[] = "/tmp/quillfin-writeline-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(CFixedString256("first").WriteLine(fd), noErr);
    EXPECT_EQ(CFixedString256("second").WriteLine(fd), noErr);
    char read[32] = {};
    // pread takes its own offset, so the position after the two writes does not matter: 6 + 7 = 13
    // bytes. The read leaves the last zero of the array in place as the terminator.
    ASSERT_EQ(pread(fd, read, sizeof read - 1, 0), 13);
    EXPECT_STREQ(read, "first\nsecond\n");
    close(fd);
    unlink(path);
    // No open file has descriptor -1, so the write fails and is reported as ioErr.
    EXPECT_EQ(CFixedString256("x").WriteLine(-1), ioErr);
}

TEST(CFixedString, HeapInstancesComeFromThePool)
{
    auto* first = new CFixedString128("one");
    delete first;
    // The address check below holds only if no other CFixedString128 is allocated on the heap
    // between the delete and this line.
    auto* second = new CFixedString128("two");
    EXPECT_EQ(first, second); // last freed, first handed out again
    EXPECT_STREQ(second->c_str(), "two");
    delete second;
    EXPECT_STREQ(CFixedString256::Empty().c_str(), "");
    // Apply calls the function with the string and passes the two numbers on: 5 + 2 * 3 = 11.
    EXPECT_EQ(CFixedString256("Apply").Apply([](const CFixedString256& s, SInt32 a, SInt32 b)
                                             { return SInt32(s.Length()) + a * b; },
                                             2, 3),
              11);
}
