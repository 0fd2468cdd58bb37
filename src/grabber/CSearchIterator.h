#pragma once
// The thread behind a search window: it walks every item below the chosen
// folder, has each file's terms extracted, matches them against the query under
// the window's options and adds every match to the window's results. Folders are
// walked but not searched; symbolic links are not followed (a link is an alias,
// which has no words of its own), and only regular files are searched.
//
// The terms come from a few reading threads working ahead of the walk, with the
// extractor's own code, and from term extractor processes for PDFs
// (CTermExtractorPool); the files are matched and listed in the order the walk
// meets them, as they would be one at a time. The thread yields every tenth item
// and waits for the extractors without the run token, so the windows stay
// responsive.
//
// A search ends at its walk's end, at the next item once the window's Stop sets
// the walk-stop flag (CDirectoryIterator::Stop), or at its next yield after a stop
// request (CThread::Stop, when the window goes). Its last steps run without
// yielding. The object deletes itself when its body returns.

#include "CDirectoryIterator.h"
#include "CFixedStringList.h"
#include "CSearchQuery.h"
#include "CThread.h"
#include "DateTime.h"
#include "FSRef.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

class CSearcher;
class CTermExtractorPool;

class CSearchIterator : public CThread, public CDirectoryIterator
{
public:
    // Reads the query and the options from the window now.
    CSearchIterator(const FSRef& inFolder, CSearcher* inWindow);
    ~CSearchIterator() override;

    // Whether a file's term list text (UTF-8: its terms, each followed by a
    // separator) matches the query under the window's options.
    bool MatchTerms(std::string_view inTermList) const { return mQuery.Matches(inTermList); }
    const CSearchQuery& GetQuery() const { return mQuery; }

    SInt32 GetMatchCount() const { return mMatches; }
    SInt32 GetFilesSearched() const { return mFilesSearched; }

    void HandleItem(const FSRef& inItem) override;

    // The window is going without waiting for the thread's end: from now on the
    // thread touches no pane.
    void DetachWindow() { mWindow = nullptr; }

    // The shown text when the folder cannot be read.
    static constexpr const char* kUnreadableFolderText = "The folder could not be read.";

protected:
    void* Run() override;

private:
    struct SWalkedFile
    {
        FSRef mFile;
        std::string mName; // program text
        UInt64 mSize = 0;
        MacTime mModified = 0;
    };
    // Counts every item below the folder (the progress bar's range); false when the
    // folder cannot be read.
    bool CountItems();
    // Matches the earliest walked file whose terms are pending, and lists it when
    // it matches.
    void SearchNextFile();
    void ListMatch(const SWalkedFile& inFile);
    bool ShouldStopWaiting() const { return IsStopRequested() || IsStopped(); }

    CSearcher* mWindow;
    CSearchQuery mQuery;
    SInt32 mMatches = 0;
    SInt32 mFilesSearched = 0;
    std::unique_ptr<CTermExtractorPool> mExtractors;
    std::deque<SWalkedFile> mWalked;    // handed to the extractors, not yet matched
    std::string mListedFolder;          // the folder of the last file listed
    CFixedStringList mFolderComponents; // and the folders down to it
};
