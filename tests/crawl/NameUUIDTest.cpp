// The digest and the name-based UUIDs behind the crawl's generated file names.

#include "NameUUID.h"

#include <gtest/gtest.h>

#include <string>

TEST(NameUUIDTest, DigestsAndNamesMatchTheirPublishedValues)
{
    const auto hex = [](const std::array<std::uint8_t, 20>& inDigest)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string text;
        for (const std::uint8_t byte : inDigest)
            text += std::string{kDigits[byte >> 4], kDigits[byte & 15]};
        return text;
    };
    // FIPS 180 examples, and messages whose padding takes a second block.
    EXPECT_EQ(hex(name_uuid::SHA1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(name_uuid::SHA1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(name_uuid::SHA1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hex(name_uuid::SHA1(std::string(1000, 'a'))), "291e9a6c66994949b57ba5e650361e98fc36b1ba");

    // Version 5 in the URL namespace, as other implementations give them (upper case).
    EXPECT_EQ(name_uuid::URLNameUUIDText("http://www.example.com/"), "FCDE3C85-2270-590F-9E7C-EE003D65E0E2");
    EXPECT_EQ(name_uuid::URLNameUUIDText("http://127.0.0.1/view?id=3"),
              "05C3C126-AF9F-5A32-9EC0-1C3CB3933842");
}
