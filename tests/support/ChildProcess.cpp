/*
 * Starts programs with posix_spawn, talks to them through pipes and reaps them. The constructor
 * turns the stream options into file actions, spawns, closes the child's pipe ends on this side
 * and opens a pidfd, which gives a wait its time-out. ReadLine and ReadAll share mPending, the
 * bytes read but not yet handed out. Both waits share mEnded and mStatus, so a child is reaped
 * once and later calls repeat its status. Stop joins these steps; the destructor and move
 * assignment call it before Release closes the descriptors.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
namespace
{
void CloseDescriptor(int& ioDescriptor)
{
    if (ioDescriptor >= 0)
        ::close(ioDescriptor);
    // With -1 here a second call does nothing; the old number could by then belong to another open
    // descriptor.
    ioDescriptor = -1;
}

// Close-on-exec, so that no other child inherits a pipe end and keeps it open
// after its owner closed its own.
bool MakePipe(int (&outEnds)[2])
{
    return ::pipe2(outEnds, O_CLOEXEC) == 0;
}

// The file action that gives the child's descriptor inTarget its stream.
// ioChildEnds collects the pipe ends the child takes (closed here after the
// spawn); outOurEnd gets the end this side keeps.
bool AddStream(posix_spawn_file_actions_t& ioActions, const ChildStream& inStream, int inTarget,
               bool inForReading, std::vector<int>& ioChildEnds, int& outOurEnd)
{
    switch (inStream.Kind())
    {
    case ChildStream::EKind::kInherit:
        return true;
    case ChildStream::EKind::kNull:
        return ::posix_spawn_file_actions_addopen(&ioActions, inTarget, "/dev/null",
                                                  inForReading ? O_RDONLY : O_WRONLY, 0) == 0;
    case ChildStream::EKind::kFile:
        return ::posix_spawn_file_actions_addopen(&ioActions, inTarget, inStream.Path().c_str(),
                                                  inForReading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC,
                                                  0600) == 0;
    // File actions run in the order they were added. The constructor adds standard output first,
    // so this copies the stream it ends up with, not the test's own.
    case ChildStream::EKind::kStdout:
        return ::posix_spawn_file_actions_adddup2(&ioActions, STDOUT_FILENO, inTarget) == 0;
    case ChildStream::EKind::kPipe:
    {
        int ends[2];
        if (!MakePipe(ends))
            return false;
        const int childEnd = inForReading ? ends[0] : ends[1];
        outOurEnd = inForReading ? ends[1] : ends[0];
        // Noted before the dup2 action is added, so the constructor closes this end even when
        // adding fails.
        ioChildEnds.push_back(childEnd);
        return ::posix_spawn_file_actions_adddup2(&ioActions, childEnd, inTarget) == 0;
    }
    }
    return false;
}

// Folds a waitpid status into one number: exit(3) gives 3, an end by SIGTERM (15) gives 128 + 15 =
// 143.
int StatusOf(int inWaitStatus)
{
    if (WIFEXITED(inWaitStatus))
        return WEXITSTATUS(inWaitStatus);
    if (WIFSIGNALED(inWaitStatus))
        return 128 + WTERMSIG(inWaitStatus);
    return -1;
}
} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& inArguments, const ChildOptions& inOptions)
{
    // Without a program name nothing is spawned; mPid stays -1 and Started answers false.
    if (inArguments.empty())
        return;
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0)
        return;
    std::vector<int> childEnds;
    bool ready = true;
    if (inOptions.mStdinDescriptor >= 0)
        ready = ::posix_spawn_file_actions_adddup2(&actions, inOptions.mStdinDescriptor, STDIN_FILENO) == 0;
    else
        ready = AddStream(actions, inOptions.mStdin, STDIN_FILENO, true, childEnds, mInput);
    ready = ready && AddStream(actions, inOptions.mStdout, STDOUT_FILENO, false, childEnds, mOutput);
    if (inOptions.mStderr.Kind() == ChildStream::EKind::kPipe)
        ready = false; // one pipe of output at most: read standard error through SameAsStdout
    else
        ready = ready && AddStream(actions, inOptions.mStderr, STDERR_FILENO, false, childEnds, mOutput);
    // The test's other descriptors (its sockets, its servers' pipes) stay out of the child.
    ready = ready && ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;

    std::vector<char*> argv;
    for (const std::string& argument : inArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the list by this null. The pointers lead into inArguments,
    // which outlives the call.
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // A list that is given but empty starts the child with no variables at all; only an absent one
    // passes on environ.
    if (inOptions.mEnvironment)
    {
        for (const std::string& entry : *inOptions.mEnvironment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
    }
    char** environment = inOptions.mEnvironment ? envp.data() : environ;
    if (ready)
    {
        const int spawned = inOptions.mSearchPath
                                ? ::posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environment)
                                : ::posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environment);
        // posix_spawn returns the error number itself and leaves the pid unspecified when it
        // fails, so mPid is reset by hand.
        if (spawned != 0)
            mPid = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    // These copies go whether or not the spawn worked. A write end left open here would keep
    // ReadAll from ever seeing the end of the output.
    for (int end : childEnds)
        ::close(end);
    if (mPid <= 0)
    {
        mPid = -1;
        CloseDescriptor(mInput);
        CloseDescriptor(mOutput);
        return;
    }
    // A pidfd becomes readable when its process ends, so poll can wait for it. If the call fails
    // this is -1, and the timed Wait falls back to WNOHANG.
    mPidDescriptor = int(::syscall(SYS_pidfd_open, mPid, 0));
}

ChildProcess::~ChildProcess()
{
    Stop();
    Release();
}

// The source is left with pid -1 and no descriptors, so its destructor neither signals nor closes
// what now belongs here.
ChildProcess::ChildProcess(ChildProcess&& ioOther) noexcept
    : mPid(std::exchange(ioOther.mPid, -1)), mPidDescriptor(std::exchange(ioOther.mPidDescriptor, -1)),
      mInput(std::exchange(ioOther.mInput, -1)), mOutput(std::exchange(ioOther.mOutput, -1)),
      mPending(std::move(ioOther.mPending)), mEnded(ioOther.mEnded), mStatus(ioOther.mStatus)
{
}

ChildProcess& ChildProcess::operator=(ChildProcess&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        // The child held so far must end before its pid is overwritten, or nothing could reap it.
        // This can take as long as Stop's grace time.
        Stop();
        Release();
        mPid = std::exchange(ioOther.mPid, -1);
        mPidDescriptor = std::exchange(ioOther.mPidDescriptor, -1);
        mInput = std::exchange(ioOther.mInput, -1);
        mOutput = std::exchange(ioOther.mOutput, -1);
        mPending = std::move(ioOther.mPending);
        mEnded = ioOther.mEnded;
        mStatus = ioOther.mStatus;
    }
    return *this;
}

void ChildProcess::Release()
{
    CloseDescriptor(mInput);
    CloseDescriptor(mOutput);
    CloseDescriptor(mPidDescriptor);
}

bool ChildProcess::WriteInput(std::string_view inBytes)
{
    while (!inBytes.empty())
    {
        if (mInput < 0)
            return false;
        // A pipe may take only part of the bytes; the loop drops what was written and offers the
        // rest.
        const ssize_t written = ::write(mInput, inBytes.data(), inBytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        inBytes.remove_prefix(std::size_t(written));
    }
    return true;
}

void ChildProcess::CloseInput()
{
    CloseDescriptor(mInput);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds inTimeout)
{
    // One deadline covers all passes, so a child that sends a few bytes at a time without a line
    // end cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
    for (;;)
    {
        // Looked at before any waiting, because one read can bring several lines. After "a\nb\nc"
        // the calls give "a", then "b", and "c" stays in mPending until its line end comes.
        if (const std::size_t end = mPending.find('\n'); end != std::string::npos)
        {
            std::string line = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            return line;
        }
        if (mOutput < 0)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd wait = {mOutput, POLLIN, 0};
        const int ready = ::poll(&wait, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::read(mOutput, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The next pass then finds no line and no descriptor and returns nullopt. An
            // unfinished last line stays in mPending, where ReadAll still finds it.
            CloseDescriptor(mOutput);
            continue;
        }
        mPending.append(buffer, std::size_t(n));
    }
}

std::string ChildProcess::ReadAll()
{
    std::string text = std::move(mPending);
    // A moved-from string has unspecified content, so it is emptied explicitly; otherwise a later
    // read might repeat bytes.
    mPending.clear();
    char buffer[16384];
    while (mOutput >= 0)
    {
        const ssize_t n = ::read(mOutput, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            CloseDescriptor(mOutput);
        else
            text.append(buffer, std::size_t(n));
    }
    return text;
}

void ChildProcess::CloseOutput()
{
    CloseDescriptor(mOutput);
    mPending.clear();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds inTimeout)
{
    if (mEnded || mPid <= 0)
        return mStatus;
    if (mPidDescriptor >= 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + inTimeout;
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // poll takes a negative time as "no limit", hence the floor of 0. With a time-out of 0
            // this still asks once whether the child has ended.
            pollfd entry = {mPidDescriptor, POLLIN, 0};
            const int ready =
                ::poll(&entry, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return std::nullopt;
            break;
        }
    }
    int status = 0;
    pid_t reaped;
    // Once the pidfd is readable the child has ended and a blocking waitpid returns at once;
    // without a pidfd, WNOHANG asks a single time.
    while ((reaped = ::waitpid(mPid, &status, mPidDescriptor >= 0 ? 0 : WNOHANG)) < 0 && errno == EINTR)
    {
    }
    if (reaped == 0)
        return std::nullopt; // no pidfd (an old kernel) and still running
    // Set even when waitpid failed, with status -1, so that no later call waits for or signals
    // this pid.
    mEnded = true;
    mStatus = reaped == mPid ? StatusOf(status) : -1;
    return mStatus;
}

int ChildProcess::Wait()
{
    if (mEnded || mPid <= 0)
        return mStatus;
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(mPid, &status, 0)) < 0 && errno == EINTR)
    {
    }
    mEnded = true;
    mStatus = reaped == mPid ? StatusOf(status) : -1;
    return mStatus;
}

void ChildProcess::Signal(int inSignal) const
{
    // After reaping, the system may give the pid to another process, so an ended child gets no
    // signal.
    if (mPid > 0 && !mEnded)
        ::kill(mPid, inSignal);
}

int ChildProcess::Stop(std::chrono::milliseconds inGrace)
{
    CloseInput();
    if (mPid <= 0 || mEnded)
        return mStatus;
    Signal(SIGTERM);
    if (const std::optional<int> status = Wait(inGrace))
        return *status;
    // SIGKILL cannot be caught or ignored, so the wait without a limit can follow it.
    Signal(SIGKILL);
    return Wait();
}

int RunChild(const std::vector<std::string>& inArguments, const ChildOptions& inOptions,
             std::string* outOutput)
{
    ChildOptions options = inOptions;
    // Replaces whatever mStdout the caller set; the copy keeps the caller's options unchanged.
    if (outOutput)
        options.mStdout = ChildStream::Pipe();
    ChildProcess child(inArguments, options);
    if (!child.Started())
        return -1;
    // Read before waiting: a child that writes more than the pipe holds blocks until someone
    // reads, and would never end.
    if (outOutput)
        *outOutput = child.ReadAll();
    return child.Wait();
}

std::filesystem::path SupportFile(std::string_view inName)
{
    const std::filesystem::path beside = std::filesystem::path(__FILE__).parent_path() / inName;
    if (std::filesystem::exists(beside))
        return beside;
    // This path is returned without a check that the file exists; when the variable is unset, the
    // path beside the source is returned although nothing is there.
    if (const char* source = std::getenv("QUILLFIN_SOURCE_DIR"))
        return std::filesystem::path(source) / "tests/support" / inName;
    return beside;
}
} // namespace testing_support
