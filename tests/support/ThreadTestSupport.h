#pragma once
// Test threads: a cooperative thread that runs a function and counts its own
// deletion, so a test can wait for its end.

#include "LThread.h"

#include <atomic>
#include <functional>
#include <utility>

namespace testing_support
{
class FunctionThread : public LThread
{
public:
    explicit FunctionThread(std::function<void()> inBody, std::atomic<int>* outDeleted = nullptr)
        : mBody(std::move(inBody)), mDeleted(outDeleted)
    {
    }
    ~FunctionThread() override
    {
        if (mDeleted)
            ++*mDeleted;
    }

protected:
    void* Run() override
    {
        mBody();
        return nullptr;
    }

private:
    std::function<void()> mBody;
    std::atomic<int>* mDeleted;
};
} // namespace testing_support
