#include "AttributeWriter.h"

#include "ExtendedAttributes.h"
#include "FileReferences.h"
#include "MirrorPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr SInt64 kMacSeconds = 3'000'000'000;

std::string Attribute(const std::filesystem::path& inPath, const char* inName)
{
    std::string value;
    return GetUserAttribute(inPath.string(), inName, value) == noErr ? value : std::string("<none>");
}

int Create(const std::filesystem::path& inPath)
{
    return ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::string URLOf(int inIndex)
{
    return "http://127.0.0.1:8080/dir/page" + std::to_string(inIndex) + ".html";
}

class AttributeWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() / "attribute-writer";
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::filesystem::path File(int inIndex) const { return mFolder / ("f" + std::to_string(inIndex)); }

    std::filesystem::path mFolder;
};
} // namespace

// Inside a crawl's scope, more files than may wait at once are handed in; when the
// scope ends, each has the comment, origin URL and codes it was given, written on
// the file itself: one renamed meanwhile keeps them, one put at its old name gets
// none. The date is set at once.
TEST_F(AttributeWriterTest, EveryFileHandedInHasItsAttributesWhenTheScopeEnds)
{
    const int count = int(mirror::CAttributeWriter::kMaxWaiting) + 100;
    {
        const mirror::CScopedAttributeWriter scope;
        ASSERT_NE(mirror::CAttributeWriter::Current(), nullptr);
        for (int i = 0; i < count; ++i)
        {
            const int file = Create(File(i));
            ASSERT_GE(file, 0);
            EXPECT_EQ(mirror::SetSavedFileInfo(file, kMacSeconds, URLOf(i), FOUR_CHAR_CODE("MOSS"),
                                               FOUR_CHAR_CODE("TEXT")),
                      noErr);
            struct stat status
            {
            };
            ASSERT_EQ(::fstat(file, &status), 0);
            EXPECT_EQ(status.st_mtime, kMacSeconds - kMacEpochOffset);
            ::close(file);
        }
        std::filesystem::rename(File(0), mFolder / "moved");
        ::close(Create(File(0)));
    }
    EXPECT_EQ(mirror::CAttributeWriter::Current(), nullptr);
    for (int i = 1; i < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Attribute(File(i), kOriginURLAttribute), URLOf(i));
        EXPECT_EQ(Attribute(File(i), kCommentAttribute), URLOf(i));
        EXPECT_EQ(Attribute(File(i), kFileTypeAttribute), "TEXT");
        EXPECT_EQ(Attribute(File(i), kFileCreatorAttribute), "MOSS");
    }
    EXPECT_EQ(Attribute(mFolder / "moved", kOriginURLAttribute), URLOf(0));
    EXPECT_EQ(Attribute(File(0), kOriginURLAttribute), "<none>");
}

// Outside a scope the attributes are on the file when the call returns; a scope
// inside another hands its files to its own writer and gives the outer one back.
TEST_F(AttributeWriterTest, OutsideAScopeTheAttributesAreSetAtOnce)
{
    ASSERT_EQ(mirror::CAttributeWriter::Current(), nullptr);
    int file = Create(File(1));
    EXPECT_EQ(mirror::SetSavedFileInfo(file, 0, URLOf(1), 0, FOUR_CHAR_CODE("JPEG")), noErr);
    EXPECT_EQ(Attribute(File(1), kOriginURLAttribute), URLOf(1));
    EXPECT_EQ(Attribute(File(1), kFileTypeAttribute), "JPEG");
    EXPECT_EQ(Attribute(File(1), kFileCreatorAttribute), "<none>");
    ::close(file);

    const mirror::CScopedAttributeWriter outer;
    const mirror::CAttributeWriter* writer = mirror::CAttributeWriter::Current();
    {
        const mirror::CScopedAttributeWriter inner;
        EXPECT_NE(mirror::CAttributeWriter::Current(), writer);
        file = Create(File(2));
        EXPECT_EQ(mirror::SetSavedFileInfo(file, 0, URLOf(2), 0, 0), noErr);
        ::close(file);
    }
    EXPECT_EQ(Attribute(File(2), kOriginURLAttribute), URLOf(2));
    EXPECT_EQ(mirror::CAttributeWriter::Current(), writer);
}

// A writer drained part way takes more files after the drain, a batch's worth and
// fewer, and writes them all by the next drain.
TEST_F(AttributeWriterTest, AWriterKeepsWritingAfterADrain)
{
    mirror::CAttributeWriter writer;
    int next = 0;
    for (const int round : {int(mirror::CAttributeWriter::kBatch) + 4, 5, 1})
    {
        for (int i = 0; i < round; ++i, ++next)
        {
            const int file = Create(File(next));
            ASSERT_GE(file, 0);
            EXPECT_TRUE(writer.Add(file, URLOf(next), 0, FOUR_CHAR_CODE("TEXT")));
            ::close(file);
        }
        writer.Drain();
        for (int i = 0; i < next; ++i)
            EXPECT_EQ(Attribute(File(i), kOriginURLAttribute), URLOf(i)) << i;
    }
}
