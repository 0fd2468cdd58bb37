#pragma once
// The blocking calls of a TCP connection, made so that a cooperative thread
// never holds the run token while it waits: the call runs on a short-lived OS
// thread of its own and the caller waits for it without the token (see
// LThreadEvent), so the other cooperative threads run meanwhile and the caller
// runs again as soon as the call is done. Callers that are not cooperative
// threads simply block. Any thread may call these.

#include "TickClock.h"

#include <netdb.h>

#include <cstdint>
#include <memory>
#include <string>

// Waits until the socket is ready for inEvents (POLLIN, POLLOUT) or inDeadline
// passes. The poll's revents (never 0) when ready, 0 at the deadline, -1 with
// outErrno set when polling failed.
int WaitForSocket(int inSocket, short inEvents, MonotonicClock::time_point inDeadline, int& outErrno);

// The addresses of a host name or address literal for a stream socket on the
// port, in the resolver's order.
struct ResolvedAddresses
{
    ~ResolvedAddresses();
    addrinfo* mList = nullptr;
};

struct ResolveResult
{
    bool mTimedOut = false;
    int mError = 0; // the resolver's EAI_ code; 0 when mAddresses holds at least one address
    std::shared_ptr<ResolvedAddresses> mAddresses;
};

// Resolves inHost, giving up at inDeadline (a resolver that answers later is
// left to finish on its own and its answer is dropped).
ResolveResult ResolveHost(const std::string& inHost, std::uint16_t inPort,
                          MonotonicClock::time_point inDeadline);
