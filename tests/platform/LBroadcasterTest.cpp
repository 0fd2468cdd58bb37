/*
 * Checks the two-way link between broadcasters and listeners: who gets a message, in what order,
 * and what happens when either side dies or the list changes in the middle of a broadcast. Both
 * sides know each other, so removing or destroying one must also update the other. Recorder keeps
 * the messages it receives and can run a hook on each, which is how the tests act during a
 * broadcast.
 */
#include "LBroadcaster.h"
#include "LListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Records before calling the hook, so the message is already in the list when the hook changes the
// broadcaster.
class Recorder : public LListener
{
public:
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        mMessages.push_back(inMessage);
        mParams.push_back(ioParam);
        if (mOnMessage)
            mOnMessage(inMessage);
    }
    std::vector<MessageT> mMessages;
    std::vector<void*> mParams;
    std::function<void(MessageT)> mOnMessage;
};

TEST(LBroadcasterTest, SendsToListenersInOrderUntilStopped)
{
    LBroadcaster broadcaster;
    Recorder a, b;
    std::vector<char> order;
    a.mOnMessage = [&](MessageT) { order.push_back('a'); };
    b.mOnMessage = [&](MessageT) { order.push_back('b'); };
    broadcaster.AddListener(&a);
    broadcaster.AddListener(&b);
    broadcaster.AddListener(&a); // once only
    int param = 7;
    broadcaster.BroadcastMessage(42, &param);
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
    EXPECT_EQ(a.mParams[0], &param);

    broadcaster.StopBroadcasting();
    // Sent while broadcasting is off, 43 is dropped and not kept for later: it shows up in neither
    // list below.
    broadcaster.BroadcastMessage(43);
    broadcaster.StartBroadcasting();
    b.StopListening();
    broadcaster.BroadcastMessage(44);
    EXPECT_EQ(a.mMessages, (std::vector<MessageT>{42, 44}));
    EXPECT_EQ(b.mMessages, (std::vector<MessageT>{42}));

    broadcaster.RemoveListener(&a);
    EXPECT_FALSE(broadcaster.HasListener(&a));
    EXPECT_FALSE(a.HasBroadcaster(&broadcaster));
    // StopListening only mutes b; the link stays, in contrast to the removal of a.
    EXPECT_TRUE(b.HasBroadcaster(&broadcaster));
}

TEST(LBroadcasterTest, EitherSideMayGoFirst)
{
    // Declared outside the block so that it outlives the broadcaster, while doomed dies before it.
    auto listener = std::make_unique<Recorder>();
    {
        LBroadcaster broadcaster;
        broadcaster.AddListener(listener.get());
        auto doomed = std::make_unique<Recorder>();
        broadcaster.AddListener(doomed.get());
        doomed.reset(); // the broadcaster forgets it
        EXPECT_EQ(broadcaster.CountListeners(), 1u);
        broadcaster.BroadcastMessage(1);
    }
    // The dying broadcaster said so and the listener forgot it.
    EXPECT_EQ(listener->mMessages, (std::vector<MessageT>{1, msg_BroadcasterDied}));
    EXPECT_EQ(listener->CountBroadcasters(), 0u);
}

TEST(LBroadcasterTest, ListenersMayChangeTheListDuringABroadcast)
{
    LBroadcaster broadcaster;
    Recorder first, second, late;
    first.mOnMessage = [&](MessageT)
    {
        // The hook runs again for message 6, when second is already gone and late already added;
        // repeating both calls changes nothing, so late gets 6 just once.
        broadcaster.RemoveListener(&second);
        broadcaster.AddListener(&late);
    };
    broadcaster.AddListener(&first);
    broadcaster.AddListener(&second);
    broadcaster.BroadcastMessage(5);
    EXPECT_TRUE(second.mMessages.empty()) << "removed before its turn";
    EXPECT_TRUE(late.mMessages.empty()) << "added during the broadcast";
    broadcaster.BroadcastMessage(6);
    EXPECT_EQ(late.mMessages, (std::vector<MessageT>{6}));
}

TEST(LBroadcasterTest, CopiesStartWithoutListeners)
{
    LBroadcaster original;
    Recorder recorder;
    original.AddListener(&recorder);
    LBroadcaster copy(original);
    EXPECT_EQ(copy.CountListeners(), 0u);
    // Assignment, like copy construction, leaves the list out, so the recorder still knows one
    // broadcaster, the original.
    copy = original;
    EXPECT_EQ(copy.CountListeners(), 0u);
    EXPECT_EQ(recorder.CountBroadcasters(), 1u);
}
} // namespace
