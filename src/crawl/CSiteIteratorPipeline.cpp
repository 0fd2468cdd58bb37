// What the crawl does with one URL: the offline question, the date check, the
// fetch (or the start URL's form), link extraction and rewriting, saving, and
// the site tree. Also the date check itself and the two offered operations
// (robots.txt and the local-copy test) that the crawl does not call.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CPageProcessor.h"
#include "DateTime.h"
#include "FSRef.h"
#include "HTMLForms.h"
#include "ThreadManager.h"

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <string>

namespace
{
SInt64 FileModificationTime(const FSRef& inFile, bool& outFound)
{
    struct stat info = {};
    outFound = ::stat(inFile.mPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    return outFound ? MacTimeFromUnixTime(info.st_mtim.tv_sec) : 0;
}
} // namespace

bool CSiteIterator::WouldScan(const CURL& inURL)
{
    return mConfiguration->crawlFilters.Accepts(inURL) && !DomainDiffers(inURL) &&
           (IsStartHost(inURL) || mConfiguration->crawlSecondaryDomains);
}

bool CSiteIterator::IsOfMediaKind(const CURL& inURL, bool inOtherKindMatches) const
{
    switch (mRequest.mMediaKind)
    {
    case kMediaImages:
        return inURL.IsImage();
    case kMediaVideo:
        return inURL.IsVideo();
    case kMediaPDF:
        return inURL.IsPDF();
    default:
        return inOtherKindMatches;
    }
}

void CSiteIterator::ProcessURL(CURL& ioURL, SInt32 inLevel, SInt64 inIndex)
{
    if (!ConfirmNetwork())
        return;
    const bool classic = IsClassicGrabber();
    if (mConfiguration->checkFileModificationDates && !NeedsUpdate(ioURL))
    {
        ShowStep("File is up to date");
        if (classic)
            mWindow->Log("File is up to date");
        return;
    }

    const CURL asked(ioURL.mURLText.c_str());
    bool fetched = false;
    const CFormSettings& form = mConfiguration->form;
    if (inLevel == 0 && inIndex == 0 && !form.formActionURL.IsEmpty() && !form.inputItemList.IsEmpty())
    {
        CTextBuffer query("", 256);
        BuildFormQuery(form.inputItemList, query);
        ioURL.Assign(form.formActionURL.c_str());
        CTextBuffer answer("", 256);
        fetched = SubmitForm(ioURL, query, FetchUserAgent(), form.method, answer, mWindow);
        if (!fetched)
        {
            ShowStep("The form submission failed.");
            if (classic)
                mWindow->Log("The form submission failed.");
            ReportFetchFailure(ioURL, false);
        }
    }
    else
    {
        fetched = GrabURL(ioURL);
        // Processing a URL that followed no redirect adds no other to the site
        // tree: the URLs after it can be fetched while it is processed.
        PlanFetchAhead(mJob.mRedirectCount == 0 && !mJob.mRedirectTargetCurrent &&
                           ioURL.mURLText.View() == asked.mURLText.View(),
                       mLevelIndex + 1);
    }
    // A followed redirect or refresh leaves the record at its target; the pages
    // that link to the URL asked for still name it.
    const bool redirected =
        fetched && !ioURL.EqualsIgnoringArguments(asked) && !(inLevel == 0 && inIndex == 0);
    // A folder asked for without its final slash, which links already lead to as
    // the folder (link naming asked the server): its page is the folder's, saved
    // under the folder's name only. A redirect not followed (the folder grabbed
    // already) leaves nothing to read or save.
    const bool folderAddress = fetched && IsFolderAddress(asked, ioURL, redirected);

    if (fetched && ioURL.mSucceeded && !(folderAddress && !redirected))
    {
        if (!classic)
            mWindow->UpdateProgressImage(mLevel, mLevelIndex, mLevelCount);
        YieldToAnyThread();
        std::unique_ptr<CPageProcessor> processor;
        if (WouldScan(ioURL) && mConfiguration->linkDepth != inLevel + 1)
        {
            processor = std::make_unique<CPageProcessor>(mConfiguration->delimiterList, ioURL, mOnePage,
                                                         *this, mEmailAddresses);
            ShowStep("Extracting url's");
            ExtractLinks(ioURL, processor->mFoundLinks);
            ShowStep("Postprocessing url");
            // A body kept in a file is saved as it came, never read whole to be rewritten.
            if (!ioURL.mFromDiskFile && !ioURL.mData.HasBackingFile())
            {
                if (mConfiguration->removeJavaScript)
                    RemoveJavaScript(ioURL);
                if (mConfiguration->relinkURLs)
                    RelinkPage(ioURL, processor->mLinkTexts);
                if (mConfiguration->remapURLs)
                    RemapPage(ioURL, processor->mFoundLinks);
                if (mConfiguration->allowSecondaryDomains && mConfiguration->remapSecondaryDomains)
                    RemapSecondaryHosts(ioURL, mHostsSeen);
            }
        }
        // The start page read from its local file is the crawl's start page, as a
        // saved one is: the first file saved after it is not.
        if (ioURL.mFromDiskFile && inLevel + inIndex == 0 && mStartPagePending)
        {
            FSRef file;
            if (FindURLDiskFile(ioURL, file))
                TakeStartPage(file);
        }
        // A redirect whose target is up to date is no page of its own: its answer
        // must not replace the local copies of the target.
        if (!ioURL.mFromDiskFile && !mJob.mRedirectTargetCurrent)
        {
            // Saving may move the record to the local name it is saved under; the
            // site tree keeps the URL as it was grabbed, so a later link to it is
            // known as grabbed.
            const CCrawlRecord grabbed(ioURL);
            const CURLStringList components(ioURL.mPathComponents);
            SaveFetched(ioURL, inLevel, inIndex);
            if (redirected && !folderAddress)
                SaveUnderAskedName(asked, grabbed, ioURL, processor != nullptr, inLevel, inIndex);
            ShowStep("Updating site map");
            mSiteTree.AddGrabbed(components, grabbed);
            AddAskedToSiteTree(asked, grabbed);
            UpdateProgress();
            return;
        }
    }

    ShowStep("Updating site map");
    const CCrawlRecord grabbed(ioURL);
    mSiteTree.AddGrabbed(ioURL.mPathComponents, grabbed);
    AddAskedToSiteTree(asked, grabbed);
    UpdateProgress();
}

bool CSiteIterator::IsFolderAddress(const CURL& inAsked, const CURL& inFetched, bool inRedirected) const
{
    const std::string_view asked = inAsked.mURLText.View();
    if (inAsked.mFileName.IsEmpty() || !mRelinkTargets.Find(asked))
        return false;
    if (inRedirected)
        return RedirectsToOwnFolder(asked, inFetched.mURLText.View());
    return (inFetched.mStatusCode == 301 || inFetched.mStatusCode == 302) &&
           inFetched.mURLText.View() == asked && RedirectsToOwnFolder(asked, inFetched.mLocation.View());
}

void CSiteIterator::AddAskedToSiteTree(const CURL& inAsked, const CCrawlRecord& inGrabbed)
{
    // After a redirect the URL asked for is grabbed too: queued again it would be
    // fetched on every later level, and its redirect's body would replace its copy.
    if (std::string_view(inGrabbed.mURL) != inAsked.mURLText.View() && !inAsked.mURLText.IsEmpty())
        mSiteTree.AddGrabbed(inAsked.mPathComponents, CCrawlRecord(inAsked));
}

void CSiteIterator::SaveFetched(CURL& ioURL, SInt32 inLevel, SInt64 inIndex)
{
    const bool media = mMedia && !IsClassicGrabber();
    // The start URL is saved whatever the filters say.
    if (inLevel + inIndex != 0)
    {
        if (media && !IsOfMediaKind(ioURL, true))
            return;
        if (!mConfiguration->saveFilters.Accepts(ioURL))
            return;
    }
    ShowStep("Saving url");
    FSRef file;
    if (SaveURL(ioURL, file) && media && IsOfMediaKind(ioURL, false))
        mWindow->ShowMediaPreview(file);
}

void CSiteIterator::SaveUnderAskedName(const CURL& inAsked, const CCrawlRecord& inGrabbed,
                                       const CURL& inSaved, bool inScanned, SInt32 inLevel, SInt64 inIndex)
{
    // The target's page is saved under the name that was asked for too, so the
    // links to it work offline (the site tree already knows the target).
    CURL copy(inSaved);
    copy.SetText(inAsked.mURLText.c_str());
    copy.mParentURL.Assign(inGrabbed.mParentURL.c_str());
    copy.mLastModified = inSaved.mLastModified;
    copy.mLastModifiedText = inSaved.mLastModifiedText;
    // Its links were written for the target's folder; the copy may lie in another.
    if (inScanned && !mMedia)
        RebasePage(copy, CURL(inGrabbed.mURL.c_str()));
    SaveFetched(copy, inLevel, inIndex);
}

bool CSiteIterator::NeedsUpdate(CURL& ioURL)
{
    if (mStartPagePending)
        return true;
    if (!HeadForCrawl(ioURL))
        return true;
    // Pages that lead further are always fetched again.
    if (WouldScan(ioURL))
        return true;
    if (mMedia && !IsClassicGrabber() && !IsOfMediaKind(ioURL, true))
        return false;
    ShowStep("Comparing modification dates");
    if (mConfiguration->localPath.IsEmpty())
        return true;
    FSRef file;
    if (!FindLocalCopy(ioURL, file))
        return true;
    bool found = false;
    const SInt64 modified = FileModificationTime(file, found);
    // Any difference, older or newer, fetches the URL again.
    return !found || modified != ioURL.mLastModified;
}

bool CSiteIterator::FindLocalCopy(const CURL& inURL, FSRef& outFile)
{
    // The file the saver would write, worked out as it does, without writing.
    const CConfiguration& configuration = *mConfiguration;
    if (configuration.localPath.IsEmpty())
        return false;
    const SaveSettings settings = PrepareSave(inURL, configuration.checkForRedirection);
    CURL lookup(inURL);
    return lookup.Save(false, false, configuration.localPath.c_str(), settings.mCreator, settings.mType,
                       settings.mFallbackName.c_str(), settings.mSaveAddress.c_str(), configuration.remapURLs,
                       configuration.remapAllPHP, outFile, settings.mFlatten, settings.mImportPhoto) == noErr;
}

bool CSiteIterator::IsLocalCopyCurrent(CURL& ioURL)
{
    ShowStep("Checking date");
    FSRef file;
    if (!FindLocalCopy(ioURL, file))
        return false;
    bool found = false;
    const SInt64 modified = FileModificationTime(file, found);
    if (!found || modified < ioURL.mLastModified)
        return false;
    if (IsClassicGrabber())
        mWindow->Log("No update required.");
    return ioURL.LoadFromDiskFile(file);
}

void CSiteIterator::ProcessRobotsTxt(CTextBuffer& ioRobotsText)
{
    ShowStep("Processing robots.txt");
    mDisallowedPrefixes.clear();
    std::string text(ioRobotsText.View());
    std::string cleaned;
    cleaned.reserve(text.size());
    bool inComment = false;
    for (char c : text)
    {
        if (c == '\n')
            c = '\r';
        if (c == '#')
            inComment = true;
        if (c == '\r')
            inComment = false;
        if (inComment || c == ' ' || c == '\t')
            continue;
        if (c == '\r' && !cleaned.empty() && cleaned.back() == '\r')
            continue;
        cleaned.push_back(c);
    }
    const auto lowerStarts = [](std::string_view inLine, std::string_view inPrefix)
    {
        if (inLine.size() < inPrefix.size())
            return false;
        for (std::size_t i = 0; i < inPrefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(inLine[i])) != inPrefix[i])
                return false;
        return true;
    };
    const std::string agent(mConfiguration->misc.userAgent.View());
    bool applies = false;
    std::size_t start = 0;
    while (start < cleaned.size())
    {
        const std::size_t end = std::min(cleaned.find('\r', start), cleaned.size());
        const std::string_view line(cleaned.data() + start, end - start);
        if (lowerStarts(line, "user-agent:"))
        {
            const std::string_view value = line.substr(11);
            applies = value == "*" || value == agent;
        }
        else if (applies && lowerStarts(line, "disallow:") && line.size() > 9)
            mDisallowedPrefixes.push_back("http://" + mStartHost + std::string(line.substr(9)));
        start = end + 1;
    }
}
