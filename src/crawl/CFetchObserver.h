#pragma once
// What a fetch reports to the window or thread that watches it (a quick grabber
// window, the batch window, the software updater), and what it reads from it:
// the crawl that window runs. The crawl engine knows its observers only through
// this interface, so it never depends on the windows.
//
// The Post operations are called on the thread that runs the transfer (a POSIX
// thread of the fetch's own, or the waiting thread itself without the run token):
// they may only queue a message under the observer's own mutex, never touch an
// interface object. The others are called on the thread that started the fetch.

#include "MacTypes.h"

class CCrawlSession;

class CFetchObserver
{
public:
    virtual ~CFetchObserver() = default;

    // ---- the fetch's POSIX thread
    // Bytes received so far, bytes announced (0 when unknown) and bytes a second.
    virtual void PostProgress(SInt64 inTotal, SInt64 inExpected, SInt64 inRate)
    {
        (void)inTotal, (void)inExpected, (void)inRate;
    }
    // The response head of a finished transfer: its URL (without any user name and
    // password) and header text. Only when WantsServerResponse said so.
    virtual void PostServerResponse(const char* inURL, const char* inResponseText)
    {
        (void)inURL, (void)inResponseText;
    }
    // The byte count of each block read, and -1 when the transfer ends.
    virtual void PostBytesRead(SInt64 inCount) { (void)inCount; }
    // The body's announced length (its Content-Length), before the first block is
    // posted; not called when the response announces none.
    virtual void PostExpectedLength(SInt64 inBytes) { (void)inBytes; }

    // ---- the thread that starts the fetch
    // Whether PostServerResponse is wanted (a window with a log view).
    virtual bool WantsServerResponse() const { return false; }
    // The crawl that the observer runs, whose cookies, logins and connections the
    // fetch uses; null when none runs.
    virtual CCrawlSession* GetCrawlSession() { return nullptr; }
    // The fetch is no longer wanted (the observer's crawl was stopped): the waiting
    // thread cancels it. Asked while the fetch runs, on the waiting thread, which
    // may be running the transfer without the run token: read only flags that are
    // safe to read while another thread sets them (atomics).
    virtual bool IsFetchCancelled() { return false; }
};
