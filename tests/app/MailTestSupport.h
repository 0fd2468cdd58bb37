#pragma once
// For the mail tests: a delivery run on a cooperative thread while the main
// thread keeps taking its turns, with what it ended in and the longest the main
// thread had to wait for a turn (a wait that held the run token shows there).

#include "CSMTPConnection.h"
#include "LException.h"
#include "LMailMessage.h"
#include "ThreadManager.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace mail_test
{
struct Outcome
{
    enum Kind
    {
        kSent,
        kReply,     // an LSMTPResponse
        kTransport, // an LException
        kOther,
    };
    Kind mKind = kOther;
    SInt32 mCode = 0;
    std::string mText;
    std::chrono::milliseconds mElapsed{0};
    std::chrono::milliseconds mLongestMainThreadWait{0};
};

// Runs inDeliver on a cooperative thread and waits, taking turns, until it has ended.
inline Outcome RunCooperatively(const std::function<void()>& inDeliver,
                                std::chrono::milliseconds inLimit = std::chrono::seconds(60))
{
    Outcome outcome;
    std::atomic<int> ended{0};
    const auto start = std::chrono::steady_clock::now();
    auto* thread = new testing_support::FunctionThread(
        [&]
        {
            try
            {
                inDeliver();
                outcome.mKind = Outcome::kSent;
            }
            catch (const LSMTPResponse& reply)
            {
                outcome.mKind = Outcome::kReply;
                outcome.mCode = reply.GetCode();
                outcome.mText = reply.GetText();
            }
            catch (const LException& error)
            {
                outcome.mKind = Outcome::kTransport;
                outcome.mCode = error.GetErrorCode();
                outcome.mText = error.what();
            }
            catch (...)
            {
                outcome.mKind = Outcome::kOther;
            }
            outcome.mElapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
        },
        &ended);
    thread->Resume();
    auto last = std::chrono::steady_clock::now();
    const bool finished = YieldUntil(
        [&]
        {
            const auto now = std::chrono::steady_clock::now();
            outcome.mLongestMainThreadWait =
                std::max(outcome.mLongestMainThreadWait,
                         std::chrono::duration_cast<std::chrono::milliseconds>(now - last));
            last = now;
            return ended.load() == 1;
        },
        inLimit);
    EXPECT_TRUE(finished) << "the delivery did not end";
    return outcome;
}

// A small message from alice@example.com to Bob.
inline void FillMessage(LMailMessage& ioMessage, const std::string& inBody = "Hello Bob.\r\n")
{
    ioMessage.AddTo("Bob Ray <bob@example.com>");
    ioMessage.SetFrom("Alice <alice@example.com>");
    ioMessage.SetSubject("Greetings");
    ioMessage.SetMessageId("<1@example.com>");
    ioMessage.SetContentType("text/plain; charset=utf-8");
    ioMessage.SetMessageBody(inBody);
}

inline const char* KindName(Outcome::Kind inKind)
{
    switch (inKind)
    {
    case Outcome::kSent:
        return "sent";
    case Outcome::kReply:
        return "reply";
    case Outcome::kTransport:
        return "transport";
    default:
        return "other";
    }
}
} // namespace mail_test
