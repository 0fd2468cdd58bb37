#pragma once
// Real input through the X server of a window test (xdotool; see
// cmake/RunUnderXvfb.sh): commands run one after another, each once the
// condition before it holds. The steps advance from a GLib source, so they go on
// while the program runs a loop of its own (a click followed, a drag).
//
// A step whose condition does not hold within kStepLimit fails the input: the
// buttons and keys it pressed are let go, so a loop of the program that follows
// the press ends and the test can report, rather than waiting for a release that
// never comes. A step may name commands to repeat while it waits (a hand that is
// never quite still): a drag site hears of the pointer only as it moves.

#include "ChildProcess.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glib.h>

namespace testing_support
{
class XInput
{
public:
    struct Step
    {
        std::vector<std::string> command; // xdotool's arguments
        std::function<bool()> before;     // what must hold before it runs (none: at once)
        std::vector<std::vector<std::string>>
            whileWaiting{}; // run in turn, a tenth of a second apart, until it holds
    };
    static constexpr std::chrono::seconds kStepLimit{20};

    explicit XInput(std::vector<Step> inSteps) : mSteps(inSteps.begin(), inSteps.end())
    {
        mSource = g_timeout_add(10, &XInput::Tick, this);
        mStepSince = std::chrono::steady_clock::now();
    }
    ~XInput()
    {
        if (mSource)
            g_source_remove(mSource);
        if (mChild)
            mChild->Wait();
    }
    bool Done() const { return mSteps.empty() && mRelease.empty() && !mChild; }
    bool Failed() const { return mFailed; }
    // What went wrong, for a test's message ("" when nothing did).
    const std::string& Failure() const { return mFailure; }

private:
    static std::string Words(const std::vector<std::string>& inCommand)
    {
        std::string words = "xdotool";
        for (const std::string& word : inCommand)
            words += " " + word;
        return words;
    }

    void Fail(const std::string& inWhy)
    {
        if (mFailure.empty())
            mFailure = inWhy;
        mFailed = true;
        mSteps.clear();
        // Let go of what is held, so the program's own loops end.
        for (const std::string& button : mButtonsDown)
            mRelease.push_back({"mouseup", button});
        for (const std::string& key : mKeysDown)
            mRelease.push_back({"keyup", key});
        mButtonsDown.clear();
        mKeysDown.clear();
    }

    bool Start(const std::vector<std::string>& inCommand)
    {
        std::vector<std::string> arguments = inCommand;
        arguments.insert(arguments.begin(), "xdotool");
        mChild = std::make_unique<ChildProcess>(arguments, ChildOptions{.mSearchPath = true});
        if (mChild->Started())
            return true;
        mChild.reset();
        return false;
    }

    void Note(const std::vector<std::string>& inCommand)
    {
        if (inCommand.size() < 2)
            return;
        if (inCommand[0] == "mousedown")
            mButtonsDown.insert(inCommand[1]);
        else if (inCommand[0] == "mouseup")
            mButtonsDown.erase(inCommand[1]);
        else if (inCommand[0] == "keydown")
            mKeysDown.insert(inCommand[1]);
        else if (inCommand[0] == "keyup")
            mKeysDown.erase(inCommand[1]);
    }

    static gboolean Tick(gpointer inSelf)
    {
        auto* self = static_cast<XInput*>(inSelf);
        if (self->mChild)
        {
            const std::optional<int> status = self->mChild->Wait(std::chrono::milliseconds(0));
            if (!status)
                return G_SOURCE_CONTINUE;
            self->mChild.reset();
            if (*status != 0 && !self->mFailed)
                self->Fail(self->mLastCommand + " ended with status " + std::to_string(*status));
        }
        if (!self->mRelease.empty())
        {
            const std::vector<std::string> release = self->mRelease.front();
            self->mRelease.pop_front();
            self->Start(release);
            return G_SOURCE_CONTINUE;
        }
        if (self->mSteps.empty())
        {
            self->mSource = 0;
            return G_SOURCE_REMOVE;
        }
        Step& step = self->mSteps.front();
        const auto now = std::chrono::steady_clock::now();
        if (step.before && !step.before())
        {
            if (now - self->mStepSince > kStepLimit)
            {
                self->Fail("waited " + std::to_string(kStepLimit.count()) + " s before " +
                           Words(step.command));
                return G_SOURCE_CONTINUE;
            }
            if (!step.whileWaiting.empty() && now - self->mLastNudge >= std::chrono::milliseconds(100))
            {
                self->mLastNudge = now;
                const std::vector<std::string>& nudge =
                    step.whileWaiting[self->mNudges++ % step.whileWaiting.size()];
                self->mLastCommand = Words(nudge);
                if (!self->Start(nudge))
                    self->Fail("could not start " + self->mLastCommand);
            }
            return G_SOURCE_CONTINUE;
        }
        const std::vector<std::string> command = step.command;
        self->mSteps.pop_front();
        self->mStepSince = now;
        self->mNudges = 0;
        self->mLastCommand = Words(command);
        if (!self->Start(command))
            self->Fail("could not start " + self->mLastCommand);
        else
            self->Note(command);
        return G_SOURCE_CONTINUE;
    }

    std::deque<Step> mSteps;
    std::deque<std::vector<std::string>> mRelease;
    std::set<std::string> mButtonsDown;
    std::set<std::string> mKeysDown;
    guint mSource = 0;
    std::unique_ptr<ChildProcess> mChild;
    std::string mLastCommand;
    std::chrono::steady_clock::time_point mStepSince;
    std::chrono::steady_clock::time_point mLastNudge;
    size_t mNudges = 0;
    bool mFailed = false;
    std::string mFailure;
};
} // namespace testing_support
