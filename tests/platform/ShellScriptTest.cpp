#include "ShellScript.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace
{
ShellScriptResult RunScriptText(const std::string& inScript, SInt64 inTimeLimitMs = 10'000)
{
    ShellScriptRequest request;
    request.mScript = inScript;
    request.mTimeLimitMs = inTimeLimitMs;
    return RunShellScript(request);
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
    EXPECT_FALSE(run.Succeeded());
}

TEST(ShellScript, TheScriptTextIsOneArgumentNeverReparsed)
{
    // Quotes, semicolons and substitutions inside the text are the script's own;
    // "$0" is the shell, not part of the text.
    const ShellScriptResult run = RunScriptText("x='a;b \"c\" $(d)'; printf '%s' \"$x\"");
    ASSERT_TRUE(run.Succeeded()) << run.mError;
    EXPECT_EQ(run.mOutput, "a;b \"c\" $(d)");
}

TEST(ShellScript, EnvironmentAndInputReachTheScript)
{
    ShellScriptRequest request;
    request.mScript = "printf '%s|%s|' \"$__theURL\" \"$__other\"; cat";
    request.mEnvironment = {{"__theURL", "http://h/a b"}, {"__other", "one"}, {"__other", "two"}};
    request.mInput = std::string("data\0with NUL", 13);
    const ShellScriptResult run = RunShellScript(request);
    ASSERT_TRUE(run.Succeeded()) << run.mError;
    EXPECT_EQ(run.mOutput, "http://h/a b|two|" + request.mInput);
}

TEST(ShellScript, ALargeInputTheScriptNeverReadsDoesNotBlock)
{
    ShellScriptRequest request;
    request.mScript = "echo done";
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
    EXPECT_FALSE(std::filesystem::exists(marker));

    request.mScript = "if then fi (";
    const ShellScriptResult bad = RunShellScript(request);
    EXPECT_TRUE(bad.mExited);
    EXPECT_NE(bad.mExitStatus, 0);
}

TEST(ShellScript, TheTimeLimitEndsTheScriptAndWhatItStarted)
{
    testing_support::Sandbox sandbox;
    const std::string marker = (sandbox.Root() / "late").string();
    const auto start = std::chrono::steady_clock::now();
    // The background command would write the marker after the limit if it survived.
    const ShellScriptResult run = RunScriptText("(sleep 2; touch '" + marker + "') & sleep 30", 300);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(run.mTimedOut);
    EXPECT_FALSE(run.mExited);
    EXPECT_EQ(run.mSignal, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ShellScript, ABackgroundCommandHoldingTheOutputDoesNotHoldTheCaller)
{
    const auto start = std::chrono::steady_clock::now();
    const ShellScriptResult run = RunScriptText("echo first; sleep 5 & exit 0");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(run.Succeeded());
    EXPECT_EQ(run.mOutput, "first\n");
}

TEST(ShellScript, OutputPastTheLimitStopsTheScript)
{
    ShellScriptRequest request;
    request.mScript = "yes";
    request.mMaxOutputBytes = 100'000;
    const ShellScriptResult run = RunShellScript(request);
    EXPECT_TRUE(run.mOutputTooLarge);
    EXPECT_FALSE(run.Succeeded());
    EXPECT_LE(run.mOutput.size(), 100'000u);
}
