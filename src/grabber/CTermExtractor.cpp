#include "CTermExtractor.h"

#include "ProcessRunner.h"
#include "ThreadManager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// How long one wait without the run token lasts before a stop request is looked at.
constexpr std::chrono::milliseconds kStopCheckInterval{100};
constexpr std::size_t kReadBytes = 64 * 1024;
} // namespace

CTermExtractor::CTermExtractor(std::string inProgram) : mProgram(std::move(inProgram)) {}

CTermExtractor::~CTermExtractor()
{
    Kill();
}

bool CTermExtractor::Start()
{
    if (IsRunning())
        return true;
    if (mProgram.empty())
        return false;
    // A socket rather than pipes: a write to a process that has ended fails with
    // EPIPE instead of raising SIGPIPE in the whole program.
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    // The extractor gets none of the program's other files and sockets.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // Its own process group, so that ending it ends whatever it started too.
    pid_t pid = -1;
    const int spawned = SpawnInOwnGroup({mProgram, "--batch"}, &actions, environ, pid);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (spawned != 0)
    {
        ::close(sockets[0]);
        return false;
    }
    mPid = pid;
    mSocket = sockets[0];
    mBuffer.clear();
    mTaken = 0;
    mLinesInBuffer = 0;
    return true;
}

bool CTermExtractor::Send(const std::vector<std::string>& inPaths)
{
    if (!IsRunning())
        return false;
    std::string message;
    for (const std::string& path : inPaths)
    {
        // A path with a NUL cannot be sent: it would be two paths.
        if (path.find('\0') != std::string::npos)
        {
            Kill();
            return false;
        }
        message += path;
        message += '\0';
    }
    std::size_t done = 0;
    while (done < message.size())
    {
        // The caller keeps few paths outstanding, so the socket's buffer takes
        // them without blocking.
        const ssize_t n = ::send(mSocket, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            Kill();
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

CTermExtractor::ERead CTermExtractor::ReadSome(MonotonicClock::time_point inDeadline)
{
    if (!mChunk)
        mChunk = std::make_unique<char[]>(kReadBytes);
    char* const chunk = mChunk.get();
    const int socket = mSocket;
    // What has come already is taken at once; only an empty socket is waited for
    // without the run token (a wait costs the other threads two switches).
    ssize_t got = 0;
    do
        got = ::recv(socket, chunk, kReadBytes, MSG_DONTWAIT);
    while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    {
        got = -1;
        RunWithoutToken(
            [&]
            {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(inDeadline - MonotonicClock::now());
                const int timeout = int(
                    std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, kStopCheckInterval.count()));
                pollfd ready{socket, POLLIN, 0};
                if (::poll(&ready, 1, timeout) <= 0)
                    return; // time's up for this slice (or EINTR): the caller looks again
                do
                    got = ::recv(socket, chunk, kReadBytes, 0);
                while (got < 0 && errno == EINTR);
                if (got < 0)
                    got = 0; // a failed read ends the exchange as its end would
            });
        if (got < 0)
            return ERead::kWaiting;
    }
    if (got <= 0)
        return ERead::kEnd;
    // Lines are counted as they come, so an answer is parsed once, when whole.
    for (const char* at = chunk; (at = static_cast<const char*>(std::memchr(at, '\n', chunk + got - at)));
         ++at)
        ++mLinesInBuffer;
    mBuffer.append(chunk, std::size_t(got));
    return ERead::kData;
}

int CTermExtractor::TakeAnswer(SFileTerms& outTerms, bool& outFailed)
{
    if (mLinesInBuffer == 0)
        return mBuffer.size() - mTaken > 64 ? -1 : 0;
    const std::size_t headerEnd = mBuffer.find('\n', mTaken);
    const std::string_view header(mBuffer.data() + mTaken, headerEnd - mTaken);
    if (header == "fail")
    {
        outFailed = true;
        outTerms = SFileTerms();
        Consume(headerEnd + 1, 1);
        return 1;
    }
    if (header.substr(0, 3) != "ok ")
        return -1;
    std::size_t count = 0;
    const auto [countEnd, error] = std::from_chars(header.data() + 3, header.data() + header.size(), count);
    if (error != std::errc() || countEnd != header.data() + header.size())
        return -1;
    // Whole only when every line has come.
    if (mLinesInBuffer < count + 1)
        return 0;

    // Where the answer ends, so its text is made once at its size.
    const std::size_t first = headerEnd + 1;
    std::size_t end = first;
    for (std::size_t i = 0; i < count; ++i)
        end = mBuffer.find('\n', end) + 1;

    SFileTerms terms;
    terms.mCounts.reserve(count);
    terms.mList.reserve(end - first);
    for (std::size_t at = first; at < end;)
    {
        const std::size_t lineEnd = mBuffer.find('\n', at);
        const std::string_view line(mBuffer.data() + at, lineEnd - at);
        const std::size_t space = line.find(' ');
        // A term is one word: an empty one, or one holding a space, is no answer.
        if (space == std::string_view::npos || space + 1 >= line.size() ||
            line.find(' ', space + 1) != std::string_view::npos)
            return -1;
        SInt64 termCount = 0;
        const auto [termCountEnd, countError] = std::from_chars(line.data(), line.data() + space, termCount);
        if (countError != std::errc() || termCountEnd != line.data() + space)
            return -1;
        terms.Add(line.substr(space + 1), termCount);
        at = lineEnd + 1;
    }
    outTerms = std::move(terms);
    outFailed = false;
    Consume(end, count + 1);
    return 1;
}

void CTermExtractor::Consume(std::size_t inEnd, std::size_t inLines)
{
    mTaken = inEnd;
    mLinesInBuffer -= inLines;
    // The answers taken go once they are most of the buffer, not one by one.
    if (mTaken == mBuffer.size())
    {
        mBuffer.clear();
        mTaken = 0;
    }
    else if (mTaken > mBuffer.size() / 2)
    {
        mBuffer.erase(0, mTaken);
        mTaken = 0;
    }
}

CTermExtractor::EAnswer CTermExtractor::Receive(SFileTerms& outTerms, MonotonicClock::time_point inDeadline,
                                                const std::function<bool()>& inShouldStop)
{
    if (!IsRunning())
        return EAnswer::kGone;
    for (;;)
    {
        bool failed = false;
        const int taken = TakeAnswer(outTerms, failed);
        if (taken > 0)
            return failed ? EAnswer::kFailed : EAnswer::kTerms;
        if (taken < 0)
        {
            Kill();
            return EAnswer::kGone;
        }
        if (inShouldStop && inShouldStop())
        {
            Kill();
            return EAnswer::kStopped;
        }
        if (MonotonicClock::now() >= inDeadline)
        {
            Kill();
            return EAnswer::kTimedOut;
        }
        if (ReadSome(inDeadline) == ERead::kEnd)
        {
            // Whatever came before the end may still hold the answer.
            const int last = TakeAnswer(outTerms, failed);
            Kill();
            if (last > 0)
                return failed ? EAnswer::kFailed : EAnswer::kTerms;
            return EAnswer::kGone;
        }
    }
}

void CTermExtractor::Kill()
{
    if (mSocket >= 0)
    {
        ::close(mSocket);
        mSocket = -1;
    }
    if (mPid > 0)
    {
        const pid_t pid = mPid;
        mPid = -1;
        ::kill(-pid, SIGKILL);
        RunWithoutToken(
            [pid]
            {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            });
    }
    mBuffer.clear();
    mTaken = 0;
    mLinesInBuffer = 0;
}
