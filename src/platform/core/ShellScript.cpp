#include "ShellScript.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h> // memfd_create
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr const char* kShell = "/bin/sh";

class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int inFD) : mFD(inFD) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    void Reset(int inFD)
    {
        Close();
        mFD = inFD;
    }
    void Close()
    {
        if (mFD >= 0)
            ::close(mFD);
        mFD = -1;
    }
    int Get() const { return mFD; }

private:
    int mFD = -1;
};

// The script's standard input as an in-memory file: the script reads it at its
// own pace and we never block on, or get SIGPIPE from, a script that does not read.
int MakeInputFile(const std::string& inInput)
{
    const int fd = ::memfd_create("quillfin-script-input", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    std::size_t done = 0;
    while (done < inInput.size())
    {
        const ssize_t n = ::write(fd, inInput.data() + done, inInput.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int saved = errno;
            ::close(fd);
            errno = saved ? saved : EIO;
            return -1;
        }
        done += std::size_t(n);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0)
    {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

std::vector<std::string> MakeEnvironment(const ShellScriptRequest& inRequest)
{
    std::set<std::string> replaced;
    for (const auto& [name, value] : inRequest.mEnvironment)
        replaced.insert(name);
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const char* equals = std::strchr(*entry, '=');
        const std::string name =
            equals ? std::string(*entry, std::size_t(equals - *entry)) : std::string(*entry);
        if (!replaced.count(name))
            environment.emplace_back(*entry);
    }
    // The last value of a name given twice wins: add them from the last, once each.
    std::set<std::string> added;
    std::vector<std::string> additions;
    for (auto it = inRequest.mEnvironment.rbegin(); it != inRequest.mEnvironment.rend(); ++it)
        if (added.insert(it->first).second)
            additions.push_back(it->first + "=" + it->second);
    environment.insert(environment.end(), additions.rbegin(), additions.rend());
    return environment;
}

// Reads what is there without blocking; false at end of file or on an error.
bool Drain(int inFD, std::string& ioText)
{
    char buffer[16384];
    for (;;)
    {
        const ssize_t n = ::read(inFD, buffer, sizeof buffer);
        if (n > 0)
        {
            ioText.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}
} // namespace

ShellScriptResult RunShellScript(const ShellScriptRequest& inRequest)
{
    ShellScriptResult result;

    FileDescriptor input(MakeInputFile(inRequest.mInput));
    if (input.Get() < 0)
    {
        result.mSpawnError = errno ? errno : EIO;
        return result;
    }
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
    {
        result.mSpawnError = errno;
        return result;
    }
    FileDescriptor outRead(outPipe[0]);
    FileDescriptor outWrite(outPipe[1]);
    if (::pipe2(errPipe, O_CLOEXEC) != 0)
    {
        result.mSpawnError = errno;
        return result;
    }
    FileDescriptor errRead(errPipe[0]);
    FileDescriptor errWrite(errPipe[1]);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, input.Get(), STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
    // The script gets none of the program's other files and sockets.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Its own process group, so that a time-out ends the commands it started as
    // well; default signal handling and no blocked signals, whatever ours are.
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    ::posix_spawnattr_setflags(&attributes,
                               POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<std::string> environment = MakeEnvironment(inRequest);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string shell = kShell;
    std::string syntaxOnly = "-n";
    std::string command = "-c";
    std::string script = inRequest.mScript;
    std::vector<char*> argv = {shell.data()};
    if (inRequest.mSyntaxOnly)
        argv.push_back(syntaxOnly.data());
    argv.push_back(command.data());
    argv.push_back(script.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, kShell, &actions, &attributes, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    input.Close();
    outWrite.Close();
    errWrite.Close();
    if (spawned != 0)
    {
        result.mSpawnError = spawned;
        return result;
    }
    ::fcntl(outRead.Get(), F_SETFL, O_NONBLOCK);
    ::fcntl(errRead.Get(), F_SETFL, O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(inRequest.mTimeLimitMs < 0 ? 0 : inRequest.mTimeLimitMs);
    const auto tooLarge = [&]
    {
        return SInt64(result.mOutput.size()) > inRequest.mMaxOutputBytes ||
               SInt64(result.mError.size()) > inRequest.mMaxOutputBytes;
    };
    int status = 0;
    bool reaped = false;
    bool killed = false;
    bool lost = false;
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Short waits: the shell may end while a command it left in the background
        // still holds the pipes open.
        const int wait = int(left < 0 ? 0 : (left < 50 ? left : 50));
        pollfd fds[2];
        nfds_t count = 0;
        if (outRead.Get() >= 0)
            fds[count++] = {outRead.Get(), POLLIN, 0};
        if (errRead.Get() >= 0)
            fds[count++] = {errRead.Get(), POLLIN, 0};
        if (count)
        {
            if (::poll(fds, count, wait) < 0 && errno != EINTR)
            {
                // Nothing more can be read: end the script rather than wait for it blind.
                killed = true;
                break;
            }
            if (outRead.Get() >= 0 && !Drain(outRead.Get(), result.mOutput))
                outRead.Close();
            if (errRead.Get() >= 0 && !Drain(errRead.Get(), result.mError))
                errRead.Close();
        }
        else
            ::poll(nullptr, 0, wait < 10 ? wait : 10);

        if (tooLarge())
        {
            result.mOutputTooLarge = true;
            killed = true;
            break;
        }
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
        {
            reaped = true;
            // What the script wrote before it ended is in the pipes already.
            if (outRead.Get() >= 0)
                Drain(outRead.Get(), result.mOutput);
            if (errRead.Get() >= 0)
                Drain(errRead.Get(), result.mError);
            if (tooLarge())
                result.mOutputTooLarge = true;
            break;
        }
        if (ended < 0 && errno != EINTR)
        {
            // The child is gone from under us (reaped elsewhere): its end is unknown.
            reaped = true;
            lost = true;
            break;
        }
        if (Clock::now() >= deadline)
        {
            result.mTimedOut = true;
            killed = true;
            break;
        }
    }
    if (killed)
        ::kill(-pid, SIGKILL);
    if (!reaped)
    {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    if (!lost && !killed && WIFEXITED(status))
    {
        result.mExited = true;
        result.mExitStatus = WEXITSTATUS(status);
    }
    else if (!lost && WIFSIGNALED(status))
        result.mSignal = WTERMSIG(status);
    if (result.mOutputTooLarge)
    {
        result.mExited = false;
        result.mOutput.resize(
            std::size_t(std::min<SInt64>(SInt64(result.mOutput.size()), inRequest.mMaxOutputBytes)));
        result.mError.resize(
            std::size_t(std::min<SInt64>(SInt64(result.mError.size()), inRequest.mMaxOutputBytes)));
    }
    return result;
}
