#pragma once
// The class library's listener: receives the messages of the broadcasters it was
// added to (LBroadcaster::AddListener). Destroying a listener removes it from
// every broadcaster, so no broadcaster is left holding a dangling listener.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <vector>

class LBroadcaster;

class LListener
{
public:
    LListener() = default;
    // A copy listens to nothing yet; it listens when the original did.
    LListener(const LListener& inOriginal) : mIsListening(inOriginal.mIsListening) {}
    LListener& operator=(const LListener&) { return *this; }
    virtual ~LListener();

    virtual void ListenToMessage(MessageT inMessage, void* ioParam) = 0;

    bool HasBroadcaster(const LBroadcaster* inBroadcaster) const;
    std::size_t CountBroadcasters() const { return mBroadcasters.size(); }

    void StartListening() { mIsListening = true; }
    void StopListening() { mIsListening = false; }
    bool IsListening() const { return mIsListening; }

private:
    friend class LBroadcaster;
    void AddBroadcaster(LBroadcaster* inBroadcaster);
    void RemoveBroadcaster(LBroadcaster* inBroadcaster);

    std::vector<LBroadcaster*> mBroadcasters;
    bool mIsListening = true;
};
