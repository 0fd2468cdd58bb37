#pragma once
// The program `quillfin` (QUILLFIN_PROGRAM, a compile definition of the test
// program) run as a child process with its output in files: waited for with a
// bound, and interrupted as a terminal's Ctrl-C does.

#include "ChildProcess.h"
#include "FileText.h"
#include "ThreadManager.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testing_support
{
// The program as a child process, its output in files of the sandbox.
class QuillfinProgram
{
public:
    QuillfinProgram(const std::vector<std::string>& inArguments, const std::filesystem::path& inOutputFolder)
        : mOut(inOutputFolder / "stdout.txt"), mErr(inOutputFolder / "stderr.txt"),
          mChild(Arguments(inArguments),
                 {.mStdout = ChildStream::File(mOut), .mStderr = ChildStream::File(mErr)})
    {
    }
    // A program still running is killed (ChildProcess stops it).
    ~QuillfinProgram() { mChild.Signal(SIGKILL); }

    // The exit status (128 + the signal that ended it), or -1 when the program
    // did not end in time. The wait gives up the cooperative threads' run token.
    int Wait(std::chrono::seconds inTimeout)
    {
        std::optional<int> status;
        RunWithoutToken([&] { status = mChild.Wait(inTimeout); });
        return status.value_or(-1);
    }
    // A Ctrl-C. Two sent at once may reach the program as one (a signal pending
    // twice is delivered once): each is sent after the one before was taken.
    void Interrupt() const
    {
        YieldUntil([&] { return !InterruptPending(); }, std::chrono::seconds(10));
        mChild.Signal(SIGINT);
        YieldUntil([&] { return !InterruptPending(); }, std::chrono::seconds(10));
    }
    std::string Out() const { return FileText(mOut); }
    std::string Err() const { return FileText(mErr); }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& inArguments)
    {
        std::vector<std::string> arguments{QUILLFIN_PROGRAM};
        arguments.insert(arguments.end(), inArguments.begin(), inArguments.end());
        return arguments;
    }
    // Whether a SIGINT waits to be taken by the program (its pending signal masks).
    bool InterruptPending() const
    {
        std::ifstream status("/proc/" + std::to_string(mChild.Pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1)))
                    return true;
        return false;
    }

    std::filesystem::path mOut;
    std::filesystem::path mErr;
    ChildProcess mChild;
};
} // namespace testing_support
