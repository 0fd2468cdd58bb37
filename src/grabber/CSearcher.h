#pragma once
// The search window: the user enters a folder (typed, dropped, or chosen), search
// terms separated by spaces and three options, and presses Search. A search
// thread (CSearchIterator) walks every file below the folder, has its terms
// extracted and lists each matching file in the results outline, grouped by
// folder. A click on a result shows it in the Quick Look window; a double click
// opens it. Registered as 'Srch', built from description 140.
//
// Main thread. The search thread writes the window's captions, progress bar and
// results through the operations below while it holds the run token; deleting
// the window stops the thread and waits for its end first.

#include "CSearchQuery.h"
#include "GGrayscaleWindow.h"

#include <string>
#include <string_view>

class CDDTextField;
class CHierOutlineTable;
class CResizableHeading;
class CSearchIterator;
class LCaption;
class LChasingArrows;
class LProgressBar;
class LPushButton;

class CSearcher : public GGrayscaleWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Srch");
    static constexpr ResIDT kResourceID = 140;

    // Panes and messages.
    static constexpr PaneIDT kHeadingID = FOUR_CHAR_CODE("Head");
    static constexpr PaneIDT kResultsID = FOUR_CHAR_CODE("SITE");
    static constexpr PaneIDT kSearchButtonID = FOUR_CHAR_CODE("SRCH");
    static constexpr PaneIDT kBusyIndicatorID = FOUR_CHAR_CODE("SPIN");
    static constexpr PaneIDT kProgressBarID = FOUR_CHAR_CODE("ProG");
    static constexpr PaneIDT kFolderButtonID = FOUR_CHAR_CODE("CFol");
    static constexpr PaneIDT kQueryFieldID = FOUR_CHAR_CODE("QURY");
    static constexpr PaneIDT kDirectoryFieldID = FOUR_CHAR_CODE("DIRE");
    static constexpr PaneIDT kFileCaptionID = FOUR_CHAR_CODE("FILE");
    static constexpr PaneIDT kMatchesCaptionID = FOUR_CHAR_CODE("NUMF");
    static constexpr PaneIDT kSearchedCaptionID = FOUR_CHAR_CODE("NUMS");
    static constexpr PaneIDT kHelpButtonID = FOUR_CHAR_CODE("HELP");
    static constexpr PaneIDT kCaseGroupID = FOUR_CHAR_CODE("CASE");
    static constexpr PaneIDT kAllOrAnyGroupID = FOUR_CHAR_CODE("ANOR");
    static constexpr PaneIDT kWholeWordsGroupID = FOUR_CHAR_CODE("WHOL");
    static constexpr PaneIDT kCaseSensitiveRadio = 30;
    static constexpr PaneIDT kCaseInsensitiveRadio = 31;
    static constexpr PaneIDT kAllTermsRadio = 40;
    static constexpr PaneIDT kAnyTermRadio = 41;
    static constexpr PaneIDT kWholeWordsRadio = 50;
    static constexpr PaneIDT kSubstringsRadio = 51;

    // Shown in the directory field when its text names nothing.
    static constexpr const char* kInvalidDirectoryText = "An invalid search directory was entered";

    explicit CSearcher(LStream* inStream);
    // Stores the directory field as "Last Search Directory", stops a running search
    // and waits for its thread to end.
    ~CSearcher() override;

    // The directory field's text becomes the path (a program text).
    void SetDirectory(std::string_view inPath);

    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    // Search or Stop, as the Search button does.
    void SearchOrStop();
    // The folder dialog of the folder button.
    void ChooseFolder();

    bool IsBusy() const { return mBusy; }
    CSearchIterator* GetSearchThread() const { return mSearchThread; }
    CHierOutlineTable* GetResults() const { return mResults; }

    // ---- what the search thread uses
    // The query and the options as the window shows them now.
    CSearchQuery MakeQuery() const;
    void ShowBusy(bool inBusy);
    void SetFileCaption(std::string_view inText);
    void SetMatchCount(SInt32 inCount);
    void SetSearchedCount(SInt32 inCount);
    // Counting: the bar shows activity; then the bar runs from 0 to inItems.
    void ShowCounting();
    void SetProgressRange(UInt64 inItems);
    void SetProgressValue(UInt64 inItems);
    // The thread's last steps: the thread field and the busy flag cleared, the
    // button titled "Search", the results opened, the bar hidden.
    void SearchEnded(CSearchIterator* inThread);

protected:
    void FinishCreateSelf() override;

private:
    // The folder the directory field names (a typed "~" stands for the home folder).
    std::string DirectoryPath() const;

    CResizableHeading* mHeading = nullptr;
    CHierOutlineTable* mResults = nullptr;
    LPushButton* mSearchButton = nullptr;
    LChasingArrows* mBusyIndicator = nullptr;
    LProgressBar* mProgressBar = nullptr;
    CSearchIterator* mSearchThread = nullptr;
    bool mBusy = false;
    LPushButton* mFolderButton = nullptr;
    CDDTextField* mQueryField = nullptr;
    CDDTextField* mDirectoryField = nullptr;
    LCaption* mFileCaption = nullptr;
    LCaption* mMatchesCaption = nullptr;
    LCaption* mSearchedCaption = nullptr;
    LPushButton* mHelpButton = nullptr;
};
