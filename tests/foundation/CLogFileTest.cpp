/*
 * Runs a CLogFile against a real file in a sandbox folder and checks the bytes that reach the
 * disk. Open writes a starting line and Close a stopping line, so a log opened and closed with
 * nothing between holds two lines. The tests read the file back through Contents, Lines and Mode,
 * which go to the path themselves and not through the log object. Lines end in CR alone, so the
 * splitting is done by hand.
 */
#include "CLogFile.h"
#include "CAppGlobals.h"
#include "CTextBuffer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
class CLogFileTest : public ::testing::Test
{
protected:
    // Must stay above mPath: members are built in declaration order, and mPath's initializer asks
    // the sandbox for its home folder.
    testing_support::Sandbox mSandbox;
    std::string mPath = (mSandbox.Home() / "Quillfin.log").string();

    std::string Contents() const
    {
        // Binary mode keeps CR and LF bytes as they were written, so the check for stray LFs means
        // something.
        std::ifstream in(mPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The file's lines, split at CR.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::string text = Contents();
        std::size_t start = 0;
        for (std::size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
            lines.push_back(text.substr(start, cr - start));
        // start has moved past the last CR, so it equals the size only when nothing trails it:
        // "a\rb\r" ends with start at 4, its length.
        EXPECT_EQ(start, text.size()) << "the file ends with a whole line";
        return lines;
    }
    // The mask drops the file type bits that st_mode also carries, leaving a value to compare with
    // 0644 or 0600.
    mode_t Mode() const
    {
        struct stat info;
        EXPECT_EQ(::stat(mPath.c_str(), &info), 0);
        return info.st_mode & 0777;
    }
};

bool StartsWith(const std::string& inText, const char* inStart)
{
    // A reverse search from position 0 can match at index 0 only, so it does not scan the rest of
    // the text.
    return inText.rfind(inStart, 0) == 0;
}
} // namespace

TEST_F(CLogFileTest, WritesStartAppendAndStopLinesAcrossRuns)
{
    // The second run opens the file the first one left and must add to it: three lines a run, six
    // in all, with run 1 starting at index 3.
    for (int run = 0; run < 2; ++run)
    {
        CLogFile log;
        ASSERT_EQ(log.Open(mPath.c_str()), noErr);
        EXPECT_TRUE(log.IsOpen());
        const std::string line = "run " + std::to_string(run) + "\r";
        // The two runs take different Append overloads, bytes with a length and a CTextBuffer.
        if (run == 0)
            EXPECT_EQ(log.Append(line.data(), SInt64(line.size())), noErr);
        else
            EXPECT_EQ(log.Append(CTextBuffer(line.c_str())), noErr);
        EXPECT_EQ(log.Close(), noErr);
        EXPECT_FALSE(log.IsOpen());
    }
    const std::string text = Contents();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "lines end in CR only";
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_TRUE(StartsWith(lines[3 * run], "Quillfin starting logging at ")) << lines[3 * run];
        EXPECT_EQ(lines[3 * run + 1], "run " + std::to_string(run));
        EXPECT_TRUE(StartsWith(lines[3 * run + 2], "Quillfin stopping logging at ")) << lines[3 * run + 2];
        EXPECT_NE(lines[3 * run].find(" on "), std::string::npos);
        EXPECT_EQ(lines[3 * run].back(), '.');
    }
}

TEST_F(CLogFileTest, AClosedLogWritesNothing)
{
    CLogFile log;
    // Appending to a closed log reports success, so callers need not test IsOpen first.
    EXPECT_EQ(log.AppendText("lost\r"), noErr);
    EXPECT_EQ(log.Close(), noErr);
    ASSERT_EQ(log.Open(mPath.c_str()), noErr);
    ASSERT_EQ(log.Close(), noErr);
    EXPECT_EQ(log.AppendText("after close\r"), noErr);
    EXPECT_EQ(log.Close(), noErr) << "a second close does nothing";
    EXPECT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Contents().find("after close"), std::string::npos);
}

TEST_F(CLogFileTest, AFolderThatIsMissingLeavesTheLogClosed)
{
    CLogFile log;
    const std::string path = (mSandbox.Home() / "missing" / "Quillfin.log").string();
    EXPECT_EQ(log.Open(path.c_str()), fnfErr);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.AppendText("x"), noErr);
    EXPECT_EQ(log.Open(""), paramErr);
}

TEST_F(CLogFileTest, PrivateLogsAreReadableByTheirOwnerOnly)
{
    // The mask is fixed so that the expected 0644 does not depend on the environment. It belongs
    // to the whole process, hence the restore at the end.
    const mode_t oldMask = ::umask(022);
    {
        CLogFile shared;
        ASSERT_EQ(shared.Open(mPath.c_str()), noErr);
        EXPECT_EQ(Mode(), 0644u);
    }
    {
        // A grab log opened over an older, readable file narrows it too.
        CLogFile grabLog;
        ASSERT_EQ(grabLog.Open(mPath.c_str(), CLogFile::Access::kPrivate), noErr);
        EXPECT_EQ(Mode(), 0600u);
        grabLog.Close();
    }
    ::unlink(mPath.c_str());
    {
        // With the old file unlinked, this open has to create the file with the narrow mode, not
        // just narrow an existing one.
        CLogFile grabLog;
        ASSERT_EQ(grabLog.Open(mPath.c_str(), CLogFile::Access::kPrivate), noErr);
        EXPECT_EQ(Mode(), 0600u);
    }
    ::umask(oldMask);
}

TEST_F(CLogFileTest, WriteLogLineAddsOneCR)
{
    CAppGlobals globals;
    globals.WriteLogLine("nothing without a log");
    CLogFile log;
    ASSERT_EQ(log.Open(mPath.c_str()), noErr);
    globals.mLogFile = &log;
    globals.WriteLogLine("abc");
    // The globals hold a plain pointer to a local log that is destroyed before them, so it is
    // taken back here.
    globals.mLogFile = nullptr;
    const std::string text = Contents();
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "abc\r");
    // The log is still open, so the file holds the starting line and "abc" but no stopping line;
    // the text got there without a Close.
    EXPECT_EQ(Lines().size(), 2u);
}
