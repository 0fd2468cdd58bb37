/*
 * Pins down the behaviour the program expects of the CoreFoundation calls: reference counts, text
 * conversion, numbers, collections, data, dates and UUID text. Most objects come from a Create
 * call and sit in a CFRef, which gives up the reference at the end of its scope; the first test
 * also counts by hand to show who holds what. Values are compared in two ways, with CFEqual for
 * content and with plain equality where the very same object is expected.
 */
#include "CoreFoundation.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CoreFoundation, ReferencesAreCountedAndTypesTold)
{
    // Held as a plain reference and not in a CFRef, so that each count below comes from a call in
    // sight. Creation counts as one, which the last CFRelease gives back.
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, "abc", kCFStringEncodingMacRoman);
    EXPECT_EQ(CFGetRetainCount(text), 1);
    CFRetain(text);
    EXPECT_EQ(CFGetRetainCount(text), 2);
    CFRelease(text);
    EXPECT_EQ(CFGetTypeID(text), CFStringGetTypeID());
    {
        // The inner scope ends the array's life before the next count. Releasing the array lets go
        // of the text it held, taking the count from 2 back to 1.
        CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
        CFArrayAppendValue(array, text);
        EXPECT_EQ(CFGetRetainCount(text), 2); // the array holds one
        EXPECT_EQ(CFGetTypeID(array.Get()), CFArrayGetTypeID());
    }
    EXPECT_EQ(CFGetRetainCount(text), 1);
    CFRelease(text);

    EXPECT_EQ(CFSTR("key"), CFSTR("key")); // one object per literal
    CFRelease(CFSTR("key"));               // which no release can free
    EXPECT_EQ(CFStringGetLength(CFSTR("key")), 3);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
}

TEST(CoreFoundation, StringsConvertCompareAndFind)
{
    CFRef<CFMutableStringRef> text(CFStringCreateMutable(kCFAllocatorDefault, 0));
    // The two bytes C3 A9 are one character in UTF-8. Length counts characters: 4 for the word and
    // 11 for the text appended next, 15 in all.
    CFStringAppendCString(text, "caf\xC3\xA9", kCFStringEncodingUTF8);
    CFStringAppend(text, CFSTR(" Index.HTML"));
    EXPECT_EQ(CFStringGetLength(text), 15);
    EXPECT_EQ(CFStringGetCharacterAtIndex(text, 3), 0x00E9);

    char buffer[32];
    ASSERT_TRUE(CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    // The same character is the single byte 8E in MacRoman. The space after it ends the hex escape
    // in the literal.
    EXPECT_STREQ(buffer, "caf\x8E Index.HTML");
    // The text needs 15 bytes and a terminator, so 5 fail. With room enough, ASCII fails on the
    // next line because it has no accented e.
    EXPECT_FALSE(CFStringGetCString(text, buffer, 5, kCFStringEncodingMacRoman)); // too small
    EXPECT_FALSE(CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingASCII));

    const CFRange found = CFStringFind(text, CFSTR("index"), kCFCompareCaseInsensitive);
    // The word and its space take offsets 0 to 4, so the match starts at 5. Without the
    // case-insensitive flag "index" does not match "Index".
    EXPECT_EQ(found.location, 5);
    EXPECT_EQ(CFStringFind(text, CFSTR("index"), 0).location, kCFNotFound);
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("ABC"), kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(CFSTR("abc"), CFSTR("abd"), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(CFSTR("abcd"), CFSTR("abc"), 0), kCFCompareGreaterThan);
    EXPECT_TRUE(CFStringHasSuffix(text, CFSTR(".HTML")));

    // The range is a start and a length, so the first five characters go and "Index.HTML" is left
    // to take the new beginning.
    CFStringDelete(text, CFRangeMake(0, 5));
    CFStringInsert(text, 0, CFSTR("My "));
    CFRef<CFStringRef> copy(CFStringCreateCopy(kCFAllocatorDefault, text));
    EXPECT_TRUE(CFEqual(copy, CFSTR("My Index.HTML")));

    // A character MacRoman lacks fails the conversion, or takes the loss byte.
    CFRef<CFStringRef> chinese(
        CFStringCreateWithCString(kCFAllocatorDefault, "a\xE4\xB8\xAD", kCFStringEncodingUTF8));
    EXPECT_FALSE(CFStringGetCString(chinese, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    CFIndex used = 0;
    // The result counts characters converted and used counts bytes written. Here both are 2, since
    // the character MacRoman lacks becomes one '?'.
    EXPECT_EQ(CFStringGetBytes(chinese, CFRangeMake(0, 2), kCFStringEncodingMacRoman, '?', false,
                               reinterpret_cast<UInt8*>(buffer), sizeof buffer, &used),
              2);
    EXPECT_EQ(std::string(buffer, std::size_t(used)), "a?");
}

TEST(CoreFoundation, NumbersConvertOnlyWithoutLoss)
{
    // Above the 32-bit limit of 2147483647, so reading it as SInt32 must fail instead of giving a
    // cut-off number.
    const SInt64 big = 5000000000LL;
    CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &big));
    SInt32 small = 0;
    EXPECT_FALSE(CFNumberGetValue(number, kCFNumberSInt32Type, &small));
    SInt64 back = 0;
    EXPECT_TRUE(CFNumberGetValue(number, kCFNumberSInt64Type, &back));
    EXPECT_EQ(back, big);

    const double half = 2.5, two = 2.0;
    CFRef<CFNumberRef> fraction(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &half));
    CFRef<CFNumberRef> whole(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &two));
    // 2.5 can't become an integer without losing its half, so that conversion is refused.
    EXPECT_TRUE(CFNumberIsFloatType(fraction));
    EXPECT_FALSE(CFNumberGetValue(fraction, kCFNumberSInt32Type, &small));
    const SInt32 twoInt = 2;
    CFRef<CFNumberRef> integer(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &twoInt));
    EXPECT_TRUE(CFEqual(whole, integer));
    // 2.0 and 2 count as equal although created from different types, so their hashes must agree
    // too, or a hashed lookup could miss one with the other.
    EXPECT_EQ(CFHash(whole), CFHash(integer));
}

TEST(CoreFoundation, DictionariesKeepKeysAndOrder)
{
    CFRef<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFRef<CFMutableStringRef> key(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, CFSTR("b")));
    CFDictionarySetValue(dictionary, key, CFSTR("first"));
    CFDictionarySetValue(dictionary, CFSTR("a"), kCFBooleanTrue);
    CFDictionaryAddValue(dictionary, CFSTR("a"), kCFBooleanFalse); // present: kept
    CFStringAppend(key, CFSTR("x"));                               // the dictionary copied its key
    // Found with another string object than the one stored, so keys match by content. Had the
    // dictionary kept the mutable key itself, it would now read "bx" and this would fail.
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dictionary, CFSTR("b")), CFSTR("first")));
    EXPECT_EQ(CFDictionaryGetValue(dictionary, CFSTR("a")), kCFBooleanTrue);

    CFRef<CFStringRef> lookup(CFStringCreateWithCString(kCFAllocatorDefault, "c", kCFStringEncodingUTF8));
    CFDictionarySetValue(dictionary, lookup, CFSTR("third"));
    // The keys went in as b, a, c. Taking out b must leave the others in order of insertion, which
    // the checks by index depend on.
    CFDictionaryRemoveValue(dictionary, CFSTR("b"));
    ASSERT_EQ(CFDictionaryGetCount(dictionary), 2);
    const void* keys[2];
    // Null for the values means only the keys are wanted.
    CFDictionaryGetKeysAndValues(dictionary, keys, nullptr);
    EXPECT_TRUE(CFEqual(keys[0], CFSTR("a")));
    EXPECT_TRUE(CFEqual(keys[1], CFSTR("c")));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dictionary, CFSTR("c")), CFSTR("third")));

    // The copy has its own entries: equal at first, and no longer equal once the original's "c" is
    // replaced.
    CFRef<CFDictionaryRef> copy(CFDictionaryCreateCopy(kCFAllocatorDefault, dictionary));
    EXPECT_TRUE(CFEqual(copy, dictionary));
    CFDictionaryReplaceValue(dictionary, CFSTR("c"), CFSTR("changed"));
    EXPECT_FALSE(CFEqual(copy, dictionary));
}

TEST(CoreFoundation, ArraysDataAndDates)
{
    CFRef<CFMutableArrayRef> array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    CFArrayAppendValue(array, CFSTR("a"));
    CFArrayAppendValue(array, CFSTR("c"));
    CFArrayInsertValueAtIndex(array, 1, CFSTR("b"));
    EXPECT_EQ(CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, 3), CFSTR("c")), 2);
    CFArrayRemoveValueAtIndex(array, 0);
    EXPECT_EQ(CFArrayGetCount(array), 2);
    // After the removal two values are left, b and c. An index past the end gives null here
    // instead of stopping the program.
    EXPECT_EQ(CFArrayGetValueAtIndex(array, 5), nullptr);
    // Source and target are the same array. The range covers the two values there at the start, so
    // the count ends at 4.
    CFArrayAppendArray(array, array, CFRangeMake(0, 2));
    EXPECT_EQ(CFArrayGetCount(array), 4);

    CFRef<CFMutableDataRef> data(CFDataCreateMutable(kCFAllocatorDefault, 0));
    CFDataAppendBytes(data, reinterpret_cast<const UInt8*>("hello"), 5);
    // The bytes go from "hello" to "hippo" as the three from offset 1 are replaced, then to "hipp"
    // when the one at offset 4 is deleted.
    CFDataReplaceBytes(data, CFRangeMake(1, 3), reinterpret_cast<const UInt8*>("ipp"), 3);
    CFDataDeleteBytes(data, CFRangeMake(4, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                          std::size_t(CFDataGetLength(data))),
              "hipp");
    // Growing from 4 to 6 bytes must fill the new ones with zero; offset 5 is the last of them.
    CFDataSetLength(data, 6);
    EXPECT_EQ(CFDataGetBytePtr(data)[5], 0);

    // Absolute time counts seconds from the start of 2001 in UTC, so 0 describes that moment.
    CFRef<CFDateRef> date(CFDateCreate(kCFAllocatorDefault, 0));
    CFRef<CFStringRef> description(CFCopyDescription(date));
    EXPECT_TRUE(CFEqual(description, CFSTR("2001-01-01 00:00:00 +0000")));
    EXPECT_GT(CFAbsoluteTimeGetCurrent(), 7e8); // after 2023
}

TEST(CoreFoundation, UUIDTextsAreVersionFourAndDiffer)
{
    const std::string a = NewUUIDText(), b = NewUUIDText();
    // 32 hexadecimal digits and four hyphens. It is an ASSERT because the checks below index into
    // the text.
    ASSERT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
    // In the 8-4-4-4-12 layout, offset 14 opens the third group, where the version digit stands.
    EXPECT_EQ(a[14], '4');
    EXPECT_EQ(a[8], '-');
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
}
