#include "SocketWaits.h"

#include "LThreadEvent.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace
{
// One blocking call handed to an OS thread of its own. The state is shared, so a
// call abandoned at its deadline can still finish and signal after its caller left.
struct OffTokenCall
{
    LThreadEvent mDone;
    std::function<void()> mWork;
};

// Runs inWork on a new OS thread while the caller waits without the run token;
// true when it finished (by inDeadline when one is given). False at the deadline,
// the work then finishing unobserved, and false with outStarted false when no
// thread could be made.
bool RunOffToken(std::function<void()> inWork, const MonotonicClock::time_point* inDeadline, bool& outStarted)
{
    auto call = std::make_shared<OffTokenCall>();
    call->mWork = std::move(inWork);
    std::thread worker;
    try
    {
        worker = std::thread(
            [call]
            {
                call->mWork();
                call->mDone.Signal();
            });
    }
    catch (const std::system_error&)
    {
        outStarted = false;
        return false;
    }
    outStarted = true;
    const bool done = inDeadline ? call->mDone.WaitUntil(*inDeadline) : call->mDone.Wait();
    if (done)
        worker.join();
    else
        worker.detach();
    return done;
}

int MillisecondsUntil(MonotonicClock::time_point inDeadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(inDeadline - MonotonicClock::now()).count();
    // Rounded up, so that a wait never ends just before its deadline and is retried in a spin.
    return left <= 0 ? 0 : left >= 24 * 3600 * 1000 ? 24 * 3600 * 1000 : int(left) + 1;
}
} // namespace

ResolvedAddresses::~ResolvedAddresses()
{
    if (mList)
        ::freeaddrinfo(mList);
}

int WaitForSocket(int inSocket, short inEvents, MonotonicClock::time_point inDeadline, int& outErrno)
{
    outErrno = 0;
    pollfd entry = {inSocket, inEvents, 0};
    // Ready already: no thread needed.
    int ready = ::poll(&entry, 1, 0);
    if (ready > 0)
        return entry.revents;
    if (ready < 0 && errno != EINTR)
    {
        outErrno = errno;
        return -1;
    }
    if (MillisecondsUntil(inDeadline) == 0)
        return 0;

    int result = 0;
    int error = 0;
    bool started = false;
    // The caller waits for the whole poll (which ends by the deadline), so the
    // work may write into these locals.
    RunOffToken(
        [&]
        {
            for (;;)
            {
                pollfd waited = {inSocket, inEvents, 0};
                const int n = ::poll(&waited, 1, MillisecondsUntil(inDeadline));
                if (n > 0)
                {
                    result = waited.revents;
                    return;
                }
                if (n == 0)
                {
                    if (MillisecondsUntil(inDeadline) > 0)
                        continue;
                    result = 0;
                    return;
                }
                if (errno != EINTR)
                {
                    error = errno;
                    result = -1;
                    return;
                }
            }
        },
        nullptr, started);
    if (!started)
    {
        outErrno = EAGAIN;
        return -1;
    }
    outErrno = error;
    return result;
}

ResolveResult ResolveHost(const std::string& inHost, std::uint16_t inPort,
                          MonotonicClock::time_point inDeadline)
{
    struct Answer
    {
        int mError = 0;
        std::shared_ptr<ResolvedAddresses> mAddresses = std::make_shared<ResolvedAddresses>();
    };
    auto answer = std::make_shared<Answer>();
    const std::string port = std::to_string(inPort);
    bool started = false;
    // The resolver cannot be interrupted: past the deadline it is left to finish
    // alone, writing only into the shared answer.
    const bool done = RunOffToken(
        [answer, host = inHost, port]
        {
            addrinfo hints = {};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_NUMERICSERV;
            answer->mError = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &answer->mAddresses->mList);
        },
        &inDeadline, started);

    ResolveResult result;
    if (!started)
    {
        result.mError = EAI_AGAIN;
        return result;
    }
    if (!done)
    {
        result.mTimedOut = true;
        return result;
    }
    result.mError = answer->mError;
    if (result.mError == 0 && !answer->mAddresses->mList)
        result.mError = EAI_NONAME;
    if (result.mError == 0)
        result.mAddresses = answer->mAddresses;
    return result;
}
