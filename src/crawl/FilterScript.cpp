#include "FilterScript.h"

#include "CURL.h"
#include "FileSystem.h"
#include "ThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = MonotonicClock;

// How long a waiting thread lets the others run between looks at the script.
constexpr auto kPollStep = std::chrono::milliseconds(5);

class Descriptor
{
public:
    explicit Descriptor(int inFile = -1) : mFile(inFile) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return mFile; }
    void Close()
    {
        if (mFile >= 0)
            ::close(mFile);
        mFile = -1;
    }

private:
    int mFile;
};

// The environment of the child: ours without the names we set, then our values.
std::vector<std::string> BuildEnvironment(const ScriptVariables& inVariables)
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& variable : inVariables)
            replaced = replaced || variable.first == name;
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : inVariables)
        entries.push_back(name + "=" + value);
    return entries;
}

// Ends the script and everything it started: it leads its own process group.
void KillScript(pid_t inChild)
{
    ::kill(-inChild, SIGKILL);
    ::kill(inChild, SIGKILL);
}

// True once the child has ended; its status in outStatus.
bool Reap(pid_t inChild, int& outStatus)
{
    for (;;)
    {
        const pid_t done = ::waitpid(inChild, &outStatus, WNOHANG);
        if (done == inChild)
            return true;
        if (done < 0 && errno == EINTR)
            continue;
        return done < 0; // an error means there is no such child left to wait for
    }
}
} // namespace

ScriptOutcome RunShellScript(std::string_view inScript, const ScriptVariables& inVariables,
                             const ScriptInputFeeder& inInput, std::chrono::milliseconds inTimeLimit)
{
    ScriptOutcome outcome;
    const auto deadline = Clock::now() + inTimeLimit;

    // A socket rather than a pipe: writes to a script that stopped reading fail
    // with EPIPE (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole program.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        outcome.error = OSErrFromErrno(errno);
        return outcome;
    }
    Descriptor ours(ends[0]), theirs(ends[1]);
    ::shutdown(ours.Get(), SHUT_RD);
    ::fcntl(ours.Get(), F_SETFL, ::fcntl(ours.Get(), F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const std::string script(inScript);
    char shell[] = "sh", option[] = "-c", name[] = "sh";
    char* arguments[] = {shell, option, const_cast<char*>(script.c_str()), name, nullptr};
    std::vector<std::string> environment = BuildEnvironment(inVariables);
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);

    pid_t child = -1;
    const int spawned =
        ::posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    theirs.Close();
    if (spawned != 0)
    {
        outcome.error = OSErrFromErrno(spawned);
        return outcome;
    }

    int status = 0;
    bool ended = false, timedOut = false;
    if (inInput)
    {
        inInput(
            [&](const char* inBytes, SInt64 inCount)
            {
                while (inCount > 0)
                {
                    const ssize_t sent =
                        ::send(ours.Get(), inBytes, std::size_t(inCount), MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (sent > 0)
                    {
                        inBytes += sent;
                        inCount -= sent;
                        continue;
                    }
                    if (sent < 0 && errno == EINTR)
                        continue;
                    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    {
                        if ((ended = Reap(child, status)))
                            return false;
                        if (Clock::now() >= deadline)
                        {
                            timedOut = true;
                            return false;
                        }
                        SleepWithoutToken(Clock::now() + kPollStep);
                        continue;
                    }
                    return false; // the script closed its input (EPIPE) or the socket failed
                }
                return true;
            });
    }
    ours.Close(); // the script sees the end of its input

    while (!ended && !timedOut)
    {
        if ((ended = Reap(child, status)))
            break;
        if (Clock::now() >= deadline)
            timedOut = true;
        else
            SleepWithoutToken(std::min<Clock::time_point>(deadline, Clock::now() + kPollStep));
    }
    if (timedOut)
    {
        KillScript(child);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
        outcome.error = kScriptTimedOutErr;
        return outcome;
    }
    if (WIFEXITED(status))
        outcome.exitStatus = WEXITSTATUS(status);
    return outcome;
}

ScriptVariables FilterScriptVariables(const CURL& inURL)
{
    return {
        {"__theURL", inURL.mURLText.c_str()},
        {"__host", inURL.mHost.c_str()},
        {"__path", inURL.mFolderPath.c_str()},
        {"__searchArgs", inURL.mQuery.c_str()},
        {"__pathArgs", inURL.mPathArgs.c_str()},
        {"__header", inURL.mHeaderText.c_str()},
        {"__Date", inURL.mDate.c_str()},
        {"__Last_Modified", inURL.mLastModifiedText.c_str()},
        {"__Content_Type", inURL.mContentType.c_str()},
        {"__Content_Length", inURL.mContentLength.c_str()},
        {"__Location", inURL.mLocation.c_str()},
        {"__parentURL", inURL.mParentURL.c_str()},
        {"__name", inURL.mFileName.IsEmpty() ? "Index.html" : inURL.mFileName.c_str()},
        {"__suffix", inURL.mSuffix.c_str()},
        {"__theResponse", inURL.mStatusLine.c_str()},
    };
}
