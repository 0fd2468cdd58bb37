#pragma once
// The application's own event queue: the events the program sends itself (the
// get-URL event of a notice mail, and later the URLs and files handed over on
// the command line or through the running instance's socket) wait here until
// the main event loop takes them out and hands them to their handler.
//
// Any thread may post; the main thread takes. A wake hook, when set, is called
// after every post so that a sleeping event loop notices the new event at once.

#include "MacTypes.h"

#include <condition_variable>
#include <cstddef> // size_t
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// The get-URL event: class and ID both 'GURL'.
inline constexpr OSType kInternetEventClass = FOUR_CHAR_CODE("GURL");
inline constexpr OSType kAEGetURL = FOUR_CHAR_CODE("GURL");
// The error of a post after the queue has been closed (the program is quitting).
inline constexpr OSErr procNotFound = -600;

struct AppEventRecord
{
    OSType mEventClass = 0;
    OSType mEventID = 0;
    std::string mDirectObject; // the direct parameter's bytes (a URL text for get-URL)
};

class CAppEventQueue
{
public:
    // The one queue of the process.
    static CAppEventQueue& Instance();

    CAppEventQueue() = default;
    CAppEventQueue(const CAppEventQueue&) = delete;
    CAppEventQueue& operator=(const CAppEventQueue&) = delete;

    // Appends the event; noErr, or procNotFound once the queue is closed.
    OSErr Post(AppEventRecord inEvent);
    // Takes the oldest event; false when there is none.
    bool TakeNext(AppEventRecord& outEvent);
    // Waits up to inTimeoutMs for an event and takes it; false when none came.
    bool WaitNext(AppEventRecord& outEvent, SInt64 inTimeoutMs);
    std::size_t Count() const;

    // Called, outside the queue's lock, after each successful post. Empty: none.
    void SetWakeHook(std::function<void()> inHook);

    // Refuses further posts and drops what is queued (at quit).
    void Close();
    // Accepts posts again, with an empty queue.
    void Reopen();

private:
    mutable std::mutex mMutex;
    std::condition_variable mPosted;
    std::deque<AppEventRecord> mEvents;
    std::function<void()> mWakeHook;
    bool mClosed = false;
};
