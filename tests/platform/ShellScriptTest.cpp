/*
 * Runs short scripts through RunShellScript and checks the ShellScriptResult that comes back: the
 * two output texts, how the script ended and which limit stopped it. Tests that need only a text
 * and a time limit go through RunScriptText; the others fill in a ShellScriptRequest to set
 * environment, input, feeder or flags. Elapsed time, process state and a second cooperative thread
 * show that a script and its children do not hold up the caller. Tests that need files make them
 * in a sandbox folder of their own.
 */
#include "ShellScript.h"

#include "TestSupport.h"
#include "ThreadManager.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ShellScriptResult RunScriptText(const std::string& inScript, SInt64 inTimeLimitMs = 10'000)
{
    ShellScriptRequest request;
    request.mScript = inScript;
    request.mTimeLimitMs = inTimeLimitMs;
    return RunShellScript(request);
}

// A file that cannot be opened reads as an empty string, and the time limit test relies on that to
// see that a process has left /proc.
std::string ReadFile(const std::string& inPath)
{
    std::ifstream file(inPath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(ShellScript, OutputErrorAndStatusComeBackApart)
{
    const ShellScriptResult run = RunScriptText("printf 'out\\n'; printf 'err\\n' >&2; exit 3");
    EXPECT_EQ(run.mSpawnError, 0);
    EXPECT_TRUE(run.mExited);
    EXPECT_EQ(run.mExitStatus, 3);
    EXPECT_EQ(run.mOutput, "out\n");
    EXPECT_EQ(run.mError, "err\n");
    // An ordinary exit is not yet a success: mExited is true here, but the status is 3.
    EXPECT_FALSE(run.Succeeded());
}

TEST(ShellScript, TheScriptTextIsOneArgumentNeverReparsed)
{
    // Quotes, semicolons and substitutions inside the text are the script's own;
    // "$0" is the shell, not part of the text.
    const ShellScriptResult run = RunScriptText("x='a;b \"c\" $(d)'; printf '%s' \"$x\"");
    // The single quotes keep $(d) from being run as a command, and the quoted $x is not split or
    // expanded a second time, so the text comes back character for character.
    ASSERT_TRUE(run.Succeeded()) << run.mError;
    EXPECT_EQ(run.mOutput, "a;b \"c\" $(d)");
}

TEST(ShellScript, EnvironmentAndInputReachTheScript)
{
    ShellScriptRequest request;
    request.mScript = "printf '%s|%s|' \"$__theURL\" \"$__other\"; cat";
    // __other is given twice, and the script must see the later value, "two".
    request.mEnvironment = {{"__theURL", "http://h/a b"}, {"__other", "one"}, {"__other", "two"}};
    // The explicit length, 4 + 1 + 8 bytes, keeps what follows the NUL; without it the string
    // would end after "data".
    request.mInput = std::string("data\0with NUL", 13);
    const ShellScriptResult run = RunShellScript(request);
    ASSERT_TRUE(run.Succeeded()) << run.mError;
    EXPECT_EQ(run.mOutput, "http://h/a b|two|" + request.mInput);
}

TEST(ShellScript, ALargeInputTheScriptNeverReadsDoesNotBlock)
{
    ShellScriptRequest request;
    request.mScript = "echo done";
    // 4 << 20 is 4 MiB, far more than a pipe holds by default, so the writing can finish only by
    // giving up once the script has gone. The unread rest must not count as a failure.
    request.mInput.assign(4 << 20, 'x');
    const ShellScriptResult run = RunShellScript(request);
    ASSERT_TRUE(run.Succeeded());
    EXPECT_EQ(run.mOutput, "done\n");
}

TEST(ShellScript, SyntaxOnlyChecksWithoutRunning)
{
    testing_support::Sandbox sandbox;
    const std::string marker = (sandbox.Root() / "ran").string();
    ShellScriptRequest request;
    request.mScript = "touch '" + marker + "'";
    request.mSyntaxOnly = true;
    EXPECT_TRUE(RunShellScript(request).Succeeded());
    // Success alone could also mean that the script ran, so the absence of the marker file is the
    // real proof.
    EXPECT_FALSE(std::filesystem::exists(marker));

    // The request is used again with mSyntaxOnly still set. A syntax error shows as an ordinary
    // exit with a nonzero status, not as a spawn error or a signal.
    request.mScript = "if then fi (";
    const ShellScriptResult bad = RunShellScript(request);
    EXPECT_TRUE(bad.mExited);
    EXPECT_NE(bad.mExitStatus, 0);
}

TEST(ShellScript, TheTimeLimitEndsTheScriptAndWhatItStarted)
{
    testing_support::Sandbox sandbox;
    const std::string pidFile = (sandbox.Root() / "pid").string();
    const auto start = std::chrono::steady_clock::now();
    // $! is the process ID of the background sleep. The wait keeps the shell alive until the 300
    // ms limit strikes; without it the shell would exit at once and nothing would time out.
    const ShellScriptResult run = RunScriptText("sleep 30 & echo $! > '" + pidFile + "'; wait", 300);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(run.mTimedOut);
    EXPECT_FALSE(run.mExited);
    EXPECT_EQ(run.mSignal, SIGKILL);
    // The command it started is gone too, or a zombie waiting for whoever adopted it.
    const pid_t grandchild = std::stoi(ReadFile(pidFile));
    // The kill and the disappearance of the process are not one step, so the state is polled
    // instead of read once.
    EXPECT_TRUE(testing_support::waitFor(
        [&]
        {
            const std::string state = ReadFile("/proc/" + std::to_string(grandchild) + "/stat");
            // The stat line reads like "812 (sleep) Z 1": the name may itself hold parentheses, so
            // the last one is taken, here at index 10, and the state letter follows two places on,
            // at 12.
            const std::size_t close = state.rfind(')');
            return close == std::string::npos || state.compare(close + 2, 1, "Z") == 0;
        }));
}

TEST(ShellScript, ABackgroundCommandHoldingTheOutputDoesNotHoldTheCaller)
{
    const auto start = std::chrono::steady_clock::now();
    // The sleep inherits the output pipe and keeps it open for 5 seconds, so a runner that waited
    // for end of file would break the 3 second bound. The shell's own exit has to end the run.
    const ShellScriptResult run = RunScriptText("echo first; sleep 5 & exit 0");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.mOutput, "first\n");
}

TEST(ShellScript, OutputPastTheLimitStopsTheScript)
{
    ShellScriptRequest request;
    // yes writes without end, so this run is over only when something stops it.
    request.mScript = "yes";
    request.mMaxOutputBytes = 100'000;
    const ShellScriptResult run = RunShellScript(request);
    EXPECT_TRUE(run.mOutputTooLarge);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_LE(run.mOutput.size(), 100'000u);
}

TEST(ShellScript, AFeederStreamsTheInputWhileTheOutputIsRead)
{
    // 4 MB each way: with input and output not served together both would block.
    const std::string block(64 * 1024, 'b');
    ShellScriptRequest request;
    request.mScript = "cat";
    // This text must not reach cat; the search below for a character other than 'b' would find it.
    request.mInput = "ignored when a feeder is given";
    request.mInputFeeder = [&](const ShellScriptInputWriter& inWrite)
    {
        // A failed ASSERT_TRUE returns from the lambda only, so the feeder stops but the test goes
        // on to its own checks.
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(inWrite(block.data(), SInt64(block.size())));
    };
    request.mTimeLimitMs = 20'000;
    const ShellScriptResult run = RunShellScript(request);
    ASSERT_TRUE(run.Succeeded()) << run.mError;
    EXPECT_EQ(run.mOutput.size(), 64 * block.size());
    EXPECT_EQ(run.mOutput.find_first_not_of('b'), std::string::npos);
}

TEST(ShellScript, AFeederLearnsWhenTheScriptTakesNoMoreInput)
{
    const std::string block(64 * 1024, 'x');
    // One script exits without reading, the other takes 10 bytes and then exits. A thousand blocks
    // of 64 KiB are far more than a pipe can hold, so a refusal has to come before the loop runs
    // out.
    for (const char* script : {"exit 3", "head -c 10 > /dev/null"})
    {
        SCOPED_TRACE(script);
        int refused = 0, offeredAfterRefusal = 0;
        ShellScriptRequest request;
        request.mScript = script;
        request.mInputFeeder = [&](const ShellScriptInputWriter& inWrite)
        {
            for (int i = 0; i < 1000; ++i)
            {
                // Adds 1 for an offer made after a refusal. The loop breaks at the first refusal,
                // so this can happen only if the feeder itself is called again.
                offeredAfterRefusal += refused;
                if (!inWrite(block.data(), SInt64(block.size())))
                {
                    ++refused;
                    break;
                }
            }
        };
        const ShellScriptResult run = RunShellScript(request);
        EXPECT_EQ(refused, 1);
        EXPECT_EQ(offeredAfterRefusal, 0);
        EXPECT_TRUE(run.mExited);
        EXPECT_FALSE(run.mTimedOut);
    }
}

TEST(ShellScript, OtherCooperativeThreadsRunWhileAScriptRuns)
{
    // The script waits for a line that only another cooperative thread writes:
    // a runner that kept the run token would never see it.
    testing_support::Sandbox sandbox;
    const std::string fifo = (sandbox.Root() / "line").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing, the pipe never blocks the thread and keeps
    // the line until the script opens it, or the test ends.
    int held = -1;
    std::atomic<int> deleted = 0;
    (new testing_support::FunctionThread(
         [&]
         {
             held = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
             if (held >= 0)
                 (void)::write(held, "from a thread\n", 14);
         },
         &deleted))
        ->Resume();
    ShellScriptRequest request;
    request.mScript = "read line < \"$FIFO\"; printf '%s' \"$line\"";
    // Passing the path as a variable keeps it out of the script text, where it would need quoting.
    request.mEnvironment = {{"FIFO", fifo}};
    request.mTimeLimitMs = 10'000;
    const ShellScriptResult run = RunShellScript(request);
    EXPECT_TRUE(run.Succeeded()) << run.mError;
    EXPECT_EQ(run.mOutput, "from a thread");
    // The thread's lambda refers to held and fifo on this stack, so the thread must be gone before
    // the pipe is closed and the test returns.
    EXPECT_TRUE(YieldUntil([&] { return deleted == 1; }, std::chrono::seconds(5)));
    ::close(held);
}

TEST(ShellScript, DiscardedOutputIsNeitherKeptNorLimited)
{
    ShellScriptRequest request;
    request.mScript = "head -c 300000 /dev/zero; echo err >&2";
    request.mDiscardOutput = true;
    // The script writes 300000 bytes against a limit of 1000, which would stop it if discarded
    // bytes were counted. The error text is dropped as well as the output.
    request.mMaxOutputBytes = 1000;
    const ShellScriptResult run = RunShellScript(request);
    EXPECT_TRUE(run.Succeeded());
    EXPECT_FALSE(run.mOutputTooLarge);
    EXPECT_TRUE(run.mOutput.empty());
    EXPECT_TRUE(run.mError.empty());
}
