#pragma once
// The batch window ('BtWn', description kBatchWindowResource): at most one, it
// keeps a list of URLs (CBatchList) and downloads each of them as one file into
// one chosen folder (CBatchDownloadThread), fills the list from files, pages,
// text, patterns, a browser history and an image search, and keeps the list
// between runs of the program ("RestoreBatch").
//
// The controls are found by their pane IDs; each button's value message is the
// command it gives. The fetcher's thread reaches the window only through
// PostProgress (the list's mutex-guarded queue); an idle task drains it.

#include "BatchImports.h"
#include "CBatchDownloadThread.h"
#include "CBatchList.h"
#include "CBatchListView.h"
#include "CFetchObserver.h"
#include "LListener.h"
#include "LPeriodical.h"
#include "LWindow.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class LControl;

inline constexpr ResIDT kBatchWindowResource = 3100;
inline constexpr ResIDT kBatchLoginSheetResource = 3101;
inline constexpr ResIDT kBatchFilterSheetResource = 3102;

class CBatchDownloadWindow : public LWindow,
                             public LListener,
                             public LPeriodical,
                             public CBatchListSource,
                             public CBatchRunListener,
                             public CFetchObserver
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("BtWn");

    // The controls (pane IDs).
    enum : PaneIDT
    {
        kListID = 1,
        kDeleteID = 2,
        kStatusID = 4,
        kProgressID = 5,
        kCountID = 6,
        kFolderPathID = 7,
        kExportID = 8,
        kPauseID = 11,
        kDownloadID = 212,
        kResetID = 213,
        kImageID = 214,
        kShowNamesID = 225,
        kShowDatesID = 226,
        kHeadingID = 300,
    };
    // The commands (the buttons' value messages).
    enum : MessageT
    {
        cmd_Download = FOUR_CHAR_CODE("DwnL"),
        cmd_Image = FOUR_CHAR_CODE("GAMI"),
        cmd_Reset = FOUR_CHAR_CODE("ARCH"),
        cmd_Pause = FOUR_CHAR_CODE("PaUs"),
        cmd_Login = FOUR_CHAR_CODE("Auth"),
        cmd_MIMEFilter = FOUR_CHAR_CODE("Mflt"),
        cmd_ExtensionFilter = FOUR_CHAR_CODE("Eflt"),
        cmd_ChooseFolder = FOUR_CHAR_CODE("DFLD"),
        cmd_OpenFolder = FOUR_CHAR_CODE("OpEn"),
        cmd_Delete = FOUR_CHAR_CODE("DELE"),
        cmd_SelectAll = FOUR_CHAR_CODE("SELA"),
        cmd_ShowNames = FOUR_CHAR_CODE("DDFc"),
        cmd_ShowDates = FOUR_CHAR_CODE("DLMc"),
        cmd_Export = FOUR_CHAR_CODE("Expo"),
        cmd_ImportFile = FOUR_CHAR_CODE("Impo"),
        cmd_ImportURL = FOUR_CHAR_CODE("ImPU"),
        cmd_ImportBrowserURL = FOUR_CHAR_CODE("IcBu"),
        cmd_ImportHistory = FOUR_CHAR_CODE("ISfr"),
        cmd_ImageSearch = FOUR_CHAR_CODE("GIMG"),
        cmd_Help = FOUR_CHAR_CODE("HELP"),
        // The list's context menu: the selected URLs opened, one URL edited in place.
        cmd_OpenURLs = FOUR_CHAR_CODE("OpnU"),
        cmd_EditURL = FOUR_CHAR_CODE("EdtU"),
        msg_SortColumn = FOUR_CHAR_CODE("SorT"),
    };

    // The text prompt (the application's); nothing when cancelled.
    using Prompt = std::function<std::optional<std::string>(
        const std::string& inPrompt, const std::string& inDefault, const std::string& inExplanation)>;
    static void SetPrompt(Prompt inPrompt);

    // The web view's services that batch imaging uses (the application's web
    // window and page snapshots); without them imaging saves nothing.
    struct SImager
    {
        // Makes the web view when there is none; false without one (no plug-in).
        std::function<bool()> mObtainView;
        // Loads the page and waits until it has loaded, failed or timed out.
        std::function<bool(const std::string& inURL)> mLoad;
        // The snapshot as a file of that name in the folder (PDF for "pdf").
        std::function<bool(const std::string& inFolder, const std::string& inName,
                           const std::string& inFormat, std::string* outError)>
            mSave;
        // The format when "BatchImagingFormat" is not set (the first exporter's).
        std::function<std::string()> mDefaultFormat;
        // The URL kept with the saved pictures.
        std::function<void(const std::string& inURL)> mSetImageURL;
        // One pass of the loop without user input, so the window redraws.
        std::function<void()> mLetScreenUpdate;
    };
    static void SetImager(SImager inImager);
    // Where the image search asks (scheme and host; empty: the search is off).
    static std::string ImageSearchAddress();

    explicit CBatchDownloadWindow(LStream* inStream);
    ~CBatchDownloadWindow() override;

    // The one batch window, or null.
    static CBatchDownloadWindow* Get() { return sWindow; }
    // The batch window, made and shown when there is none; brought to the front.
    static CBatchDownloadWindow* Open(LCommander* inSuper);
    // Closes the window as quitting does: the run stopped and waited for, the list saved.
    static void CloseForQuit();

    // ---- the list
    CBatchList& GetList() { return mList; }
    CBatchListView* GetListView() const { return mListView; }
    void RefreshList();
    std::string GetCount() const;
    std::string GetStatus() const;
    bool IsBusy() const { return mBusy; }
    bool IsPaused() const { return mPaused; }
    void DeleteSelected();
    void AddDroppedText(const std::string& inText);

    // ---- commands (the buttons' messages)
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void StartOrStopDownload();
    // Batch imaging: every entry of the run loaded in the web view and saved as a
    // picture (or PDF) in the download folder; the status column says YES or NO.
    void ImageList();
    void TogglePause();
    std::string GetFolder() const { return mFolder; }
    void SetFolder(const std::string& inPath, bool inStore);

    // ---- imports
    bool PassesFilters(const std::string& inURL);
    batch_imports::CImportFilters& GetFilters() { return mFilters; }
    void SetFilterTexts(const std::string& inMIME, const std::string& inExtensions);
    void ImportFile(const std::string& inPath);
    void ImportText(const std::string& inText, const std::string& inPath);
    void ImportHTMLFile(const std::string& inText, const std::string& inPath);
    void ImportPlainText(const std::string& inText);
    void ImportPageLinks(const std::string& inURL);
    void ImportBrowserURL();
    void AskImportURL();
    void ImportPattern(const std::string& inPattern);
    void AddExpandedURLs(const std::vector<std::string>& inURLs);
    void ImportSafariHistory();
    void ImportHistoryFile(const std::string& inPath);
    void AskImageSearch();
    bool MakeSearchFolder(const std::string& inTerms);
    void ImageSearch(const std::string& inTerms);
    void ExportList(const std::string& inPath);

    // ---- login and filters (the sheets)
    void ShowLoginSheet();
    void SetLogin(const std::string& inUser, const std::string& inPassword);
    const std::string& GetLoginUser() const { return mUser; }
    void ShowFilterSheet(bool inMIME);

    // The file name of the URL at inPosition (from 0), by the naming settings.
    std::string MakeFileName(const std::string& inURL, std::size_t inPosition);
    // What the alerts of the window said (the last one), for tests and the log.
    const std::string& GetLastAlert() const { return mLastAlert; }

    // ---- CBatchListSource
    std::size_t CountEntries() const override { return mList.Count(); }
    std::string GetCellText(std::size_t inEntry, UInt32 inColumn) const override;
    int GetProgress(std::size_t inEntry) const override { return mList.GetProgress(inEntry); }
    int CompareEntries(std::size_t inA, std::size_t inB, UInt32 inColumn) const override;
    void OpenEntries(const std::vector<std::size_t>& inEntries) override;
    void DropText(const std::string& inText) override { AddDroppedText(inText); }
    void DropFile(const std::string& inPath) override;
    void ListSelectionChanged() override;
    bool CanEditURLs() const override { return !mBusy; }
    // A typed URL replaces the entry's (its date and place kept) once it passes
    // batch_names::CheckTypedURL; otherwise an alert says why and nothing changes.
    void URLEdited(std::size_t inEntry, const std::string& inShown, const std::string& inText) override;
    // Open in Browser, Edit URL, Download Selected and Delete, each enabled only
    // when it applies to the selection and what the window is doing.
    std::vector<SContextMenuItem> ContextMenuItems() const override;
    void ContextMenuCommand(MessageT inCommand) override { ListenToMessage(inCommand, nullptr); }

    // ---- CBatchRunListener (the run's thread, token held)
    std::string MakeRunFileName(const std::string& inURL, std::size_t inPosition) override;
    void EntryStarted(std::size_t inPosition, std::size_t inRow) override;
    void EntryFinished(std::size_t inPosition, std::size_t inRow, long inCode) override;
    bool ContinueWithoutNetwork() override;
    void RunEnded(const SBatchRunSummary& inSummary) override;

    // ---- CFetchObserver (the fetch's own thread)
    void PostProgress(SInt64 inTotal, SInt64 inExpected, SInt64 inRate) override;

    // Drains the status queue (the idle task).
    void SpendTime(const EventRecord& inEvent) override;
    void DrainStatus();

protected:
    void FinishCreateSelf() override;
    Boolean AllowClose() override;

private:
    LControl* Control(PaneIDT inID) const;
    void SetStatus(const std::string& inText);
    void SetCaption(const std::string& inText);
    void ShowRunCaption(std::size_t inStarted, std::size_t inTotal);
    void Alert(const std::string& inMessage, const std::string& inExplanation = {});
    void SetProgressBar(int inValue, bool inVisible);
    void ClearIfAsked();
    void AddURL(std::string inURL);
    void LogLine(const std::string& inText);
    void ShowDefaultFolder();
    void ScheduleCleanup();
    std::vector<SBatchRunItem> RunItems() const;
    std::string ContentTypeOf(const std::string& inURL) const;
    void ImportLinks(const std::vector<std::string>& inLinks, bool inShowProgress);

    static CBatchDownloadWindow* sWindow;

    CBatchList mList;
    CBatchListView* mListView = nullptr;
    batch_imports::CImportFilters mFilters;
    std::string mUser;
    std::string mPassword;
    std::string mFolder;
    std::string mStatus;
    std::string mLastAlert;
    CBatchDownloadThread* mThread = nullptr;
    std::size_t mRunSize = 0;
    std::size_t mStarted = 0;
    bool mBusy = false;
    bool mImaging = false;
    bool mStopImaging = false;
    bool mPaused = false;
    bool mCleanedUp = false;
    std::string mSavedDownloadTitle;
};
