/*
 * Exercises a byte buffer whose appends go to its end while reads start at a separate cursor and
 * move it on. The tests lead from appending and reading through refused reads and copying out to
 * loading whole files and adding to them, with a check of the helper that releases a Core
 * Foundation holder on the way. Handles and pointers the buffer gives out belong to the test,
 * which disposes of them itself.
 */
#include "CDataBuffer.h"

#include "CoreFoundation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST(CDataBuffer, AppendsAndReadsAtTheCursorInMachineOrder)
{
    CDataBuffer buffer;
    const UInt16 two = 0x1234;
    const UInt32 four = 0xA1B2C3D4;
    buffer.Append2(&two);
    buffer.Append4(&four);
    buffer.AppendBytes("xyz", 3);
    Handle handle = NewHandleFromData("HH", 2);
    buffer.AppendHandle(handle);
    DisposeHandle(handle);
    // 2 + 4 + 3 + 2 = 11 bytes. Appending leaves the cursor at 0, so the reads below begin with
    // the first value.
    ASSERT_EQ(buffer.GetLength(), 11);
    // Comparing raw memory with the variable pins two things: the bytes keep the machine's own
    // order, and no padding follows the two-byte value.
    EXPECT_EQ(std::memcmp(buffer.GetBytePtr() + 2, &four, 4), 0);

    UInt16 readTwo = 0;
    UInt32 readFour = 0;
    char bytes[3];
    EXPECT_TRUE(buffer.Read2(&readTwo));
    EXPECT_TRUE(buffer.Read4(&readFour));
    EXPECT_TRUE(buffer.ReadBytes(bytes, 3));
    EXPECT_EQ(readTwo, two);
    EXPECT_EQ(readFour, four);
    EXPECT_EQ(std::memcmp(bytes, "xyz", 3), 0);
    Handle out = nullptr;
    ASSERT_TRUE(buffer.ReadHandle(&out, 2));
    EXPECT_EQ(GetHandleSize(out), 2);
    EXPECT_EQ(std::memcmp(*out, "HH", 2), 0);
    DisposeHandle(out);
    EXPECT_EQ(buffer.GetCursor(), 11);

    // Appending the buffer to itself doubles it.
    buffer.AppendData(buffer);
    // Source and destination are one object here, so the append has to cope with its own storage
    // growing while it copies from it.
    EXPECT_EQ(buffer.GetLength(), 22);
    EXPECT_EQ(std::memcmp(buffer.GetBytePtr() + 11, buffer.GetBytePtr(), 11), 0);
}

TEST(CDataBuffer, ReadsPastTheEndFailAndReadNothing)
{
    CDataBuffer buffer("abcd", 4);
    UInt32 value = 0;
    ASSERT_TRUE(buffer.Read4(&value));
    buffer.Clear(); // the cursor keeps its value: 4, past the (now empty) end
    // A value other than zero shows that a refused read leaves the destination alone.
    UInt16 two = 0x5555;
    EXPECT_FALSE(buffer.Read2(&two));
    EXPECT_EQ(two, 0x5555);

    buffer.AppendBytes("abc", 3);
    // From cursor 1 only 2 of the 3 bytes remain, so a read of 3 is refused whole rather than cut
    // short, and the cursor stays put.
    buffer.SetCursor(1);
    char bytes[4] = {};
    EXPECT_FALSE(buffer.ReadBytes(bytes, 3));
    EXPECT_EQ(buffer.GetCursor(), 1);
    // The address is only a non-null marker: unlike Read2, a failed ReadHandle does overwrite its
    // output, with null.
    Handle handle = reinterpret_cast<Handle>(&bytes);
    EXPECT_FALSE(buffer.ReadHandle(&handle, 3));
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(buffer.ReadBytes(bytes, -1));
    // An upper bound alone would let this through, as -5 + 1 is still below the length of 3; the
    // start must be checked too.
    buffer.SetCursor(-5);
    EXPECT_FALSE(buffer.ReadBytes(bytes, 1));
    buffer.SetCursor(3);
    EXPECT_TRUE(buffer.ReadBytes(bytes, 0)); // nothing at the very end is fine
}

TEST(CDataBuffer, CopiesOutAndCopiesAreIndependent)
{
    CDataBuffer empty;
    Ptr pointer = reinterpret_cast<Ptr>(1);
    Handle handle = reinterpret_cast<Handle>(1);
    EXPECT_FALSE(empty.CopyToPtr(&pointer));
    EXPECT_EQ(pointer, nullptr);
    EXPECT_FALSE(empty.CopyToHandle(&handle));
    EXPECT_EQ(handle, nullptr);

    Ptr source = NewPtr(5);
    std::memcpy(source, "hello", 5);
    CDataBuffer buffer(source, 5, true); // the block is disposed by the buffer
    ASSERT_TRUE(buffer.CopyToPtr(&pointer));
    EXPECT_EQ(std::memcmp(pointer, "hello", 5), 0);
    DisposePtr(pointer);
    ASSERT_TRUE(buffer.CopyToHandle(&handle));
    EXPECT_EQ(GetHandleSize(handle), 5);
    DisposeHandle(handle);
    Ptr bytes = buffer.CopyBytes();
    EXPECT_EQ(std::memcmp(bytes, "hello", 5), 0);
    DisposePtr(bytes);

    buffer.SetCursor(3);
    CDataBuffer copy(buffer);
    // A copy takes the bytes but not the position: the source stands at 3, the copy at 0.
    EXPECT_EQ(copy.GetCursor(), 0);
    copy.AppendBytes("!", 1);
    EXPECT_EQ(buffer.GetLength(), 5);
    CDataBuffer assigned;
    assigned = copy;
    // The length is passed because the six bytes have no terminating NUL of their own.
    EXPECT_EQ(std::string(assigned.GetBytePtr(), 6), "hello!");
}

TEST(CDataBuffer, ReleaseCFHolderReleasesOnceAndEmptiesTheHolder)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, "held", kCFStringEncodingUTF8);
    // The extra reference keeps text alive once the holder has given up its one, so the count can
    // still be read.
    CFRetain(text);
    CFTypeRef holder = text;
    ReleaseCFHolder(&holder);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(CFGetRetainCount(text), 1);
    ReleaseCFHolder(&holder); // an empty holder: nothing
    ReleaseCFHolder(nullptr);
    EXPECT_EQ(CFGetRetainCount(text), 1);
    CFRelease(text);
}

TEST(CDataBuffer, ReadsWholeFilesAndAppendsToThem)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "data.bin";
    std::string content(2500, '\0');
    // Since 7 is odd, the bytes run through all 256 values, NUL and line ends included, so a read
    // that treats the file as text would show.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    std::ofstream(file, std::ios::binary) << content;

    CDataBuffer buffer(FSRef{file.string()});
    ASSERT_EQ(buffer.GetLength(), 2500);
    EXPECT_EQ(std::memcmp(buffer.GetBytePtr(), content.data(), 2500), 0);
    EXPECT_EQ(CDataBuffer(FSRef{(sandbox.Root() / "missing").string()}).GetLength(), 0);

    CDataBuffer tail("tail", 4);
    EXPECT_EQ(tail.AppendToFile(FSSpec{sandbox.Root().string(), "data.bin"}), noErr);
    EXPECT_EQ(fs::file_size(file), 2504u);
    // Appending needs an existing file: a missing one is reported and not created.
    EXPECT_EQ(tail.AppendToFile(FSSpec{sandbox.Root().string(), "missing"}), fnfErr);
    EXPECT_FALSE(fs::exists(sandbox.Root() / "missing"));
}
