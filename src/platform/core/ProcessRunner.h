#pragma once
// The platform's one process runner: starts a program by its path with an
// argument list (never through a shell, never searched on PATH) in its own
// process group, with the caller's environment additions, standard input and
// time limit, and hands its standard output and error back as bytes. Returns
// when the program ends or the time limit passes; at the limit the whole process
// group is killed and reaped. Any thread may call it, and a cooperative thread
// gives the run token up while it waits, so the other threads run meanwhile.
// The program gets none of our other files and sockets, default signal
// handling and no blocked signals. Scripts go through ShellScript.h, which
// runs /bin/sh here.

#include "MacTypes.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

// Takes the next block of the program's input; false once the program takes no
// more (it ended, closed its input, or the time ran out): the feeder should then stop.
using ProcessInputWriter = std::function<bool(const char* inBytes, SInt64 inCount)>;
// Hands the program's whole input to the writer, block by block, on the calling
// thread (so it may read the caller's own data); the program reads it at its pace.
using ProcessInputFeeder = std::function<void(const ProcessInputWriter& inWrite)>;

// How a program is run, whatever it is.
struct ProcessOptions
{
    // Set in the program's environment on top of the program's own (a name given
    // twice takes the last value).
    std::vector<std::pair<std::string, std::string>> mEnvironment;
    std::string mInput; // standard input; empty: end of file at once
    // When set, the input comes from here instead of mInput.
    ProcessInputFeeder mInputFeeder;
    // Standard output and error go to /dev/null: nothing is kept and no size limit applies.
    bool mDiscardOutput = false;
    // Standard error is the program's own (the user reads it in the terminal):
    // neither kept nor discarded.
    bool mShareErrors = false;
    SInt64 mTimeLimitMs = 30'000;      // the whole process group is killed after this
    SInt64 mMaxOutputBytes = 16 << 20; // for each of stdout and stderr; more fails the run
};

struct ProcessRequest : ProcessOptions
{
    // The program's path first, then its arguments, each passed as it is.
    std::vector<std::string> mArguments;
};

struct ProcessResult
{
    int mSpawnError = 0;  // errno of starting the program (or of a pipe or socket); 0 when it ran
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

// An empty argument list is refused with mSpawnError EINVAL.
ProcessResult RunProcess(const ProcessRequest& inRequest);

// The start that RunProcess makes, for a program that runs beside the caller
// (one the caller talks to while it runs): inArguments[0] by its path, in a
// process group of its own, with default signal handling and no blocked
// signals, the file actions and environment as given. 0, or posix_spawn's
// error (EINVAL for an empty argument list); outPid is the child.
int SpawnInOwnGroup(const std::vector<std::string>& inArguments, const posix_spawn_file_actions_t* inActions,
                    char* const* inEnvironment, pid_t& outPid);
