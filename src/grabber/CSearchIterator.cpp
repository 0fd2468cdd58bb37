#include "CSearchIterator.h"

#include "CHierOutlineTable.h"
#include "CSearcher.h"
#include "CTermExtractorPool.h"
#include "DateTime.h"
#include "FileTermsDetail.h"
#include "FileUtilities.h"
#include "TextEncoding.h"

#include <cstdio>
#include <exception>

#include <sys/stat.h>

namespace
{
// Files each extractor process keeps in hand: enough to keep it busy while the
// thread matches the files before them.
constexpr std::size_t kFilesPerExtractor = 16;
// How often the item count yields while it walks.
constexpr UInt64 kCountYieldInterval = 256;

// A walker that only counts, letting the other threads run as it goes and ending
// when the search is stopped.
class CItemCounter : public CDirectoryIterator
{
public:
    CItemCounter(const FSRef& inFolder, CSearchIterator& inSearch)
        : CDirectoryIterator(inFolder), mSearch(inSearch)
    {
    }

    void HandleItem(const FSRef& inItem) override
    {
        CDirectoryIterator::HandleItem(inItem);
        if (GetItemCount() % kCountYieldInterval == 0)
            mSearch.Yield();
        if (mSearch.IsStopped())
            Stop();
    }

private:
    CSearchIterator& mSearch;
};

std::string NameOf(const std::string& inPath)
{
    const std::size_t slash = inPath.rfind('/');
    return slash == std::string::npos ? inPath : inPath.substr(slash + 1);
}
} // namespace

CSearchIterator::CSearchIterator(const FSRef& inFolder, CSearcher* inWindow)
    : CDirectoryIterator(inFolder), mWindow(inWindow),
      mQuery(inWindow ? inWindow->MakeQuery() : CSearchQuery())
{
}

CSearchIterator::~CSearchIterator() = default;

bool CSearchIterator::CountItems()
{
    CItemCounter counter(mFolder, *this);
    if (counter.Iterate() != noErr)
        return false;
    if (mWindow)
        mWindow->SetProgressRange(counter.GetItemCount());
    return true;
}

void* CSearchIterator::Run()
{
    if (mWindow)
    {
        mWindow->ShowBusy(true);
        mWindow->SetFileCaption(" ");
        mWindow->SetMatchCount(0);
        mWindow->SetSearchedCount(0);
    }
    std::string lastCaption = " ";
    try
    {
        if (!CountItems())
            lastCaption = kUnreadableFolderText;
        // A Stop while counting: Iterate would clear the flag, so no walk at all.
        else if (!IsStopped())
        {
            mExtractors = std::make_unique<CTermExtractorPool>(
                file_terms_detail::TermExtractorPath(), CTermExtractorPool::DefaultProcessCount(),
                kFilesPerExtractor, file_terms_detail::kExtractionTimeLimit, &CTermCache::Shared(),
                CTermReaders::DefaultThreadCount());
            if (Iterate() != noErr)
                lastCaption = kUnreadableFolderText;
            while (!mWalked.empty() && !ShouldStopWaiting())
                SearchNextFile();
        }
    }
    catch (const CThread::CStopException&)
    {
    }
    catch (const std::exception& error)
    {
        // Whatever ends the walk, the window is told the search is over: it must
        // never keep a thread that is gone.
        std::fprintf(stderr, "Quillfin: the search stopped: %s\n", error.what());
        lastCaption = "The search stopped because of an error.";
    }
    // Ends the extractor processes (waiting for them without the run token: the
    // window, when it is being closed, waits for this thread meanwhile).
    mExtractors.reset();
    mWalked.clear();

    // The last steps, without yielding.
    if (mWindow)
    {
        mWindow->SetFileCaption(lastCaption);
        mWindow->ShowBusy(false);
        mWindow->SearchEnded(this);
    }
    return nullptr;
}

void CSearchIterator::HandleItem(const FSRef& inItem)
{
    CDirectoryIterator::HandleItem(inItem);
    if (mWindow)
        mWindow->SetProgressValue(mItemCount);

    // Folders are walked, not searched; links are aliases, which have no words.
    struct stat info;
    const bool isFile = ::lstat(inItem.mPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);

    if (mItemCount % 10 == 0)
        Yield();
    if (!isFile)
        return;

    // The files before this one are matched first when the extractors have
    // enough in hand.
    while (mExtractors && mExtractors->GetPendingCount() >= mExtractors->GetCapacity())
    {
        if (ShouldStopWaiting())
            return;
        SearchNextFile();
    }
    if (!mExtractors || ShouldStopWaiting())
        return;
    // The one look at the file gives its size and date for the results and its
    // identity for the term cache.
    mWalked.push_back(SWalkedFile{inItem, UTF8ToProgramText(NameOf(inItem.mPath)), UInt64(info.st_size),
                                  MacTimeFromUnixTime(SInt64(info.st_mtim.tv_sec))});
    mExtractors->Submit(inItem.mPath, CTermCache::IdentityOf(info));
}

void CSearchIterator::SearchNextFile()
{
    const SWalkedFile file = std::move(mWalked.front());
    mWalked.pop_front();
    ++mFilesSearched;
    if (mWindow)
    {
        mWindow->SetFileCaption(file.mName);
        mWindow->SetSearchedCount(mFilesSearched);
    }
    const std::shared_ptr<const SFileTerms> terms = mExtractors->Take([this] { return ShouldStopWaiting(); });
    // The term list: each term followed by a space. The order of the terms does
    // not change whether the file matches, so they are not sorted by count here.
    if (terms && !terms->IsEmpty() && MatchTerms(terms->mList))
        ListMatch(file);
}

void CSearchIterator::ListMatch(const SWalkedFile& inFile)
{
    ++mMatches;
    if (!mWindow)
        return;
    mWindow->SetMatchCount(mMatches);
    CHierOutlineTable* results = mWindow->GetResults();
    if (!results)
        return;
    // The files of one folder come one after another: its folders are listed once.
    const std::string folder = inFile.mFile.mPath.substr(0, inFile.mFile.mPath.rfind('/'));
    if (folder != mListedFolder)
    {
        mListedFolder.clear();
        if (GetPathComponents(inFile.mFile, mFolderComponents) != noErr)
            return;
        mListedFolder = folder;
    }
    CResultFileEntry entry;
    entry.file = inFile.mFile;
    entry.name.Assign(inFile.mName.c_str());
    entry.size = inFile.mSize;
    entry.modified = inFile.mModified;
    results->AddResult(mFolderComponents, entry);
}
