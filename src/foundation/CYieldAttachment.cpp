#include "CYieldAttachment.h"

#include "CIdlePumpClient.h"
#include "ThreadManager.h"
#include "TickClock.h"

CYieldAttachment::CYieldAttachment(SInt32 inInterval, CIdlePumpClient* inClient)
    : LAttachment(msg_Event, true), mInterval(inInterval), mClient(inClient)
{
}

CYieldAttachment::~CYieldAttachment() = default;

void CYieldAttachment::ExecuteSelf(MessageT, void*)
{
    GiveThreadsTheirTurn();
    if (!mClient)
        return;
    mClient->DrainMessageQueues();
    ShowPreviews();
}

void CYieldAttachment::GiveThreadsTheirTurn()
{
    if (mInterval == kSliceInLoopWait)
        return;
    if (mInterval == kSliceToNextTick)
    {
        // A yield of the main thread would come back at the thread's next yield,
        // two switches of OS threads each time; asleep, it is no participant to
        // hand the token to, and the threads run on until the tick.
        if (AnyThreadReady())
            SleepWithoutToken(TickTime(TickCount64() + 1));
        return;
    }
    if (mInterval < 0)
    {
        YieldToAnyThread();
        return;
    }
    // Until the deadline the threads have the time. While none is ready the main
    // thread sleeps without the token instead of spinning: a thread whose wait ends
    // meanwhile runs at once.
    UInt32 now;
    do
    {
        if (AnyThreadReady())
            YieldToAnyThread();
        else
            SleepWithoutToken(TickTime(TickCount64() + 1));
        now = TickCount();
    } while (now <= mNextDeadline);
    mNextDeadline = now + UInt32(mInterval);
}

void CYieldAttachment::ShowPreviews()
{
    // The URLs are taken out under the application's lock and loaded after it is
    // released: a page load waits on the main thread, and a crawl thread that got
    // its turn meanwhile must never block on that lock while it holds the token.
    CURLStringList urls;
    if (!mClient->TakePreviewURLs(urls))
        return;
    urls.Walk([&](CURLString& url) { mClient->ShowPreviewURL(url.c_str()); });
}
