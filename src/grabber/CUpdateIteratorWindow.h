#pragma once
// The update window: it re-grabs files saved earlier. The user chooses a folder
// and presses Start; a walk (CUpdateIterator) reads each file's source URL from
// its comment, fetches that URL again and writes the answer over the file, and
// tells what it did in the window's log. Stop ends the walk after the item being
// handled. Registered as 'UDTE', built from description 201; the application's
// 'Upda' command opens a new one each time.
//
// Main thread. The walk writes the log and the busy indicator through the
// operations below while it holds the run token; deleting the window stops the
// walk and waits for its end first.

#include "FSRef.h"
#include "GGrayscaleWindow.h"

#include <string>
#include <string_view>

class CUpdateIterator;
class LCaption;
class LChasingArrows;
class LPushButton;
class LTextEditView;

class CUpdateIteratorWindow : public GGrayscaleWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("UDTE");
    static constexpr ResIDT kResourceID = 201;

    static constexpr PaneIDT kBusyIndicatorID = FOUR_CHAR_CODE("SPIN");
    static constexpr PaneIDT kFolderButtonID = FOUR_CHAR_CODE("CFol");
    static constexpr PaneIDT kFolderCaptionID = FOUR_CHAR_CODE("DIRE");
    static constexpr PaneIDT kStartButtonID = FOUR_CHAR_CODE("STRT");
    static constexpr PaneIDT kStopButtonID = FOUR_CHAR_CODE("STOP");
    static constexpr PaneIDT kLogID = FOUR_CHAR_CODE("Text");
    static constexpr PaneIDT kHelpButtonID = FOUR_CHAR_CODE("HELP");

    explicit CUpdateIteratorWindow(LStream* inStream);
    // Stops a running walk and waits for its end.
    ~CUpdateIteratorWindow() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

    // The folder chooser of 'CFol'.
    void ChooseFolder();
    // What a chosen folder does: it becomes the window's folder, its path shows
    // and Start is enabled. A path that is not a folder changes nothing.
    void SetFolder(const std::string& inPath);
    const std::string& GetFolderPath() const { return mFolder.mPath; }
    // Start and Stop, as their buttons do.
    void Start();
    void Stop();

    bool IsWalking() const { return mRunning; }
    CUpdateIterator* GetIterator() const { return mIterator; }
    const std::string& GetLogText() const;

    // ---- what the walk uses
    // Appends the text (a program text) and a line end to the log.
    void AppendLog(std::string_view inText);
    void ShowBusy(bool inBusy);
    void SetRunning(bool inRunning) { mRunning = inRunning; }
    // The walk's object is going.
    void IteratorEnded(CUpdateIterator* inIterator);

protected:
    void FinishCreateSelf() override;

private:
    // Sets the stop flag of a running walk and waits, yielding, for its end.
    void StopAndWait();

    FSRef mFolder;
    CUpdateIterator* mIterator = nullptr;
    bool mRunning = false;
    LChasingArrows* mBusyIndicator = nullptr;
    LPushButton* mFolderButton = nullptr;
    LCaption* mFolderCaption = nullptr;
    LPushButton* mStartButton = nullptr;
    LPushButton* mStopButton = nullptr;
    LTextEditView* mLog = nullptr;
    LPushButton* mHelpButton = nullptr;
};
