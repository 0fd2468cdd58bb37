/*
 * Checks a byte buffer that keeps its content in memory up to a spill size and moves it to a
 * backing file once an append goes past that. Tests fill it from pointers, streams and other
 * buffers, then compare what reads, copies, searches and the file itself give back. Several repeat
 * the same steps with different spill sizes, so the memory path and the file path must meet the
 * same expectations. Each test builds its own buffers and depends on no other test, but one
 * changes TMPDIR for the whole process and has to put it back.
 */
#include "CLDynamicBuffer.h"

#include "CTextBuffer.h"
#include "LStream.h"
#include "ScopedTmpfs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Goes through ReadBytes, so one check serves content in memory and in a file. A failed read is
// recorded but does not stop the test; the string returned still has the full length.
std::string Content(const CLDynamicBuffer& inBuffer)
{
    std::string bytes(std::size_t(inBuffer.GetBufferLength()), '\0');
    EXPECT_EQ(inBuffer.ReadBytes(0, bytes.data(), inBuffer.GetBufferLength()), noErr);
    return bytes;
}

// Reads the file by its path, apart from the buffer. Tests call it while the buffer is still
// alive, so appended bytes must already be visible to other readers of the file.
std::string FileContent(const std::string& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string Pattern(std::size_t inLength)
{
    std::string bytes(inLength, '\0');
    // The i / 251 term keeps the sequence from repeating every 256 bytes: byte 0 is 0, but byte
    // 256 is (1792 + 1) & 0xFF = 1. Blocks that are swapped or written at a wrong offset therefore
    // show up in a comparison.
    for (std::size_t i = 0; i < inLength; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A stream over a string, for appending from a stream.
class CStringStream : public LStream
{
public:
    explicit CStringStream(std::string inBytes) : mBytes(std::move(inBytes))
    {
        // GetBytes works out what is left from the base class's length, so it must be set before
        // the first read.
        SetLength(SInt64(mBytes.size()));
    }
    // The stream is read-only: a write reports zero bytes done along with the error.
    OSErr PutBytes(const void*, SInt64& ioByteCount) override
    {
        ioByteCount = 0;
        return wrPermErr;
    }
    OSErr GetBytes(void* outBuffer, SInt64& ioByteCount) override
    {
        const SInt64 left = GetLength() - GetMarker();
        // A request past the end is shortened, not refused: with 16 bytes and the marker at 10,
        // asking for 7 delivers 6 with noErr. The caller has to look at ioByteCount to notice.
        const SInt64 count = std::min(ioByteCount, left);
        std::memcpy(outBuffer, mBytes.data() + GetMarker(), std::size_t(count));
        // Moves the marker past the bytes delivered, so the next read continues where this one
        // ended.
        SetMarker(count, EStreamFrom::Marker);
        ioByteCount = count;
        return count < 0 ? eofErr : noErr;
    }

private:
    std::string mBytes;
};

class CLDynamicBufferTest : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so files left by one test are not in
    // the way of the next.
    testing_support::Sandbox mSandbox;
};

TEST_F(CLDynamicBufferTest, KeepsEveryByteInMemory)
{
    CLDynamicBuffer buffer;
    EXPECT_TRUE(buffer.IsEmpty());
    // Lengths are passed explicitly because the data holds NUL bytes; taken as a C string, this
    // piece would end after "ab".
    ASSERT_EQ(buffer.ConcatenateBuffer("ab\0c", 4), noErr);
    ASSERT_EQ(buffer.ConcatenateBuffer("\0de", 3), noErr);
    // An append of zero bytes succeeds and adds nothing: the length stays 4 + 3 = 7.
    ASSERT_EQ(buffer.ConcatenateBuffer("ignored", 0), noErr);
    EXPECT_EQ(buffer.GetBufferLength(), 7);
    EXPECT_FALSE(buffer.HasBackingFile());
    EXPECT_EQ(buffer.GetMemoryBytes(), std::string_view("ab\0c\0de", 7));

    char two[2];
    // Offset 5 plus 2 bytes ends exactly at length 7, the last range that is still valid; one byte
    // more, as below, is refused whole.
    EXPECT_EQ(buffer.ReadBytes(5, two, 2), noErr);
    EXPECT_EQ(std::string_view(two, 2), "de");
    // Reads past the end fail and read nothing.
    char spare[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(buffer.ReadBytes(5, spare, 3), eofErr);
    EXPECT_EQ(buffer.ReadBytes(-1, spare, 1), eofErr);
    EXPECT_EQ(spare[0], 'x');

    FSRef ref;
    EXPECT_FALSE(buffer.GetFileRef(ref));
    buffer.Clear();
    EXPECT_EQ(buffer.GetBufferLength(), 0);
}

TEST_F(CLDynamicBufferTest, SpillsToAPrivateTemporaryFileAndRemovesIt)
{
    const std::string bytes = Pattern(100);
    // Declared outside the block so that the path outlives the buffer and can be checked after its
    // destructor has run.
    std::string path;
    {
        CLDynamicBuffer buffer(64);
        ASSERT_EQ(buffer.ConcatenateBuffer(bytes.data(), 60), noErr);
        EXPECT_FALSE(buffer.HasBackingFile());
        // 60 bytes stay below the limit of 64; 40 more make 100 and cause the spill. The first 60
        // move along, so the file holds all 100 bytes and memory none.
        ASSERT_EQ(buffer.ConcatenateBuffer(bytes.data() + 60, 40), noErr);
        ASSERT_TRUE(buffer.HasBackingFile());
        EXPECT_TRUE(buffer.GetMemoryBytes().empty());
        EXPECT_EQ(buffer.GetBufferLength(), 100);

        FSRef ref;
        ASSERT_TRUE(buffer.GetFileRef(ref));
        path = ref.mPath;
        FSSpec fileSpec;
        ASSERT_TRUE(buffer.GetFileSpec(fileSpec));
        EXPECT_EQ(SpecPath(fileSpec), path);
        // Inside the sandbox's temporary folder, readable by its owner only.
        EXPECT_EQ(path.rfind((mSandbox.Root() / "tmp").string(), 0), 0u) << path;
        struct stat info
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits of st_mode and leaves only the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(FileContent(path), bytes);
        EXPECT_EQ(Content(buffer), bytes);

        // Appends go on into the file.
        ASSERT_EQ(buffer.ConcatenateBuffer("tail", 4), noErr);
        EXPECT_EQ(FileContent(path), bytes + "tail");
    }
    EXPECT_FALSE(fs::exists(path)) << "the destructor removes the backing file";

    CLDynamicBuffer cleared(8);
    ASSERT_EQ(cleared.ConcatenateBuffer(bytes.data(), 20), noErr);
    FSRef ref;
    ASSERT_TRUE(cleared.GetFileRef(ref));
    cleared.Clear();
    EXPECT_FALSE(fs::exists(ref.mPath));
    EXPECT_FALSE(cleared.HasBackingFile());
    // A cleared buffer starts again in memory.
    ASSERT_EQ(cleared.ConcatenateBuffer("abc", 3), noErr);
    EXPECT_FALSE(cleared.HasBackingFile());
}

// A crawl names its download folder before the first save has made it: a body
// that spills meanwhile goes to the temporary folder, and later ones to the
// download folder, hidden.
TEST_F(CLDynamicBufferTest, SpillsIntoItsFolderOnceItExistsAndElseIntoTheTemporaryOne)
{
    const fs::path folder = mSandbox.Root() / "Downloads" / "site";
    const std::string bytes = Pattern(40);
    // The order matters: the first pass needs the folder to be missing, and the second creates it
    // for the rest of the test.
    for (const bool made : {false, true})
    {
        SCOPED_TRACE(made);
        if (made)
            fs::create_directories(folder);
        CLDynamicBuffer buffer(16);
        buffer.SetSpillFolder(folder.string());
        ASSERT_EQ(buffer.ConcatenateBuffer(bytes.data(), SInt64(bytes.size())), noErr);
        FSRef ref;
        ASSERT_TRUE(buffer.GetFileRef(ref));
        const fs::path path(ref.mPath);
        if (made)
            EXPECT_EQ(path.parent_path(), folder);
        else
            EXPECT_EQ(path.string().rfind((mSandbox.Root() / "tmp").string(), 0), 0u) << path;
        // Calling rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(path.filename().string().rfind(made ? ".quillfin-body-" : "body-", 0), 0u) << path;
        EXPECT_EQ(buffer.GetSpillFolder(), made ? folder.string() : "");
        EXPECT_EQ(FileContent(path.string()), bytes);
        EXPECT_EQ(fs::exists(folder), made) << "the buffer makes no folder";
    }
}

TEST_F(CLDynamicBufferTest, TheDefaultSpillSizeIs64MB)
{
    CLDynamicBuffer buffer;
    EXPECT_EQ(buffer.GetSpillSize(), 64 * 1024 * 1024);
}

TEST_F(CLDynamicBufferTest, FailsToSpillWithoutChangingTheContent)
{
    CLDynamicBuffer buffer(8);
    ASSERT_EQ(buffer.ConcatenateBuffer("12345", 5), noErr);
    // A temporary folder that cannot be made.
    const std::string blocker = (mSandbox.Root() / "not-a-folder").string();
    std::ofstream(blocker) << "x";
    ::setenv("TMPDIR", blocker.c_str(), 1);
    // 5 + 4 = 9 bytes exceed the limit of 8, so this append must create a file and cannot. Being
    // an EXPECT, a failure here still lets the test go on to restore TMPDIR.
    EXPECT_NE(buffer.ConcatenateBuffer("6789", 4), noErr);
    ::setenv("TMPDIR", (mSandbox.Root() / "tmp").c_str(), 1);
    EXPECT_FALSE(buffer.HasBackingFile());
    EXPECT_EQ(Content(buffer), "12345");
    // Once the folder can be made, the same append works.
    EXPECT_EQ(buffer.ConcatenateBuffer("6789", 4), noErr);
    EXPECT_EQ(Content(buffer), "123456789");
}

// A body that never ends stops with dskFulErr while its file system still has
// its reserve: the last 5% (at most 1 GiB) stay free for everything else.
TEST_F(CLDynamicBufferTest, ABackingFileLeavesItsDiskTheReserve)
{
    // 5% of 100 MiB is 5 MiB. For 1000 GiB it would be 50 GiB, so there the upper limit applies.
    EXPECT_EQ(CLDynamicBuffer::DiskReserve(SInt64(100) * 1024 * 1024), SInt64(5) * 1024 * 1024);
    EXPECT_EQ(CLDynamicBuffer::DiskReserve(SInt64(1000) * 1024 * 1024 * 1024),
              CLDynamicBuffer::kMaxDiskReserve);

    testing_support::ScopedTmpfs disk(mSandbox.Root() / "small", 8 * 1024 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const SInt64 reserve = CLDynamicBuffer::DiskReserve(disk.TotalBytes());
    const std::string block = Pattern(100 * 1000);
    // With 64 KiB the first block of 100,000 bytes already spills. With 7 MiB (7,340,032 bytes) 73
    // blocks stay in memory and the 74th spills, so a large amount moves to the disk at once.
    for (const SInt64 spillSize : {SInt64(64 * 1024), SInt64(7 * 1024 * 1024)})
    {
        SCOPED_TRACE(spillSize);
        CLDynamicBuffer buffer(spillSize);
        buffer.SetSpillFolder(disk.Folder().string());
        OSErr err = noErr;
        SInt64 kept = 0;
        // 200 blocks would be 20,000,000 bytes, far more than the 8 MiB disk holds, so the loop
        // should end by an error; the count only bounds it if none comes.
        for (int i = 0; i < 200 && err == noErr; ++i)
        {
            err = buffer.ConcatenateBuffer(block.data(), SInt64(block.size()));
            if (err == noErr)
                kept += SInt64(block.size());
        }
        EXPECT_EQ(err, dskFulErr);
        EXPECT_GE(disk.FreeBytes(), reserve);
        // Everything appended before is still there; the refused block is not.
        EXPECT_EQ(buffer.GetBufferLength(), kept);
        EXPECT_GT(kept, 0);
        // Removes the backing file while the buffer still exists, which gives the next pass an
        // empty disk.
        buffer.Clear();
        EXPECT_TRUE(fs::is_empty(disk.Folder()));
    }
}

TEST_F(CLDynamicBufferTest, CopiesAndAppendsOtherBuffers)
{
    const std::string bytes = Pattern(300);
    struct Case
    {
        const char* name;
        SInt64 spill;
    };
    // The 200 bytes appended below fit under a limit of 1000 but not under 100, which is what puts
    // the second case in a file.
    for (const Case& c : {Case{"in memory", 1000}, Case{"in a file", 100}})
    {
        SCOPED_TRACE(c.name);
        CLDynamicBuffer original(c.spill);
        ASSERT_EQ(original.ConcatenateBuffer(bytes.data(), 200), noErr);

        CLDynamicBuffer copy(original);
        EXPECT_EQ(Content(copy), bytes.substr(0, 200));
        EXPECT_EQ(copy.HasBackingFile(), original.HasBackingFile());
        FSRef a, b;
        // GetFileRef returns false for a buffer in memory, so the paths are compared only in the
        // file case.
        if (original.GetFileRef(a) && copy.GetFileRef(b))
        {
            EXPECT_NE(a.mPath, b.mPath) << "each buffer has a file of its own";
        }

        CLDynamicBuffer assigned(c.spill);
        // Gives the target some content first, so the check shows that assignment replaces it and
        // does not append.
        ASSERT_EQ(assigned.ConcatenateBuffer("old", 3), noErr);
        assigned = original;
        EXPECT_EQ(Content(assigned), bytes.substr(0, 200));

        // Appending a buffer to itself doubles it once.
        ASSERT_EQ(copy.ConcatenateBuffer(copy), noErr);
        EXPECT_EQ(Content(copy), bytes.substr(0, 200) + bytes.substr(0, 200));

        // A move hands the file over.
        CLDynamicBuffer moved(std::move(original));
        EXPECT_EQ(Content(moved), bytes.substr(0, 200));
        // NOLINTNEXTLINE(bugprone-use-after-move): what a move leaves behind is the point
        EXPECT_TRUE(original.IsEmpty());
        EXPECT_FALSE(original.HasBackingFile());
    }
}

TEST_F(CLDynamicBufferTest, AppendsFromAStream)
{
    // With a limit of 10, the first 4 bytes stay in memory and the second append, reaching 16,
    // spills partway through the stream.
    for (SInt64 spill : {SInt64(1000), SInt64(10)})
    {
        SCOPED_TRACE(spill);
        CStringStream stream("0123456789abcdef");
        CLDynamicBuffer buffer(spill);
        ASSERT_EQ(buffer.ConcatenateStream(stream, 4), noErr);
        EXPECT_EQ(Content(buffer), "0123");
        ASSERT_EQ(buffer.ConcatenateStream(stream), noErr); // the rest
        EXPECT_EQ(Content(buffer), "0123456789abcdef");
        EXPECT_TRUE(stream.AtEnd());

        // Leaves 6 of the 16 bytes to read. Asking for 7 must fail without appending those 6, so
        // the length stays 16.
        stream.SetMarker(10, EStreamFrom::Start);
        EXPECT_EQ(buffer.ConcatenateStream(stream, 7), eofErr);
        EXPECT_EQ(buffer.GetBufferLength(), 16);
    }
}

TEST_F(CLDynamicBufferTest, CopiesOutToHandlesPointersTextsAndFiles)
{
    const std::string bytes = Pattern(5000);
    for (SInt64 spill : {SInt64(10000), SInt64(1000)})
    {
        SCOPED_TRACE(spill);
        CLDynamicBuffer buffer(spill);
        ASSERT_EQ(buffer.ConcatenateBuffer(bytes.data(), SInt64(bytes.size())), noErr);
        EXPECT_EQ(buffer.HasBackingFile(), spill < 5000);

        Handle handle = nullptr;
        // The copy belongs to the caller, who disposes of it; the same goes for the pointer below.
        ASSERT_TRUE(buffer.CopyToHandle(&handle));
        EXPECT_EQ(GetHandleSize(handle), 5000);
        EXPECT_EQ(std::string(*handle, 5000), bytes);
        DisposeHandle(handle);

        Ptr block = nullptr;
        ASSERT_TRUE(buffer.CopyToNewPtr(&block));
        EXPECT_EQ(std::string(block, 5000), bytes);
        DisposePtr(block);

        CTextBuffer text("old");
        ASSERT_EQ(buffer.CopyToText(text), noErr);
        EXPECT_EQ(text.View(), bytes);

        const std::string out = (mSandbox.Root() / "out.bin").string();
        // Both passes write to the same path, so O_TRUNC is needed to drop the first pass's
        // output.
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        // The file already has 5 bytes and its position stands after them; WriteToFile must
        // continue from there and not from offset 0.
        ASSERT_EQ(::write(file, "head:", 5), 5);
        EXPECT_EQ(buffer.WriteToFile(file), noErr);
        ::close(file);
        EXPECT_EQ(FileContent(out), "head:" + bytes);
    }
    CLDynamicBuffer empty;
    // An invalid descriptor is an error even though an empty buffer has nothing to write.
    EXPECT_EQ(empty.WriteToFile(-1), fnOpnErr);
}

TEST_F(CLDynamicBufferTest, FindsTextIgnoringCaseAcrossBlocksOfItsFile)
{
    // The pattern straddles the 1 MB blocks in which a backing file is searched.
    const SInt64 block = 1024 * 1024;
    std::string bytes(std::size_t(block + 100), 'x');
    // Puts "Nee" in the last three bytes of the first block and "DLE" in the first three of the
    // second, so a search that looks at each block alone would miss it.
    bytes.replace(std::size_t(block - 3), 6, "NeeDLE");
    // A NUL ahead of the match shows that the search does not stop at one.
    bytes[10] = '\0';
    CLDynamicBuffer buffer(1000);
    ASSERT_EQ(buffer.ConcatenateBuffer(bytes.data(), SInt64(bytes.size())), noErr);
    ASSERT_TRUE(buffer.HasBackingFile());
    EXPECT_TRUE(buffer.ContainsNoCase("needle"));
    EXPECT_TRUE(buffer.ContainsNoCase("xxxxneedlexx"));
    // The byte after the match is an "x", so a longer pattern must fail on its last letter.
    EXPECT_FALSE(buffer.ContainsNoCase("needles"));
    EXPECT_FALSE(buffer.ContainsNoCase(""));

    // The same search on content held in memory, again with a NUL before the match.
    CLDynamicBuffer small;
    ASSERT_EQ(small.ConcatenateBuffer("a\0NeeDLE", 8), noErr);
    EXPECT_TRUE(small.ContainsNoCase("needle"));
    EXPECT_FALSE(CLDynamicBuffer().ContainsNoCase("x"));
}
} // namespace
