/*
 * Lets code on any thread change panes while the changes reach the screen from the main thread.
 * There, a setter acts at once; elsewhere it records the change until Apply. Texts, values and
 * ranges keep only the latest request for each pane, whereas log lines are all queued in order,
 * and Apply spaces the two groups with separate intervals.
 */
#include "CDeferredPanes.h"

#include "CDirtyText.h"
#include "LControl.h"
#include "ThreadManager.h"

#include <utility>

namespace
{
void ApplyRange(LControl* inControl, SInt32 inMinimum, SInt32 inMaximum)
{
    // The maximum first when growing, the minimum first when shrinking, so the
    // value never leaves the range on the way.
    inControl->SetMaxValue(inMaximum);
    inControl->SetMinValue(inMinimum);
}
} // namespace

void CDeferredPanes::SetText(LPane* inPane, std::string inText)
{
    if (!inPane)
        return;
    if (InMainThread())
    {
        // Drops a text still waiting for this pane, which would otherwise replace the newer one at
        // the next Apply.
        mTexts.erase(inPane);
        inPane->SetDescriptorText(inText);
    }
    else
        mTexts[inPane] = std::move(inText);
}

void CDeferredPanes::SetValue(LControl* inControl, SInt32 inValue)
{
    if (!inControl)
        return;
    if (InMainThread())
    {
        mValues.erase(inControl);
        inControl->SetValue(inValue);
    }
    else
        mValues[inControl] = inValue;
}

void CDeferredPanes::SetRange(LControl* inControl, SInt32 inMinimum, SInt32 inMaximum)
{
    if (!inControl)
        return;
    if (InMainThread())
    {
        mRanges.erase(inControl);
        ApplyRange(inControl, inMinimum, inMaximum);
    }
    else
        mRanges[inControl] = {inMinimum, inMaximum};
}

void CDeferredPanes::AppendLog(CDirtyText* inView, std::string inText)
{
    if (!inView)
        return;
    // Lines stay in the order they came, whichever thread sent them: on the main
    // thread the lines kept go first.
    KeepLog(inView, std::move(inText));
    if (InMainThread())
        ShowLog();
}

// There is one queue, and its lines go to the view named last.
void CDeferredPanes::KeepLog(CDirtyText* inView, std::string inText)
{
    if (!inView)
        return;
    mLogView = inView;
    mLogBytes += inText.size();
    mLog.push_back(std::move(inText));
    if (mLogBytes <= 2 * std::size_t(CDirtyText::kMaxLength))
        return;
    // Past twice the view's limit, asks from which line the view would start over anyway. Lines
    // before it would not remain visible, so they are dropped and the flag tells ShowLog to
    // replace the old text. Once that flag is set, the view's present text counts as length 0.
    const auto [first, startsOver] =
        CDirtyText::LastStartOver(mLogStartsOver ? 0 : mLogView->GetTextLength(), mLog);
    if (!startsOver)
        return;
    mLog.erase(mLog.begin(), mLog.begin() + std::ptrdiff_t(first));
    mLogStartsOver = true;
    mLogBytes = 0;
    for (const std::string& text : mLog)
        mLogBytes += text.size();
}

void CDeferredPanes::ShowLog()
{
    if (!mLogView || (mLog.empty() && !mLogStartsOver))
        return;
    // The queue and its flag are emptied before the view is touched, so a line that arrives during
    // the insertion waits for the next showing.
    const std::vector<std::string> log = std::exchange(mLog, {});
    const bool startsOver = std::exchange(mLogStartsOver, false);
    mLogBytes = 0;
    mLastLogShown = std::chrono::steady_clock::now();
    mLogView->InsertTexts(log, startsOver);
}

void CDeferredPanes::Apply(bool inForce)
{
    if (IsEmpty())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (inForce || now - mLastApplied >= mInterval)
    {
        mLastApplied = now;
        for (auto& [pane, text] : std::exchange(mTexts, {}))
            pane->SetDescriptorText(text);
        // Ranges go before values, so a new value is set against the range meant for it.
        for (const auto& [control, range] : std::exchange(mRanges, {}))
            ApplyRange(control, range.first, range.second);
        for (const auto& [control, value] : std::exchange(mValues, {}))
            control->SetValue(value);
    }
    // Timed apart from the panes; when it is too early, the lines simply stay queued.
    if (inForce || now - mLastLogShown >= mLogInterval)
        ShowLog();
}
