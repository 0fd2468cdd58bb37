#pragma once
// Keeps a caption showing the time of day to the second (the grabber window's
// 'TIME'), until the thread is asked to stop. The caption changes at the first
// turn after the second changed, so a clock set back shows at once.
//
// Between turns the thread sleeps without the run token until the next second,
// rather than yielding over and over: the event loop may then sleep too.

#include "CThread.h"

#include <ctime>
#include <functional>
#include <string>

class LPane;

class CTimeThread : public CThread
{
public:
    using Clock = std::function<std::time_t()>;

    // The caption is not owned; the clock is the system's unless given (tests).
    explicit CTimeThread(LPane* inCaption, Clock inClock = nullptr);

    // The system's time text with seconds, in the user's locale.
    static std::string FormatTime(std::time_t inTime);

protected:
    void* Run() override;

private:
    LPane* mCaption;
    Clock mClock;
};
