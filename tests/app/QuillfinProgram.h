#pragma once
// The program `quillfin` (QUILLFIN_PROGRAM, a compile definition of the test
// program) run as a child process with its output in files: waited for with a
// bound, and interrupted as a terminal's Ctrl-C does.

#include "FileText.h"
#include "ThreadManager.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
// The program as a child process, its output in files of the sandbox.
class QuillfinProgram
{
public:
    QuillfinProgram(const std::vector<std::string>& inArguments, const std::filesystem::path& inOutputFolder)
        : mOut(inOutputFolder / "stdout.txt"), mErr(inOutputFolder / "stderr.txt")
    {
        std::vector<std::string> arguments{QUILLFIN_PROGRAM};
        arguments.insert(arguments.end(), inArguments.begin(), inArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        mPidFD = mPid > 0 ? int(::syscall(SYS_pidfd_open, mPid, 0)) : -1;
    }
    ~QuillfinProgram()
    {
        if (mPid > 0 && !mEnded)
        {
            ::kill(mPid, SIGKILL);
            Wait(std::chrono::seconds(10));
        }
        if (mPidFD >= 0)
            ::close(mPidFD);
    }

    // The exit status, or -1 when the program did not end in time.
    int Wait(std::chrono::seconds inTimeout)
    {
        if (mEnded)
            return mStatus;
        if (mPidFD < 0)
            return -1;
        bool ready = false;
        RunWithoutToken(
            [&]
            {
                pollfd entry{mPidFD, POLLIN, 0};
                ready = ::poll(&entry, 1, int(inTimeout.count() * 1000)) == 1;
            });
        int status = 0;
        if (!ready || ::waitpid(mPid, &status, 0) != mPid)
            return -1;
        mEnded = true;
        mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return mStatus;
    }
    // A Ctrl-C. Two sent at once may reach the program as one (a signal pending
    // twice is delivered once): each is sent after the one before was taken.
    void Interrupt() const
    {
        YieldUntil([&] { return !InterruptPending(); }, std::chrono::seconds(10));
        ::kill(mPid, SIGINT);
        YieldUntil([&] { return !InterruptPending(); }, std::chrono::seconds(10));
    }
    std::string Out() const { return FileText(mOut); }
    std::string Err() const { return FileText(mErr); }

private:
    // Whether a SIGINT waits to be taken by the program (its pending signal masks).
    bool InterruptPending() const
    {
        std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGINT - 1)))
                    return true;
        return false;
    }

    std::filesystem::path mOut;
    std::filesystem::path mErr;
    pid_t mPid = -1;
    int mPidFD = -1;
    bool mEnded = false;
    int mStatus = -1;
};
} // namespace testing_support
