/*
 * Checks a file stream that reads and writes numbers and counted strings at a marker, all in
 * big-endian order. Opening a path creates a missing file and keeps the content of an existing
 * one. Written data is on disk after Flush or once the destructor has run, so the writers sit in
 * inner scopes that end before the file is looked at again. Files that cannot be opened and reads
 * past the end are reported by LException.
 */
#include "CFileStream.h"

#include "FileReferences.h"
#include "FileText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(CFileStream, CountedStringsAreBigEndianCountThenBytes)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "Bookmarks2";
    {
        CFileStream stream(FSRef{file.string()});
        EXPECT_TRUE(fs::exists(file)); // created empty at once, with its codes
        OSType type = 0, creator = 0;
        // The codes are compared only where the file system gives them back.
        if (GetFileType(FSRef{file.string()}, type) == noErr && type != 0)
        {
            EXPECT_EQ(type, FOUR_CHAR_CODE("DATA"));
            EXPECT_EQ(GetFileCreator(FSRef{file.string()}, creator), noErr);
            EXPECT_EQ(creator, FOUR_CHAR_CODE("Vqfn"));
        }
        EXPECT_EQ(stream.GetLength(), 0);
        stream.WriteCString("abc");
        stream << SInt32(-2) << UInt16(0x0102);
        EXPECT_EQ(stream.Flush(), noErr);
        // 4 + 3 for the string, 4 and 2 for the numbers: 13 bytes. The length is explicit because
        // the text starts with NULs.
        EXPECT_EQ(testing_support::FileText(file), std::string("\0\0\0\3abc\xFF\xFF\xFF\xFE\1\2", 13));
        stream.WriteCString(std::string(300, 'x').c_str());
        stream.WriteCString("");
    } // the destructor saves the rest

    CFileStream stream(FSRef{file.string()});
    EXPECT_EQ(stream.GetMarker(), 0);
    // The long string adds 4 + 300 bytes, the empty one just its count of 4.
    EXPECT_EQ(stream.GetLength(), 13 + 304 + 4);
    CFixedString256 text;
    stream.ReadCString(text);
    EXPECT_STREQ(text.c_str(), "abc");
    EXPECT_EQ(stream.GetMarker(), 7);
    SInt32 number = 0;
    UInt16 small = 0;
    stream >> number >> small;
    EXPECT_EQ(number, -2);
    EXPECT_EQ(small, 0x0102);
    stream.ReadCString(text);
    EXPECT_EQ(text.Length(), 255u);          // cut to the capacity...
    EXPECT_EQ(stream.GetMarker(), 13 + 304); // ...while the marker passes the whole string
    // Old content shows that a count of zero clears the string.
    text = "old";
    stream.ReadCString(text);
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_TRUE(stream.AtEnd());
}

TEST(CFileStream, ReadsPastTheEndThrow)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "short";
    // A count of 1,000,000 with three bytes after it: a damaged or cut file.
    std::ofstream(file, std::ios::binary) << std::string("\0\x0F\x42\x40"
                                                         "abc",
                                                         7);
    CFileStream stream(FSRef{file.string()});
    // The text must survive the failed read, so the count has to be checked against the file
    // before the string is changed.
    CFixedString256 text("kept");
    try
    {
        stream.ReadCString(text);
        FAIL() << "no exception";
    }
    catch (const LException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), eofErr);
    }
    EXPECT_STREQ(text.c_str(), "kept");
    // Three bytes follow position 4, one short of a UInt32.
    stream.SetMarker(4, EStreamFrom::Start);
    UInt32 value = 0;
    EXPECT_THROW(stream >> value, LException);
}

TEST(CFileStream, RewritingReplacesTheFileAndFailuresThrow)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "data";
    std::ofstream(file, std::ios::binary) << std::string(20, 'z');
    {
        CFileStream stream(FSRef{file.string()});
        EXPECT_EQ(stream.GetLength(), 20); // existing content kept, marker at its start
        // Without this the 7 new bytes would replace only the start and leave 13 of the old ones
        // behind.
        stream.SetLength(0);
        stream.WriteCString("new");
    }
    EXPECT_EQ(testing_support::FileText(file), std::string("\0\0\0\3new", 7));
    EXPECT_THROW(CFileStream(FSRef{(sandbox.Root() / "no/such/folder").string()}), LException);
    EXPECT_THROW(CFileStream(FSRef{sandbox.Root().string()}), LException);
}
