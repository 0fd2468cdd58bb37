// Queueing the links found on a page for the next level.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "MirrorPath.h"
#include "ThreadManager.h"
#include "URLResolve.h"

#include <algorithm>
#include <string>

void CSiteIterator::ExtractLinks(const CURL& inPage, const CCrawlRecordList& inFoundLinks)
{
    ShowStep("Examining extracted URLs");
    const CConfiguration& configuration = *mConfiguration;
    const SInt64 count = inFoundLinks.Count();
    const SInt32 quantum = configuration.yieldQuantum > 0 ? configuration.yieldQuantum : 1;
    SInt64 index = 0;
    // The site filter's answers hold for one start host.
    if (std::string site = mStartHost + '\n' + mStartDomain + '\n' + std::string(mStartURL.mHost.View());
        site != mLinkFactsSite)
    {
        mLinkFacts.Clear();
        mLinkFactsSite = std::move(site);
    }
    for (const CCrawlRecord& record : inFoundLinks)
    {
        ++index;
        if (mStopRequested)
            break;
        if (index % quantum == 0)
            YieldToAnyThread();
        if (index % 50 == 0)
            ShowStep(
                ("Examining extracted URLs (" + std::to_string(index) + " of " + std::to_string(count) + ")")
                    .c_str());
        const std::string_view text(record.mURL);
        const CTextArena::Id known = mURLTexts->Find(text);
        if (known != CTextArena::kAbsent && IsSettledRepeat(known, text))
            continue;
        CURL url(record.mURL.c_str());
        if (IsJavaScriptURL(url))
            continue;
        if (!IsOnSite(url))
        {
            if (configuration.misc.offsiteLinks)
            {
                ShowStep("Updating offsite URLs");
                mOffsiteURLs.AddIfAbsent(std::string_view(url.mURLText.c_str(), url.mURLText.Length()));
            }
            continue;
        }
        if (configuration.relinkURLs)
            AddRelinkTarget(inPage, url, record);
        // One record per URL: repeated links of the page, and links met on earlier
        // pages of the level, fall away here.
        bool added = false;
        const bool grabbed = mSiteTree.IsGrabbed(url.mPathComponents, record);
        if (!grabbed)
            mNextLevelURLs.AddIfAbsent(record, &added);
        // Its place in the mirror, before this page's links are rewritten.
        if (added)
            ClaimPlace(url, record.mParentURL);
        // What a repeat of the URL needs to know (the record's text is the URL's own).
        if (url.mURLText.View() == text)
            if (const CTextArena::Id id = known != CTextArena::kAbsent ? known : mURLTexts->Find(text);
                id != CTextArena::kAbsent)
                mLinkFacts.Set(id, std::uint8_t(CLinkFacts::kOnSite |
                                                (HasNameOrIsDynamic(url) ? CLinkFacts::kNamedOrDynamic : 0) |
                                                (grabbed ? CLinkFacts::kGrabbed : 0)));
    }
}

bool CSiteIterator::HasNameOrIsDynamic(const CURL& inURL)
{
    return (!inURL.mFileName.IsEmpty() && !inURL.mSuffix.IsEmpty()) || inURL.IsDynamic();
}

// A link to a URL met before, on the site, that this page cannot change: the
// relinking has its target or has nothing to do for it (AddRelinkTarget), and
// it is grabbed or queued already, so nothing would be queued or claimed.
bool CSiteIterator::IsSettledRepeat(CTextArena::Id inURL, std::string_view inText) const
{
    const std::uint8_t facts = mLinkFacts.Of(inURL);
    if (!(facts & CLinkFacts::kOnSite))
        return false;
    if (mConfiguration->relinkURLs && !(facts & CLinkFacts::kNamedOrDynamic) &&
        !mRelinkTargets.Find(inText) && !mRemapTable.Find(inText))
        return false;
    return (facts & CLinkFacts::kGrabbed) || mNextLevelURLs.Contains(inURL);
}

void CSiteIterator::ClaimPlace(const CURL& inURL, std::string_view inParentURL)
{
    const CConfiguration& configuration = *mConfiguration;
    if (configuration.saveAction != 1 || configuration.localPath.IsEmpty() || mRequest.mFlatten)
        return;
    const std::string_view urlText(inURL.mURLText.c_str(), inURL.mURLText.Length());
    // A URL is queued again on each level that links to it; it keeps its place.
    if (mClashNames.count(std::string(urlText)) != 0)
        return;
    // Where the URL is saved: its local name when link naming gave it one.
    CURL named;
    const CURL* local = &inURL;
    std::string folderText;
    if (const CRemapTable::Entry* entry = mRemapTable.Find(urlText); entry && !entry->LocalURL().empty())
    {
        if (!named.SetText(ResolveRelativeURL(entry->ParentURL(), entry->LocalURL()).c_str()))
            return;
        local = &named;
    }
    else if (!inURL.mFileName.IsEmpty() && !inURL.IsDynamic() && mRelinkTargets.Find(urlText))
    {
        // A folder's address without its final slash (the server said so): it is
        // never saved as a file, its links lead to the folder's index page, and
        // the place it takes is the folder's, which a file of its name must not
        // push aside.
        folderText.assign(urlText);
        folderText += '/';
        if (!named.SetText(folderText.c_str()))
            return;
        local = &named;
    }
    // A dynamic URL's file takes a generated name, which clashes with nothing.
    if (configuration.remapURLs && local->IsDynamic())
        return;
    const std::vector<std::string> folders = mirror::FolderNames(*local, false);
    std::vector<std::string> diskFolders;
    diskFolders.reserve(folders.size());
    for (const std::string& folder : folders)
        diskFolders.push_back(mirror::DiskName(mirror::PercentDecoded(folder)));
    const std::string_view fileName(local->mFileNameWithArgs.c_str(), local->mFileNameWithArgs.Length());
    std::string diskFile = mirror::PercentDecoded(fileName);
    if (diskFile.empty())
        diskFile =
            configuration.indexFilename.IsEmpty() ? mirror::kIndexName : configuration.indexFilename.c_str();
    diskFile = mirror::DiskName(diskFile);

    const std::vector<std::string> place = mClaims.Claim(diskFolders, diskFile);
    if (place.back() == diskFile && std::equal(diskFolders.begin(), diskFolders.end(), place.begin()))
        return;
    // The URL of the new place: the host as it was, each renamed part as a link to its disk name.
    const std::string_view text(local->mURLText.c_str(), local->mURLText.Length());
    const std::size_t hostStart = text.find("://");
    const std::size_t pathStart =
        hostStart == std::string_view::npos ? hostStart : text.find('/', hostStart + 3);
    if (pathStart == std::string_view::npos)
        return;
    std::string moved(text.substr(0, pathStart));
    const std::size_t hostParts = mirror::FolderNames(*local, true).size();
    for (std::size_t i = hostParts; i < folders.size(); ++i)
        moved += "/" + (place[i] == diskFolders[i] ? folders[i] : mirror::LinkFromDiskPath(place[i]));
    moved +=
        "/" + (place.back() == diskFile ? std::string(fileName) : mirror::LinkFromDiskPath(place.back()));
    // The saver saves it there, and the rewriting links it there (a folder link
    // by its index file, any other by its name).
    mClashNames.insert_or_assign(std::string(urlText), moved);
    std::string placePath;
    for (const std::string& part : place)
        placePath += (placePath.empty() ? "" : "/") + part;
    if (CLinkDictionary::Entry* target = mRelinkTargets.Find(urlText))
        target->mValue = placePath;
    // The folder's own address is saved (and linked) where it went.
    if (!folderText.empty())
    {
        mClashNames.try_emplace(folderText, moved);
        if (CLinkDictionary::Entry* target = mRelinkTargets.Find(folderText))
            target->mValue = placePath;
    }
    mRemapTable.FindOrInsert(urlText).Set(moved, inParentURL);
}
