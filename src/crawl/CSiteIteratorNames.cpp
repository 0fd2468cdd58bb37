// Local names for the links a page holds: folder links get their index file,
// suffix-less links the extension of their type (asked of the server), and
// links to the start host become paths relative to the page.
//
// Targets are kept as paths inside the download folder (or as absolute URLs in
// the remap table) and made relative for each page when it is rewritten: a link
// text means another URL on a page at another depth.

#include "CSiteIterator.h"

#include "AsciiText.h"
#include "CConfiguration.h"
#include "MirrorPath.h"
#include "URLResolve.h"
#include "URLSyntax.h"

#include <cstring>
#include <string>

namespace
{
// A host prefix counts only when the host ends there: "http://h" is not a
// prefix of "http://h2/x" nor of "http://h:81/x".
bool HostEndsAt(std::string_view inText, std::size_t inOffset)
{
    return inOffset == inText.size() || inText[inOffset] == '/' || inText[inOffset] == '?' ||
           inText[inOffset] == '#';
}

// The link relative to the page's folder (inPageFolder, its path in the
// mirror), for a link on inHost written absolute, protocol-relative or
// root-relative; inResolved is the link resolved against the page's URL.
bool RelativeOnHost(std::string_view inPageFolder, std::string_view inHost, std::string_view inLink,
                    std::string_view inResolved, std::string& outRelative)
{
    bool onHost = false;
    for (const char* scheme : {"http://", "https://", "//"})
    {
        const std::size_t length = std::strlen(scheme);
        if (BeginsWithNoCase(inLink, scheme) && BeginsWithNoCase(inLink.substr(length), inHost) &&
            HostEndsAt(inLink, length + inHost.size()))
        {
            onHost = true;
            break;
        }
    }
    if (!onHost && !(inLink.starts_with('/') && !inLink.starts_with("//")))
        return false;
    CURL target;
    if (inResolved.empty() || !target.SetText(std::string(inResolved).c_str()))
        return false;
    if (!target.mFileName.IsEmpty() && !target.IsDynamic())
        // The name the file has on disk, which escaping or shortening may have changed.
        outRelative = mirror::RelativeLink(inPageFolder, mirror::FileDiskPath(target, ""));
    else
    {
        // A folder keeps its link; a dynamic name is replaced by its generated one later.
        outRelative = mirror::RelativeFolderLink(inPageFolder,
                                                 mirror::FolderDiskPath(mirror::FolderNames(target, false)));
        outRelative.append(target.mFileNameWithArgs.c_str(), target.mFileNameWithArgs.Length());
    }
    const std::size_t fragment = inLink.find('#');
    if (fragment != std::string_view::npos)
        outRelative.append(inLink.substr(fragment));
    if (outRelative.empty())
        outRelative = "./";
    return true;
}
} // namespace

bool RedirectsToOwnFolder(std::string_view inURL, std::string_view inLocation)
{
    const std::string target = ResolveRelativeURL(inURL, inLocation);
    if (target.empty())
        return false;
    const URLSplit asked = SplitURL(inURL);
    const URLSplit moved = SplitURL(target);
    return asked.mHasScheme && moved.mHasScheme && EqualsNoCase(asked.mScheme, moved.mScheme) &&
           asked.mHasAuthority && moved.mHasAuthority && EqualsNoCase(asked.mAuthority, moved.mAuthority) &&
           !asked.mPath.ends_with('/') && moved.mPath.size() == asked.mPath.size() + 1 &&
           moved.mPath.starts_with(asked.mPath) && moved.mPath.ends_with('/') &&
           asked.mHasQuery == moved.mHasQuery && asked.mQuery == moved.mQuery;
}

bool RelativeToPageHost(const CURL& inPage, std::string_view inLink, std::string& outRelative)
{
    return RelativeOnHost(mirror::FolderDiskPath(mirror::FolderNames(inPage, false)), inPage.mHost.View(),
                          inLink, ResolveRelativeURL(inPage.mURLText.View(), inLink), outRelative);
}

bool CSiteIterator::IsJavaScriptURL(const CURL& inURL) const
{
    // The "javascript:" pseudo-URL, as written or resolved against its page's
    // folder; a script file whose name holds the word is fetched like any file.
    constexpr std::string_view kScheme = "javascript:";
    return BeginsWithNoCase(inURL.mURLText.View(), kScheme) ||
           BeginsWithNoCase(inURL.mFileNameWithArgs.View(), kScheme);
}

bool CSiteIterator::RelativeToStartHost(const CURL& inPage, std::string_view inPageFolder,
                                        std::string_view inLinkText, std::string_view inResolved,
                                        std::string& outRelative) const
{
    const CConfiguration& configuration = *mConfiguration;
    if (configuration.allowSecondaryDomains && configuration.remapSecondaryDomains &&
        (BeginsWithNoCase(inLinkText, "http://") || BeginsWithNoCase(inLinkText, "https://")))
    {
        CURL link;
        if (link.SetText(std::string(inLinkText).c_str()) &&
            ::strcasecmp(link.mHost.c_str(), inPage.mHost.c_str()) != 0)
            return RelativeOnHost(inPageFolder, inPage.mHost.View(), inLinkText, inResolved, outRelative);
    }
    return RelativeOnHost(inPageFolder, mStartHost, inLinkText, inResolved, outRelative);
}

void CSiteIterator::AddRelinkTarget(const CURL& inPage, const CURL& inLink, const CCrawlRecord& inRecord)
{
    const std::string_view url(inLink.mURLText.c_str(), inLink.mURLText.Length());
    if (mRelinkTargets.Find(url) || mRemapTable.Find(url) || HasNameOrIsDynamic(inLink))
        return;
    bool index = false;
    bool slash = false;
    if (std::string_view(inRecord.mLinkText).ends_with('/') || url.ends_with('/'))
        index = true;
    else
        LocalNameForLink(inPage, inLink, inRecord, index, slash);
    if (!index)
        return;
    // The folder the link names, and in it the index file the saver writes.
    CURL folder;
    if (!folder.SetText((std::string(url) + (url.ends_with('/') ? "" : "/")).c_str()))
        return;
    std::string target = mirror::FolderDiskPath(mirror::FolderNames(folder, false));
    target += '/';
    target += mirror::DiskName(
        mConfiguration->indexFilename.IsEmpty() ? mirror::kIndexName : mConfiguration->indexFilename.c_str());
    mRelinkTargets.AddIfAbsent(url, target);
}

void CSiteIterator::LocalNameForLink(const CURL& inPage, const CURL& inLink, const CCrawlRecord& inRecord,
                                     bool& outIndex, bool& outSlash)
{
    (void)inPage;
    const CConfiguration& configuration = *mConfiguration;
    if (!configuration.checkForRedirection)
        return;
    CURL probe(inLink);
    if (!HeadForCrawl(probe))
        return;
    const std::string_view url(inLink.mURLText.c_str(), inLink.mURLText.Length());
    if (probe.mStatusCode == 301 || probe.mStatusCode == 302)
    {
        // Only the link's own folder: a redirect to another folder is saved as a
        // page under the link's name, where its links must lead.
        if (RedirectsToOwnFolder(url, probe.mLocation.View()))
            outIndex = outSlash = true;
        return;
    }
    if (!inLink.mFileName.IsEmpty() && inLink.mSuffix.IsEmpty())
    {
        std::string_view type(probe.mContentType.c_str());
        type = type.substr(0, type.find(';'));
        const std::string* extension = FindTypeExtension(type);
        if (!extension || extension->empty())
            return;
        // The local name is the whole URL with the extension: the link text
        // would mean another URL on a page in another folder.
        mRemapTable.FindOrInsert(url).Set(std::string(url) + *extension, inRecord.mParentURL);
        return;
    }
    if (inLink.mFileName.IsEmpty() && inLink.mPathComponents.IsEmpty() && !url.ends_with('/'))
        outIndex = outSlash = true;
}
