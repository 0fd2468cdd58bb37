#pragma once
// Runs a script text with /bin/sh, the platform's scripting language: the text
// is passed as one argument ("/bin/sh -c TEXT"), never pasted into a command
// line, so nothing in it is interpreted twice. The script's standard input,
// environment additions and time limit are the caller's; its standard output and
// error come back as bytes. Returns when the script ends or the time limit passes;
// any thread may call it, and a cooperative thread gives the run token up while
// it waits for the script, so the other threads run meanwhile.

#include "MacTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Takes the next block of the script's input; false once the script takes no more
// (it ended, closed its input, or the time ran out): the feeder should then stop.
using ShellScriptInputWriter = std::function<bool(const char* inBytes, SInt64 inCount)>;
// Hands the script's whole input to the writer, block by block, on the calling
// thread (so it may read the caller's own data); the script reads it at its pace.
using ShellScriptInputFeeder = std::function<void(const ShellScriptInputWriter& inWrite)>;

struct ShellScriptRequest
{
    std::string mScript;
    // Only check the text's syntax ("/bin/sh -n"): nothing of it is run.
    bool mSyntaxOnly = false;
    // Set in the script's environment on top of the program's own (a name given
    // twice takes the last value).
    std::vector<std::pair<std::string, std::string>> mEnvironment;
    std::string mInput; // the script's standard input; empty: end of file at once
    // When set, the input comes from here instead of mInput.
    ShellScriptInputFeeder mInputFeeder;
    // Standard output and error go to /dev/null: nothing is kept and no size limit applies.
    bool mDiscardOutput = false;
    SInt64 mTimeLimitMs = 30'000;      // the whole process group is killed after this
    SInt64 mMaxOutputBytes = 16 << 20; // for each of stdout and stderr; more fails the run
};

struct ShellScriptResult
{
    int mSpawnError = 0;  // errno of starting /bin/sh (or of a pipe or socket); 0 when it ran
    bool mExited = false; // ended by itself (mExitStatus holds its status)
    int mExitStatus = -1;
    int mSignal = 0;              // the signal that ended it, when not mExited
    bool mTimedOut = false;       // killed at the time limit
    bool mOutputTooLarge = false; // killed because an output passed mMaxOutputBytes
    std::string mOutput;          // standard output
    std::string mError;           // standard error

    // Started, ended by itself, status 0.
    bool Succeeded() const { return mSpawnError == 0 && mExited && mExitStatus == 0; }
};

ShellScriptResult RunShellScript(const ShellScriptRequest& inRequest);
