#pragma once
// The Quick Look window: a preview picture of one file and, on a sheet, the words
// found in it. One exists for the whole run (gQuickLookWindow, made at start-up);
// a click on a file in the search results hands the file to it, which makes the
// preview (FilePreview.h), finds the file's words with the term extractor and
// shows the window. Closing the window hides it; the next file shows it again.
//
// The words are found by a cooperative thread of their own, so the windows go on
// while the extractor reads a large file; a file clicked later wins over one
// still being read. A file without words empties the sheet (the words of another
// file would say something false of this one).
//
// Main thread (and the cooperative threads, which never run at once with it).

#include "CCleanupObject.h"
#include "CImageImporter.h"
#include "LListener.h"
#include "LWindowEventHandler.h"
#include "MacTypes.h"
#include "PaneTypes.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CQuickTimeView;
class LTextEditView;
class LView;
class LWindow;

class CQuickLookWindow : public CCleanupObject, public LListener
{
public:
    static constexpr ResIDT kResourceID = 160;
    static constexpr PaneIDT kImageWellID = FOUR_CHAR_CODE("IMAG");
    static constexpr PaneIDT kWordsSheetID = FOUR_CHAR_CODE("WSHT");
    static constexpr PaneIDT kWordsViewID = FOUR_CHAR_CODE("WRDS");
    // Shows the words sheet when it is hidden, hides it when it shows.
    static constexpr CommandT kToggleWordsCommand = FOUR_CHAR_CODE("TGGL");
    // The side of the first picture, the program's own icon.
    static constexpr SInt32 kFirstPictureSide = 512;

    // Builds the window (hidden) with the program's icon as its first picture.
    // Without its description there is no window, and later calls show nothing.
    CQuickLookWindow();
    ~CQuickLookWindow() override;

    // Hides the window, then goes on the deferred-deletion list.
    void ScheduleCleanup() override;

    // Shows the file at the POSIX path (UTF-8): its preview, then its words.
    void SetFile(const std::string& inPath);
    // A new preview of the current file at the image well's size; shows the
    // window when there is one.
    void RefreshPreview();
    void SetImage(std::unique_ptr<CImageImporter> inImage);
    // The whole text of the words view (UTF-8, a word a line).
    void SetWords(std::string_view inText);

    // The window's commands: kToggleWordsCommand is handled (noErr); any other
    // is not (eventNotHandledErr).
    OSStatus ProcessCommand(CommandT inCommand);
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    LWindow* GetWindow() const { return mWindow.get(); }
    const std::string& GetPath() const { return mPath; }
    bool IsWordsSheetVisible() const;
    std::string GetWords() const;
    // True while the words of some file are being found.
    bool IsFindingWords() const { return !mWordsThreads.empty(); }

private:
    class CWordsThread;
    void RefreshPreviewAt(SInt32 inWidth, SInt32 inHeight);
    // A words thread's end: its words (none when the file has none).
    void WordsFound(CWordsThread* inThread, UInt64 inRequest, const std::optional<std::string>& inWords);

    std::unique_ptr<LWindow> mWindow;
    CQuickTimeView* mImageWell = nullptr;
    LView* mWordsSheet = nullptr;
    LTextEditView* mWordsView = nullptr;
    std::string mPath;
    LWindowEventHandler mBoundsHandler;
    LWindowEventHandler mClosedHandler;
    std::vector<CWordsThread*> mWordsThreads;
    UInt64 mWordsRequest = 0;
};

// The one Quick Look window; null before the start-up and without one.
extern CQuickLookWindow* gQuickLookWindow;

// The start-up's step: makes gQuickLookWindow and lets the search results show
// their files in it.
void StartQuickLook();
