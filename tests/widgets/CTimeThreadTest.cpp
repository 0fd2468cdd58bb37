// The clock thread: the caption shows the time when the second changes (also
// backwards) and keeps it when the thread stops.

#include "CTimeThread.h"
#include "LCaption.h"
#include "ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>

using namespace std::chrono_literals;

TEST(TimeThread, TheCaptionFollowsTheClockUntilTheThreadStops)
{
    SPaneInfo pane;
    LCaption caption(pane, "");
    std::atomic<std::time_t> now{1000000};
    std::atomic<int> reads{0};
    auto* thread = new CTimeThread(&caption,
                                   [&]
                                   {
                                       ++reads;
                                       return now.load();
                                   });
    thread->Resume();
    ASSERT_TRUE(YieldUntil([&] { return reads > 0; }, 10s)) << "the thread noted the time it started at";
    const auto showing = [&](std::time_t inTime) {
        return YieldUntil([&] { return caption.GetDescriptorText() == CTimeThread::FormatTime(inTime); },
                          10s);
    };

    // The first change comes with the first new second.
    EXPECT_EQ(caption.GetDescriptorText(), "");
    now = 1000001;
    EXPECT_TRUE(showing(1000001));
    now = 999000; // the clock set back
    EXPECT_TRUE(showing(999000));

    const auto threads = CThread::sThreadList.Count();
    thread->Stop();
    ASSERT_TRUE(YieldUntil([&] { return CThread::sThreadList.Count() < threads; }, 10s));
    now = 2000000;
    EXPECT_EQ(caption.GetDescriptorText(), CTimeThread::FormatTime(999000)) << "the last time stays";
}

TEST(TimeThread, TheTimeTextHasSeconds)
{
    // 13:05:09 local time today, in the C locale's form.
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    local.tm_hour = 13;
    local.tm_min = 5;
    local.tm_sec = 9;
    EXPECT_EQ(CTimeThread::FormatTime(std::mktime(&local)), "13:05:09");
}
