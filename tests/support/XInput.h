#pragma once
// Real input through the X server of a window test (xdotool; see
// cmake/RunUnderXvfb.sh): commands run one after another, each once the
// condition before it holds. The steps advance from a GLib source, so they go on
// while the program runs a loop of its own (a click followed, a drag).

#include "ChildProcess.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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
    };

    explicit XInput(std::vector<Step> inSteps) : mSteps(inSteps.begin(), inSteps.end())
    {
        mSource = g_timeout_add(10, &XInput::Tick, this);
    }
    ~XInput()
    {
        if (mSource)
            g_source_remove(mSource);
        if (mChild)
            mChild->Wait();
    }
    bool Done() const { return mSteps.empty() && !mChild; }
    bool Failed() const { return mFailed; }

private:
    static gboolean Tick(gpointer inSelf)
    {
        auto* self = static_cast<XInput*>(inSelf);
        if (self->mChild)
        {
            const std::optional<int> status = self->mChild->Wait(std::chrono::milliseconds(0));
            if (!status)
                return G_SOURCE_CONTINUE;
            self->mFailed = self->mFailed || *status != 0;
            self->mChild.reset();
        }
        if (self->mSteps.empty())
        {
            self->mSource = 0;
            return G_SOURCE_REMOVE;
        }
        Step& step = self->mSteps.front();
        if (step.before && !step.before())
            return G_SOURCE_CONTINUE;
        std::vector<std::string> arguments = step.command;
        arguments.insert(arguments.begin(), "xdotool");
        self->mChild = std::make_unique<ChildProcess>(arguments, ChildOptions{.mSearchPath = true});
        if (!self->mChild->Started())
        {
            self->mFailed = true;
            self->mChild.reset();
        }
        self->mSteps.pop_front();
        return G_SOURCE_CONTINUE;
    }

    std::deque<Step> mSteps;
    guint mSource = 0;
    std::unique_ptr<ChildProcess> mChild;
    bool mFailed = false;
};
} // namespace testing_support
