#pragma once
// What a crawl shows in a window, brought to the panes a few times a second:
// the crawl thread reports at every step of every URL, far more often than
// anyone can read, and each change of a pane costs the toolkit a new layout and
// drawing while the crawl waits for its turn. Texts, bar values and log lines
// set on another thread are kept (the last of each pane, the log lines in
// order) until the main thread applies them; set on the main thread, they show
// at once. Everything runs under the run token: no lock.

#include "MacTypes.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

class CDirtyText;
class LControl;
class LPane;

class CDeferredPanes
{
public:
    // Panes are brought up to date at most every inInterval, the log view every
    // inLogInterval: each change of the log view lays out all its lines anew.
    CDeferredPanes(std::chrono::milliseconds inInterval, std::chrono::milliseconds inLogInterval)
        : mInterval(inInterval), mLogInterval(inLogInterval)
    {
    }

    // The pane's text (its descriptor); anything kept for it is dropped when set at once.
    void SetText(LPane* inPane, std::string inText);
    // The control's value; a range (minimum, maximum) with it when given.
    void SetValue(LControl* inControl, SInt32 inValue);
    void SetRange(LControl* inControl, SInt32 inMinimum, SInt32 inMaximum);
    // Appends to the log view, after any lines still kept.
    void AppendLog(CDirtyText* inView, std::string inText);
    // Appends to the log view at the next Apply, on any thread: the lines of many
    // passes of the loop reach the view in one change. Lines a start-over of the
    // view would drop before it shows them are dropped as they come, so what is
    // kept stays short however long the view is not shown.
    void KeepLog(CDirtyText* inView, std::string inText);

    // Main thread: brings what is kept to the panes and the log view, each when
    // its interval has passed since the last time, or with inForce.
    void Apply(bool inForce);
    bool IsEmpty() const
    {
        return mTexts.empty() && mValues.empty() && mRanges.empty() && mLog.empty() && !mLogStartsOver;
    }

private:
    std::chrono::milliseconds mInterval;
    std::chrono::milliseconds mLogInterval;
    std::chrono::steady_clock::time_point mLastApplied;
    std::chrono::steady_clock::time_point mLastLogShown;
    std::map<LPane*, std::string> mTexts;
    std::map<LControl*, SInt32> mValues;
    std::map<LControl*, std::pair<SInt32, SInt32>> mRanges;
    void ShowLog();

    CDirtyText* mLogView = nullptr;
    std::vector<std::string> mLog; // one text per append, in order
    std::size_t mLogBytes = 0;
    bool mLogStartsOver = false; // the view is emptied before mLog is appended
};
