#pragma once
// The class library's broadcaster: an object that sends messages to the
// listeners that asked for them. A broadcast goes to each listener in the order
// they were added; a listener removed during a broadcast (by itself or by an
// earlier listener) is not called afterwards, and one added during it waits for
// the next broadcast.
//
// Broadcasters and listeners belong to the cooperative threads, which run one
// at a time, so they take no lock; a POSIX thread never broadcasts.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <vector>

class LListener;

// Sent by a broadcaster's destructor, with the broadcaster as parameter, so its
// listeners can forget it.
inline constexpr MessageT msg_BroadcasterDied = -1;

class LBroadcaster
{
public:
    LBroadcaster() = default;
    // A copy starts without listeners; it broadcasts when the original did.
    LBroadcaster(const LBroadcaster& inOriginal) : mIsBroadcasting(inOriginal.mIsBroadcasting) {}
    // Keeps this broadcaster's own listeners.
    LBroadcaster& operator=(const LBroadcaster&) { return *this; }
    // Sends msg_BroadcasterDied to every listener, then detaches from them.
    virtual ~LBroadcaster();

    // Nothing happens for null or for a listener already added.
    void AddListener(LListener* inListener);
    void RemoveListener(LListener* inListener);
    bool HasListener(const LListener* inListener) const;
    std::size_t CountListeners() const { return mListeners.size(); }

    // Calls ListenToMessage of every listener that is listening, unless
    // broadcasting is stopped.
    void BroadcastMessage(MessageT inMessage, void* ioParam = nullptr);

    void StartBroadcasting() { mIsBroadcasting = true; }
    void StopBroadcasting() { mIsBroadcasting = false; }
    bool IsBroadcasting() const { return mIsBroadcasting; }

private:
    friend class LListener;
    // The list alone, without telling the listener (the listener keeps its side).
    void Detach(LListener* inListener);

    std::vector<LListener*> mListeners;
    bool mIsBroadcasting = true;
};
