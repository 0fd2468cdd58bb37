#pragma once
// A CThread that ignores stop requests until the test releases it, as a thread
// that never passes through CThread::Yield would.

#include "CThread.h"
#include "ThreadManager.h"

#include <atomic>

namespace testing_support
{
class StubbornThread : public CThread
{
public:
    explicit StubbornThread(std::atomic<bool>& inRelease) : mRelease(inRelease) {}

protected:
    void* Run() override
    {
        while (!mRelease)
            YieldToAnyThread();
        return nullptr;
    }

private:
    std::atomic<bool>& mRelease;
};
} // namespace testing_support
