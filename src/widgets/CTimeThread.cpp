/*
 * Compares the clock's second with the last one seen, sets the caption when they differ, then
 * sleeps until just past the next second. A stop request arrives as a CStopException, which ends
 * the loop and lets the thread return normally.
 */
#include "CTimeThread.h"

#include "LPane.h"
#include "ThreadManager.h"
#include "TickClock.h"

#include <chrono>

CTimeThread::CTimeThread(LPane* inCaption, Clock inClock) : mCaption(inCaption), mClock(std::move(inClock))
{
    if (!mClock)
        mClock = [] { return std::time(nullptr); };
}

std::string CTimeThread::FormatTime(std::time_t inTime)
{
    std::tm local{};
    if (!::localtime_r(&inTime, &local))
        return {};
    char text[64] = {};
    const std::size_t length = std::strftime(text, sizeof(text), "%X", &local);
    return std::string(text, length);
}

void* CTimeThread::Run()
{
    // Starting from the current second leaves the caption untouched until the second first
    // changes.
    std::time_t shown = mClock();
    try
    {
        for (;;)
        {
            const std::time_t now = mClock();
            if (now != shown)
            {
                if (mCaption)
                    mCaption->SetDescriptorText(FormatTime(now));
                shown = now;
            }
            // Until the system clock's next second begins.
            const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
            const auto intoSecond = sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch);
            // At 300 ms into a second the wait is 700 + 5 ms; the extra 5 carry it past the
            // boundary.
            SleepWithoutToken(MonotonicClock::now() + (std::chrono::seconds(1) - intoSecond) +
                              std::chrono::milliseconds(5));
            Yield();
        }
    }
    catch (const CStopException&)
    {
        // Asked to stop: the caption keeps the last time shown.
    }
    return nullptr;
}
