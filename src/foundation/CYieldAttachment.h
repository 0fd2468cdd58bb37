#pragma once
// The idle pump: attached to the application for msg_Event, it runs on every pass
// of the event loop. It gives the cooperative threads their turn, then does the
// main-thread work they and the fetchers' POSIX threads queued: the quick grabber
// windows' message queues, then the pages waiting to be previewed.

#include "LAttachment.h"
#include "MacTypes.h"

class CIdlePumpClient;

class CYieldAttachment : public LAttachment
{
public:
    // A pass in which a thread is ready gives the threads the time until the next
    // tick, the main thread asleep meanwhile (so a thread's yields run on instead
    // of handing it the token at each); a pass with none ready returns at once.
    static constexpr SInt32 kSliceToNextTick = -2;
    // A pass gives the threads no time of its own: the event loop's wait between
    // passes gives a ready thread its slice (LApplication::SetThreadSlice), which
    // the toolkit's events end at once. What the application uses: while a crawl
    // runs the main thread takes the token back once a slice, not at every tick,
    // and input is still handled at once.
    static constexpr SInt32 kSliceInLoopWait = -3;

    // inInterval in ticks: kSliceToNextTick or kSliceInLoopWait, above; -1 yields once per pass;
    // otherwise each pass gives the threads time until the tick count has passed
    // the next deadline, which then moves inInterval ticks on. inClient may be
    // null (no windows yet).
    explicit CYieldAttachment(SInt32 inInterval, CIdlePumpClient* inClient = nullptr);
    ~CYieldAttachment() override;

    void SetClient(CIdlePumpClient* inClient) { mClient = inClient; }
    SInt32 GetInterval() const { return mInterval; }
    UInt32 GetNextDeadline() const { return mNextDeadline; }

protected:
    // One pass of the pump; main thread only.
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    void GiveThreadsTheirTurn();
    void ShowPreviews();

    SInt32 mInterval;
    UInt32 mNextDeadline = 0;
    CIdlePumpClient* mClient;
};
