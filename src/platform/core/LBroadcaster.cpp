#include "LBroadcaster.h"

#include "LListener.h"

#include <algorithm>

LBroadcaster::~LBroadcaster()
{
    // The death notice goes out first, while every listener still knows us; then
    // each listener forgets this broadcaster.
    BroadcastMessage(msg_BroadcasterDied, this);
    for (LListener* listener : mListeners)
        listener->RemoveBroadcaster(this);
    mListeners.clear();
}

void LBroadcaster::AddListener(LListener* inListener)
{
    if (!inListener || HasListener(inListener))
        return;
    mListeners.push_back(inListener);
    inListener->AddBroadcaster(this);
}

void LBroadcaster::RemoveListener(LListener* inListener)
{
    if (!inListener || !HasListener(inListener))
        return;
    Detach(inListener);
    inListener->RemoveBroadcaster(this);
}

bool LBroadcaster::HasListener(const LListener* inListener) const
{
    return std::find(mListeners.begin(), mListeners.end(), inListener) != mListeners.end();
}

void LBroadcaster::Detach(LListener* inListener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), inListener), mListeners.end());
}

void LBroadcaster::BroadcastMessage(MessageT inMessage, void* ioParam)
{
    if (!mIsBroadcasting)
        return;
    // A listener may add or remove listeners while it handles the message: walk a
    // snapshot and skip those that are gone by their turn.
    const std::vector<LListener*> snapshot = mListeners;
    for (LListener* listener : snapshot)
        if (HasListener(listener) && listener->IsListening())
            listener->ListenToMessage(inMessage, ioParam);
}
