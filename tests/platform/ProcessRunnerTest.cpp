/*
 * Starts real programs with RunProcess and checks what the result reports: captured output, exit
 * status, or the errno value that kept the program from starting. A request carries the argument
 * list and the output options, and its first argument is the path of the program.
 */
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

TEST(ProcessRunner, ArgumentsReachTheProgramAsTheyAreWithNoShellBetween)
{
    ProcessRequest request;
    // printf repeats its format for each remaining argument, so every one comes back followed by a
    // bar. A shell would have replaced $(echo no) and stumbled over the lone quote.
    request.mArguments = {"/usr/bin/printf", "%s|", "a b", "$(echo no)", "*", "; exit 3", "'"};
    const ProcessResult run = RunProcess(request);
    ASSERT_TRUE(run.Succeeded()) << run.mSpawnError << " " << run.mError;
    EXPECT_EQ(run.mOutput, "a b|$(echo no)|*|; exit 3|'|");
}

TEST(ProcessRunner, AProgramThatCannotStartSaysWhyAndNeverSucceeds)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int error;
    };
    const Case kCases[] = {
        {{}, EINVAL},                               // nothing to run
        {{"/nonexistent/quillfin-helper"}, ENOENT}, // no such program
        {{"/etc/passwd"}, EACCES},                  // not a program
        {{"printf", "searched on PATH?"}, ENOENT},  // a bare name is a path, never looked up
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.arguments.empty() ? std::string("(none)") : test.arguments.front());
        ProcessRequest request;
        request.mArguments = test.arguments;
        const ProcessResult run = RunProcess(request);
        EXPECT_EQ(run.mSpawnError, test.error);
        // A program that never started has not exited either, so the error number is the only
        // thing to go by.
        EXPECT_FALSE(run.mExited);
        EXPECT_FALSE(run.Succeeded());
    }
}

TEST(ProcessRunner, SharedErrorsAreNeitherKeptNorMixedIntoTheOutput)
{
    ProcessRequest request;
    request.mArguments = {"/bin/sh", "-c", "printf out; printf 'expected on the test log\\n' >&2"};
    request.mShareErrors = true;
    ProcessResult run = RunProcess(request);
    ASSERT_TRUE(run.Succeeded());
    EXPECT_EQ(run.mOutput, "out");
    EXPECT_EQ(run.mError, "");

    // Discarded output with shared errors: nothing kept, the status still told.
    request.mArguments = {"/bin/sh", "-c", "printf out; exit 4"};
    // The request is reused, so mShareErrors is still set and both options apply to this run.
    request.mDiscardOutput = true;
    run = RunProcess(request);
    EXPECT_TRUE(run.mExited);
    EXPECT_EQ(run.mExitStatus, 4);
    EXPECT_EQ(run.mOutput, "");
}
