/*
 * Posts events to a CAppEventQueue from several threads and takes them out on the test's own,
 * checking that none is lost and that each poster's order holds. Closing the queue empties it and
 * turns posts away until it is reopened.
 */
#include "CAppEventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(CAppEventQueue, EventsComeOutInOrderFromManyThreads)
{
    CAppEventQueue queue;
    std::atomic<int> wakes = 0;
    // The counter is atomic because four threads post at once.
    queue.SetWakeHook([&] { ++wakes; });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back(
            [&queue, t]
            {
                for (int i = 0; i < 100; ++i)
                    EXPECT_EQ(queue.Post({kInternetEventClass, kAEGetURL,
                                          std::to_string(t) + ":" + std::to_string(i)}),
                              noErr);
            });
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_EQ(queue.Count(), 400u);
    EXPECT_EQ(wakes, 400);

    // Each poster's events keep their order.
    std::vector<int> next(4, 0);
    AppEventRecord event;
    while (queue.TakeNext(event))
    {
        // The text is "thread:number", and one digit is enough for four threads.
        const int t = std::stoi(event.mDirectObject.substr(0, 1));
        EXPECT_EQ(event.mDirectObject, std::to_string(t) + ":" + std::to_string(next[t]));
        ++next[t];
    }
    EXPECT_EQ(next, std::vector<int>(4, 100));
}

TEST(CAppEventQueue, WaitNextWakesOnAPostAndTimesOut)
{
    CAppEventQueue queue;
    AppEventRecord event;
    EXPECT_FALSE(queue.WaitNext(event, 20));
    std::thread poster([&] { queue.Post({kInternetEventClass, kAEGetURL, "http://h/"}); });
    // The long limit costs time only if the wake-up fails.
    EXPECT_TRUE(queue.WaitNext(event, 10'000));
    poster.join();
    EXPECT_EQ(event.mDirectObject, "http://h/");
}

TEST(CAppEventQueue, AClosedQueueRefusesPosts)
{
    CAppEventQueue queue;
    queue.Post({kInternetEventClass, kAEGetURL, "a"});
    queue.Close();
    EXPECT_EQ(queue.Count(), 0u);
    EXPECT_EQ(queue.Post({kInternetEventClass, kAEGetURL, "b"}), procNotFound);
    queue.Reopen();
    EXPECT_EQ(queue.Post({kInternetEventClass, kAEGetURL, "c"}), noErr);
    // Only "c" is there: reopening doesn't bring back "a", which was dropped on closing.
    EXPECT_EQ(queue.Count(), 1u);
}
