/*
 * Writes property lists to bytes and reads them back, in XML and in binary form, then checks that
 * damaged input gives null instead of a value. MakeSample supplies one dictionary with every kind
 * of value for the round trip and the mutability test. BinaryList and UTF16Object assemble binary
 * lists by hand, since the refusal test needs contents that a writer would not readily produce.
 * CFRef holds most of the created objects and releases them at the end of their scope.
 */
#include "PropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Returns a reference the caller owns: wrap it in a CFRef or hand it to something that releases
// it.
CFStringRef Text(const char* inUTF8)
{
    return CFStringCreateWithCString(nullptr, inUTF8, kCFStringEncodingUTF8);
}

// A dictionary holding one value of every kind.
CFMutableDictionaryRef MakeSample()
{
    // These callbacks make the dictionary retain what it holds and compare keys by value, so a key
    // created separately still finds its entry. The caller owns the returned dictionary.
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // Takes over the caller's reference to value: the dictionary retains its own, so this one is
    // released. Whatever is passed must therefore be owned by the caller.
    auto put = [&](const char* key, CFTypeRef value)
    {
        CFRef<CFStringRef> k(Text(key));
        CFDictionarySetValue(root, k.Get(), value);
        CFRelease(value);
    };
    put("text", Text("Café “quoted” <&>"));
    // One value below zero and one, 2^40, that does not fit in 32 bits, so lost signs and narrowed
    // integers show up.
    const SInt64 negative = -5, big = 1LL << 40;
    put("negative", CFNumberCreate(nullptr, kCFNumberSInt64Type, &negative));
    put("big", CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
    const double real = 2.5;
    put("real", CFNumberCreate(nullptr, kCFNumberFloat64Type, &real));
    // The boolean constants are shared objects not created here, so an extra retain balances the
    // release in put.
    put("yes", CFRetain(kCFBooleanTrue));
    put("no", CFRetain(kCFBooleanFalse));
    put("date", CFDateCreate(nullptr, 123456789.0)); // XML dates keep whole seconds
    const UInt8 bytes[] = {0, 1, 0xFF, 'x'};
    put("data", CFDataCreate(nullptr, bytes, 4));
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFRef<CFStringRef> item(Text("item"));
    CFArrayAppendValue(array, item.Get());
    CFMutableDictionaryRef empty = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    CFArrayAppendValue(array, empty);
    // The array keeps its own reference to the empty dictionary. The array itself is not released
    // here because put does that.
    CFRelease(empty);
    put("array", array);
    return root;
}

// A binary property list of the given objects (each its encoded bytes, the first
// the top object), with one-byte offsets and object references.
std::string BinaryList(const std::vector<std::string>& inObjects)
{
    std::string bytes = "bplist00";
    std::string offsets;
    for (const std::string& object : inObjects)
    {
        // The offset counts from the start of the data, so the first object is at 8, behind the
        // header. One byte holds it, so every object must start below 256. A 3-byte dictionary, a
        // 7-byte text and a 2-byte text start at 8, 11 and 18, with the table at 20.
        offsets.push_back(char(bytes.size()));
        bytes += object;
    }
    const std::size_t table = bytes.size();
    bytes += offsets;
    // The 32-byte trailer: six zero bytes, the sizes of an offset and of a reference (1 each),
    // then three big-endian 64-bit numbers: object count, index of the top object, position of the
    // offset table.
    bytes += std::string(6, '\0') + "\x01\x01";
    for (const std::uint64_t field :
         {std::uint64_t(inObjects.size()), std::uint64_t(0), std::uint64_t(table)})
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(char((field >> shift) & 0xFF));
    return bytes;
}

// Encodes a text as a marker, a count of 16-bit units and the units, high byte first. Up to 14
// units the count sits in the marker's low half, so 3 units give 63. From 15 on the marker is 6F
// and the count follows as an integer object: 16 units give 6F 10 10. The single count byte limits
// the text to 255 units.
std::string UTF16Object(const std::u16string& inText)
{
    std::string object;
    if (inText.size() < 15)
        object.push_back(char(0x60 | inText.size()));
    else
        object += std::string("\x6F\x10", 2) + char(inText.size());
    for (const char16_t c : inText)
        object += {char(c >> 8), char(c & 0xFF)};
    return object;
}
} // namespace

TEST(PropertyList, RoundTripsEveryKindInBothFormats)
{
    CFRef<CFMutableDictionaryRef> sample(MakeSample());
    for (const CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0})
    {
        SCOPED_TRACE(format);
        std::vector<char> bytes;
        ASSERT_TRUE(WritePropertyListBytes(sample.Get(), format, bytes));
        if (format == kCFPropertyListBinaryFormat_v1_0)
            EXPECT_EQ(std::string(bytes.data(), 8), "bplist00");
        else
            EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<key>negative</key>"), std::string::npos);
        // Starts with a format that neither round uses, so the check below passes only if the
        // reader sets it.
        CFPropertyListFormat read = kCFPropertyListOpenStepFormat;
        CFRef<CFPropertyListRef> back(
            CreatePropertyListFromBytes(bytes.data(), bytes.size(), kCFPropertyListImmutable, &read));
        ASSERT_TRUE(back);
        EXPECT_EQ(read, format);
        EXPECT_TRUE(CFEqual(back.Get(), sample.Get()))
            << static_cast<const CFType*>(back.Get())->Description();
    }
}

TEST(PropertyList, MutabilityFollowsTheOptions)
{
    CFRef<CFMutableDictionaryRef> sample(MakeSample());
    std::vector<char> bytes;
    ASSERT_TRUE(WritePropertyListBytes(sample.Get(), kCFPropertyListXMLFormat_v1_0, bytes));
    CFRef<CFStringRef> textKey(Text("text"));
    struct Case
    {
        CFOptionFlags options;
        bool containers, leaves;
    };
    // Containers and leaves are checked apart because the middle option makes the dictionary
    // mutable while the text inside it stays immutable.
    for (const Case& c :
         {Case{kCFPropertyListImmutable, false, false}, Case{kCFPropertyListMutableContainers, true, false},
          Case{kCFPropertyListMutableContainersAndLeaves, true, true}})
    {
        SCOPED_TRACE(c.options);
        CFRef<CFPropertyListRef> value(CreatePropertyListFromBytes(bytes.data(), bytes.size(), c.options));
        ASSERT_TRUE(value);
        const auto* dictionary = static_cast<const CFDictionary*>(value.Get());
        EXPECT_EQ(dictionary->IsMutable(), c.containers);
        const auto* text = static_cast<const CFString*>(dictionary->Find(textKey.Get()));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->IsMutable(), c.leaves);
    }
}

TEST(PropertyList, DamagedOrForeignBytesAreRefused)
{
    std::string deep;
    // Two thousand opening tags and no closing one: the input is nested very deeply as well as
    // malformed.
    for (int i = 0; i < 2000; ++i)
        deep += "<array>";
    // The entry with an explicit length of 40 is the 8-byte header and a trailer of 32 zeros, so
    // its size is plausible but it declares no objects.
    const std::string cases[] = {
        "",
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
        "bplist00\x01\x02\x03 truncated",
        std::string("bplist00\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 40),
        "<plist version=\"1.0\">" + deep + "</plist>",
    };
    for (const std::string& bytes : cases)
    {
        SCOPED_TRACE(bytes.substr(0, 40));
        CFRef<CFPropertyListRef> value(CreatePropertyListFromBytes(bytes.data(), bytes.size(), 0));
        EXPECT_FALSE(value);
    }

    // A text holding a NUL, as a damaged file may: libplist aborts on such a key.
    const std::string withNUL("a\0b", 3);
    // Fifteen letters and the NUL make 16 units, enough to need the long form of the count. The
    // NUL is appended separately because a literal would end at it.
    const std::u16string longWithNUL = u"sixteen letters" + std::u16string(1, u'\0');
    // D1 01 02 is a dictionary of one pair, with object 1 as key and object 2 as value; 53 and 51
    // start ASCII texts of three bytes and one. The NUL is tried in keys and in a lone top-level
    // text, in both encodings, and then in XML.
    const std::string nulCases[] = {
        BinaryList({"\xD1\x01\x02", UTF16Object(u"a" + std::u16string(1, u'\0') + u"b"), "\x51x"}),
        BinaryList({"\xD1\x01\x02", UTF16Object(longWithNUL), "\x51x"}),
        BinaryList({"\xD1\x01\x02", "\x53" + withNUL, "\x51x"}),
        BinaryList({UTF16Object(u"a" + std::u16string(1, u'\0') + u"b")}),
        BinaryList({"\x53" + withNUL}),
        "<plist><dict><key>" + withNUL + "</key><string>x</string></dict></plist>",
        "<plist><string>" + withNUL + "</string></plist>",
    };
    for (const std::string& bytes : nulCases)
    {
        // Prints the bytes escaped, so the NUL stays visible in the trace.
        SCOPED_TRACE(::testing::PrintToString(bytes));
        CFRef<CFPropertyListRef> value(CreatePropertyListFromBytes(bytes.data(), bytes.size(), 0));
        EXPECT_FALSE(value);
    }
    // The same lists without the NUL are read.
    const std::string cleanBytes = BinaryList({"\xD1\x01\x02", UTF16Object(u"sixteen letters!"), "\x51x"});
    CFRef<CFPropertyListRef> clean(CreatePropertyListFromBytes(cleanBytes.data(), cleanBytes.size(), 0));
    ASSERT_TRUE(clean);
    CFRef<CFStringRef> key(Text("sixteen letters!"));
    // The lookup uses a new string with the same text, so it also shows that the UTF-16 key was
    // decoded correctly.
    EXPECT_TRUE(CFDictionaryGetValue(static_cast<CFDictionaryRef>(clean.Get()), key.Get()));

    // A dictionary key that is not a string cannot be written.
    CFRef<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    const SInt64 one = 1;
    CFRef<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt64Type, &one));
    // The dictionary itself accepts a number as key; only writing it out has to fail, and with a
    // false result.
    CFDictionarySetValue(dictionary, number.Get(), kCFBooleanTrue);
    std::vector<char> bytes;
    EXPECT_FALSE(WritePropertyListBytes(dictionary.Get(), kCFPropertyListXMLFormat_v1_0, bytes));
    EXPECT_FALSE(CFPropertyListCreateXMLData(nullptr, nullptr));
}
