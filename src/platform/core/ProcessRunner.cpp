#include "ProcessRunner.h"

#include "PosixIO.h"
#include "ThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Where the kernel gives no descriptor for the program's end, we look this often.
constexpr int kEndCheckStepMs = 50;

using Clock = MonotonicClock;

std::vector<std::string> MakeEnvironment(const ProcessRequest& inRequest)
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
        const long n = PlatformRead(inFD, buffer, sizeof buffer);
        if (n > 0)
        {
            ioText.append(buffer, std::size_t(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// One run of the program: starts it, feeds its input, collects its output and
// ends it at the time limit. Every wait is a poll made without the run token.
class ProcessRun
{
public:
    ProcessRun(const ProcessRequest& inRequest, ProcessResult& outResult)
        : mRequest(inRequest), mResult(outResult),
          mDeadline(Clock::now() + std::chrono::milliseconds(std::max<SInt64>(inRequest.mTimeLimitMs, 0)))
    {
    }

    // False (with mSpawnError set) when the program could not be started.
    bool Start();
    // Hands bytes to the program's input; false once it takes no more.
    bool Feed(const char* inBytes, SInt64 inCount);
    // Ends the input, waits for the program's end (or ends it) and fills the result.
    void Finish();

private:
    bool Over() const { return mReaped || mKilled; }
    // Waits without the token for the input to take more (inWantInput), output,
    // the program's end or the time limit, and deals with what came.
    void Pump(bool inWantInput);
    void DrainOutputs();
    bool OutputTooLarge() const
    {
        return SInt64(mResult.mOutput.size()) > mRequest.mMaxOutputBytes ||
               SInt64(mResult.mError.size()) > mRequest.mMaxOutputBytes;
    }
    void CheckEnd();
    // Ends the program and whatever it started: it leads its own process group.
    void Kill()
    {
        ::kill(-mPid, SIGKILL);
        mKilled = true;
    }

    const ProcessRequest& mRequest;
    ProcessResult& mResult;
    const Clock::time_point mDeadline;
    pid_t mPid = -1;
    CFileDescriptor mInput; // our end of the program's standard input
    CFileDescriptor mOut, mErr;
    CFileDescriptor mEnd; // readable once the program has ended (a pidfd)
    int mStatus = 0;
    bool mReaped = false;
    bool mLost = false; // reaped elsewhere: how it ended is unknown
    bool mKilled = false;
};

bool ProcessRun::Start()
{
    if (mRequest.mArguments.empty())
    {
        mResult.mSpawnError = EINVAL;
        return false;
    }
    // A socket rather than a pipe or a file: the program reads at its own pace,
    // and a write to a program that stopped reading fails with EPIPE
    // (MSG_NOSIGNAL) instead of raising SIGPIPE in the whole program.
    int input[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
    {
        mResult.mSpawnError = errno;
        return false;
    }
    mInput.Reset(input[0]);
    CFileDescriptor theirInput(input[1]);
    ::shutdown(mInput.Get(), SHUT_RD);
    CFileDescriptor outWrite, errWrite;
    if (!mRequest.mDiscardOutput)
    {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
        {
            mResult.mSpawnError = errno;
            return false;
        }
        mOut.Reset(out[0]);
        outWrite.Reset(out[1]);
        if (!mRequest.mShareErrors)
        {
            if (::pipe2(err, O_CLOEXEC) != 0)
            {
                mResult.mSpawnError = errno;
                return false;
            }
            mErr.Reset(err[0]);
            errWrite.Reset(err[1]);
        }
    }

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, theirInput.Get(), STDIN_FILENO);
    if (mRequest.mDiscardOutput)
    {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (!mRequest.mShareErrors)
            ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    else
    {
        ::posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), STDOUT_FILENO);
        if (!mRequest.mShareErrors)
            ::posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), STDERR_FILENO);
    }
    // The program gets none of our other files and sockets.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Its own process group, so that a time-out ends the programs it started as well.
    std::vector<std::string> environment = MakeEnvironment(mRequest);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int spawned = SpawnInOwnGroup(mRequest.mArguments, &actions, envp.data(), mPid);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        mResult.mSpawnError = spawned;
        return false;
    }
    // The program holds its own ends now: ours must go, so that its end is seen.
    theirInput.Close();
    outWrite.Close();
    errWrite.Close();
    for (const CFileDescriptor* ours : {&mInput, &mOut, &mErr})
        if (ours->IsOpen())
            ::fcntl(ours->Get(), F_SETFL, ::fcntl(ours->Get(), F_GETFL) | O_NONBLOCK);
    // Without a pidfd (an old kernel) the end is looked for in steps instead. The
    // system call, since glibc's wrapper is declared without C linkage in 2.36.
    mEnd.Reset(int(::syscall(SYS_pidfd_open, mPid, 0)));
    return true;
}

bool ProcessRun::Feed(const char* inBytes, SInt64 inCount)
{
    while (inCount > 0)
    {
        if (Over() || !mInput.IsOpen())
            return false;
        if (Clock::now() >= mDeadline)
        {
            mResult.mTimedOut = true;
            Kill();
            return false;
        }
        const ssize_t sent = ::send(mInput.Get(), inBytes, std::size_t(inCount), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
        {
            inBytes += sent;
            inCount -= sent;
        }
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            Pump(true);
        else if (sent < 0 && errno == EINTR)
            continue;
        else
        {
            // The program closed its input (EPIPE): it wants no more.
            mInput.Close();
            return false;
        }
    }
    return !Over();
}

void ProcessRun::Pump(bool inWantInput)
{
    pollfd fds[4];
    nfds_t count = 0;
    if (inWantInput && mInput.IsOpen())
        fds[count++] = {mInput.Get(), POLLOUT, 0};
    for (const CFileDescriptor* watched : {&mOut, &mErr, &mEnd})
        if (watched->IsOpen())
            fds[count++] = {watched->Get(), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mDeadline - Clock::now()).count();
    int timeout = int(std::clamp<SInt64>(left, 0, 60'000));
    if (!mEnd.IsOpen())
        timeout = std::min(timeout, kEndCheckStepMs);
    int ready = 0;
    int pollError = 0;
    RunWithoutToken(
        [&]
        {
            ready = ::poll(fds, count, timeout);
            pollError = errno;
        });
    if (ready < 0 && pollError != EINTR)
    {
        // Nothing more can be watched: end the program rather than wait for it blind.
        Kill();
        return;
    }
    DrainOutputs();
    if (OutputTooLarge())
    {
        mResult.mOutputTooLarge = true;
        Kill();
        return;
    }
    CheckEnd();
    if (!Over() && Clock::now() >= mDeadline)
    {
        mResult.mTimedOut = true;
        Kill();
    }
}

void ProcessRun::DrainOutputs()
{
    if (mOut.IsOpen() && !Drain(mOut.Get(), mResult.mOutput))
        mOut.Close();
    if (mErr.IsOpen() && !Drain(mErr.Get(), mResult.mError))
        mErr.Close();
}

void ProcessRun::CheckEnd()
{
    for (;;)
    {
        const pid_t ended = ::waitpid(mPid, &mStatus, WNOHANG);
        if (ended == mPid)
        {
            mReaped = true;
            // What the program wrote before it ended is in the pipes already; a
            // program it left in the background may hold them open: not waited for.
            DrainOutputs();
            mResult.mOutputTooLarge = OutputTooLarge();
            return;
        }
        if (ended < 0 && errno == EINTR)
            continue;
        if (ended < 0)
        {
            // The child is gone from under us (reaped elsewhere): its end is unknown.
            mReaped = true;
            mLost = true;
        }
        return;
    }
}

void ProcessRun::Finish()
{
    mInput.Close(); // the program sees the end of its input
    while (!Over())
        Pump(false);
    if (!mReaped)
    {
        // Killed: its end comes at once.
        RunWithoutToken(
            [&]
            {
                while (::waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR)
                {
                }
            });
    }
    if (!mLost && !mKilled && WIFEXITED(mStatus))
    {
        mResult.mExited = true;
        mResult.mExitStatus = WEXITSTATUS(mStatus);
    }
    else if (!mLost && WIFSIGNALED(mStatus))
        mResult.mSignal = WTERMSIG(mStatus);
    if (mResult.mOutputTooLarge)
    {
        mResult.mExited = false;
        const auto limit = std::size_t(std::max<SInt64>(mRequest.mMaxOutputBytes, 0));
        mResult.mOutput.resize(std::min(mResult.mOutput.size(), limit));
        mResult.mError.resize(std::min(mResult.mError.size(), limit));
    }
}
} // namespace

int SpawnInOwnGroup(const std::vector<std::string>& inArguments, const posix_spawn_file_actions_t* inActions,
                    char* const* inEnvironment, pid_t& outPid)
{
    if (inArguments.empty())
        return EINVAL;
    // Default signal handling and no blocked signals, whatever ours are.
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

    std::vector<std::string> arguments = inArguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawn(&outPid, arguments.front().c_str(), inActions, &attributes, argv.data(), inEnvironment);
    ::posix_spawnattr_destroy(&attributes);
    return spawned;
}

ProcessResult RunProcess(const ProcessRequest& inRequest)
{
    ProcessResult result;
    ProcessRun run(inRequest, result);
    if (!run.Start())
        return result;
    const ProcessInputWriter write = [&run](const char* inBytes, SInt64 inCount)
    { return run.Feed(inBytes, inCount); };
    if (inRequest.mInputFeeder)
        inRequest.mInputFeeder(write);
    else if (!inRequest.mInput.empty())
        (void)write(inRequest.mInput.data(), SInt64(inRequest.mInput.size()));
    run.Finish();
    return result;
}
