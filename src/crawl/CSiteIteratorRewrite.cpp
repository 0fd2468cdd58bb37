// Rewriting a grabbed page so that its saved copy works offline: scripts taken
// out of the body, links relinked to the local files, dynamic names remapped to
// generated ones, and other hosts' absolute links turned into paths to their
// mirror folders.
//
// Each step costs time in proportion to the page and its own links: the crawl's
// tables (relink targets, remap table, remapped names, hosts) are looked up by
// hash for the links the page holds, never walked whole.

#include "CSiteIterator.h"

#include "AsciiText.h"
#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "FileSystem.h"
#include "LinkExtraction.h"
#include "LinkScanning.h"
#include "MirrorPath.h"
#include "NameUUID.h"
#include "ThreadManager.h"
#include "URLResolve.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace
{
// Whether the link that holds the name beginning at inAt is a whole address
// ("http://host/..." or "//host/..."): the link runs back to the quote, bracket,
// equals sign or blank before it.
bool InWholeAddress(std::string_view inText, std::size_t inAt)
{
    std::size_t begin = inAt;
    while (begin > 0 && inAt - begin < kMaxURLLength)
    {
        const char c = inText[begin - 1];
        if (c == '"' || c == '\'' || c == '(' || c == '=' || c == '<' || c == '>' || c == ',' || c == ' ' ||
            c == '\t' || c == '\n' || c == '\r')
            break;
        --begin;
    }
    const std::string_view link = inText.substr(begin, inAt - begin);
    return link.starts_with("//") || link.find("://") != std::string_view::npos;
}

// A link that is a path relative to its page: no scheme, no host, not rooted.
bool IsPathLink(std::string_view inLink)
{
    const std::size_t colon = inLink.find(':');
    return !inLink.empty() && inLink.front() != '/' &&
           (colon == std::string_view::npos ||
            FindAnyOf(inLink.substr(0, colon), "/?#") != std::string_view::npos);
}

// A link of plain names ("p.html", "../b/p.html": letters, digits and ".-_~",
// no empty, "." or over-long segment) that climbs out of no more than the
// page's inDepth folders. On a page whose folder is plain (PageFolderIsPlain)
// such a link leads on disk to the very file its URL is saved as.
bool IsPlainRelativeLink(std::string_view inLink, std::size_t inDepth)
{
    std::size_t ups = 0;
    while (inLink.starts_with("../"))
    {
        inLink.remove_prefix(3);
        if (++ups > inDepth)
            return false;
    }
    std::size_t segment = 0;
    std::size_t dots = 0; // the segment so far is dots alone
    for (const char c : inLink)
    {
        if (c == '/')
        {
            if (segment == 0 || dots == segment)
                return false;
            segment = dots = 0;
            continue;
        }
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_' && c != '~')
            return false;
        if (c == '.' && dots == segment)
            ++dots;
        if (++segment > kMaxNameBytes)
            return false;
    }
    return segment > 0 && dots != segment;
}

// The page's folder on disk is the one its URL's relative links resolve into:
// its path has no empty, "." or ".." segment and nothing that moves a file
// name, so a plain link's file is that folder's path and the link's own.
bool PageFolderIsPlain(const CURL& inPage, std::string_view inPageURL, std::string_view inPageFolder)
{
    if (inPage.mFolderPath.View().find("//") != std::string_view::npos)
        return false;
    CURL probe;
    const std::string url = ResolveRelativeURL(inPageURL, "x");
    return !url.empty() && probe.SetText(url.c_str()) && !probe.IsDynamic() &&
           probe.mPathComponents.Count() == inPage.mPathComponents.Count() &&
           mirror::FileDiskPath(probe, "") == std::string(inPageFolder) + "/x";
}

// The page's text, and back into its data.
void ReadPage(const CURL& inPage, CTextBuffer& outText)
{
    inPage.mData.CopyToText(outText);
}

void WritePage(CURL& ioPage, const CTextBuffer& inText)
{
    ioPage.mData.Clear();
    // A failed append leaves the page empty rather than half written.
    if (ioPage.mData.ConcatenateBuffer(inText.View().data(), inText.Length()) != noErr)
        ioPage.mData.Clear();
}

// Whether a URL may have, or be given, a remapped name: only dynamic, PHP and
// colon-holding names are. Most links of a page are none of these, and are
// passed over without parsing them into a record.
bool MayBeRemapped(std::string_view inURL)
{
    constexpr std::size_t npos = std::string_view::npos;
    // After a host, a colon counts in the path only: a port or a login is no part
    // of a file name.
    const std::size_t scheme = inURL.find("://");
    const std::size_t pathStart = scheme == npos ? 0 : inURL.find('/', scheme + 3);
    // One look at each byte: every link of every page passes here.
    for (std::size_t at = 0; at < inURL.size(); ++at)
        switch (inURL[at])
        {
        case '?':
        case '$':
            return true;
        case '.':
            if (inURL.substr(at, 4) == ".php" || inURL.substr(at, 6) == ".phtml")
                return true;
            break;
        case ':':
            if (pathStart != npos && at >= pathStart)
                return true;
            break;
        default:
            break;
        }
    return false;
}

// The suffixes of what is no page: style sheets, scripts, pictures, fonts and
// media keep theirs when their dynamic URL is given a generated name.
bool IsResourceSuffix(std::string_view inSuffix)
{
    static constexpr std::string_view kSuffixes[] = {
        ".css", ".js",   ".mjs",  ".png",  ".jpg",   ".jpeg", ".gif", ".webp", ".svg",  ".ico", ".bmp",
        ".tif", ".tiff", ".avif", ".woff", ".woff2", ".ttf",  ".otf", ".eot",  ".mp3",  ".mp4", ".m4a",
        ".m4v", ".mov",  ".avi",  ".webm", ".ogg",   ".ogv",  ".oga", ".wav",  ".flac", ".pdf"};
    for (const std::string_view known : kSuffixes)
        if (EqualsNoCase(inSuffix, known))
            return true;
    return false;
}

bool IsHostByte(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
           c == ']' || c == '_';
}
} // namespace

// ---------------------------------------------------------------- scripts

void CSiteIterator::RemoveJavaScript(CURL& ioPage)
{
    if (mMedia)
        return;
    ShowStep("Removing JavaScript");
    CTextBuffer text;
    ReadPage(ioPage, text);
    text.DeleteSpansWithin("<script", "</script>", "<body", "</body>");
    WritePage(ioPage, text);
}

// ---------------------------------------------------------------- relinking

namespace
{
// What one rewriting step makes of a link the page holds.
enum class ELinkStep
{
    kRelinkTarget,
    kRemapTable,
    kStartHost,
    kDiskName,
};
} // namespace

// The page's links that one or more steps rewrite, each with the relative link
// of the first step (in the steps' order) that applies to it. A link's fragment
// ("#part") is kept: the link is looked up without it.
static void CollectRelinks(CSiteIterator& ioCrawl, const CURL& inPage, const CTextSet& inLinkTexts,
                           std::initializer_list<ELinkStep> inSteps, CLinkDictionary& outLinks)
{
    const std::string pageFolder = mirror::FolderDiskPath(mirror::FolderNames(inPage, false));
    const std::string_view pageURL(inPage.mURLText.c_str(), inPage.mURLText.Length());
    const char* indexName = ioCrawl.mConfiguration->indexFilename.c_str();
    const SInt32 quantum =
        ioCrawl.mConfiguration->yieldQuantum > 0 ? ioCrawl.mConfiguration->yieldQuantum : 1;
    SInt64 index = 0;
    CURL target;
    const bool plainFolder =
        std::find(inSteps.begin(), inSteps.end(), ELinkStep::kDiskName) != inSteps.end() &&
        PageFolderIsPlain(inPage, pageURL, pageFolder);
    const auto depth = std::size_t(inPage.mPathComponents.Count());
    const CLinkResolver resolver(pageURL);
    for (const std::string& link : inLinkTexts)
    {
        if (ioCrawl.mStopRequested)
            break;
        if (++index % quantum == 0)
            YieldToAnyThread();
        if (link.empty())
            continue;
        const std::size_t hash = link.find('#');
        const std::string_view fragment =
            hash == std::string::npos ? std::string_view() : std::string_view(link).substr(hash);
        std::string url = resolver.Resolve(link);
        url.erase(std::min(url.find('#'), url.size()));
        std::string replacement;
        for (const ELinkStep step : inSteps)
        {
            if (step == ELinkStep::kRelinkTarget)
            {
                if (const CLinkDictionary::Entry* entry = ioCrawl.mRelinkTargets.Find(url))
                    replacement = mirror::RelativeLink(pageFolder, entry->mValue) + std::string(fragment);
            }
            else if (step == ELinkStep::kRemapTable)
            {
                // The start URL's entry counts too: pages link to it by its
                // address, and it is saved under its name with the extension.
                const CRemapTable::Entry* entry = ioCrawl.mRemapTable.Find(url);
                if (!entry || entry->LocalURL().empty())
                    continue;
                CURL local;
                if (local.SetText(ResolveRelativeURL(entry->ParentURL(), entry->LocalURL()).c_str()) &&
                    !local.IsDynamic())
                    replacement = mirror::RelativeLink(pageFolder, mirror::FileDiskPath(local, indexName)) +
                                  std::string(fragment);
            }
            else if (step == ELinkStep::kStartHost)
            {
                if (!ioCrawl.RelativeToStartHost(inPage, pageFolder, link, url, replacement))
                    replacement.clear();
            }
            else
            {
                // A file whose name had to be escaped or shortened on disk: the
                // link as written would open another file (or none). A plain
                // link on a plain page needs no look.
                if ((plainFolder && IsPlainRelativeLink(link, depth)) || !IsPathLink(link) ||
                    !target.SetText(url.c_str()) || target.IsDynamic() || target.mFileName.IsEmpty())
                    continue;
                const std::string saved = mirror::FileDiskPath(target, indexName);
                // A link that leaves the download folder is rewritten too.
                std::string reached;
                if (mirror::LinkDiskPath(pageFolder, link, reached) && reached == saved)
                    continue;
                replacement = mirror::RelativeLink(pageFolder, saved) + std::string(fragment);
            }
            if (!replacement.empty())
                break;
        }
        if (!replacement.empty() && replacement != link)
            outLinks.AddIfAbsent(link, replacement);
    }
}

static bool ReplaceLinks(CSiteIterator& ioCrawl, CTextBuffer& ioText, const CLinkDictionary& inLinks,
                         const CDelimiterList& inPairs)
{
    if (inLinks.IsEmpty())
        return false;
    const SInt32 quantum =
        ioCrawl.mConfiguration->yieldQuantum > 0 ? ioCrawl.mConfiguration->yieldQuantum : 1;
    const SInt64 total = inLinks.Count();
    const SInt64 replaced = link_scan::ReplaceDelimitedKeys(
        ioText, inLinks, inPairs, true,
        [&](SInt64 inCount, SInt64 inDistinct)
        {
            if (inCount % quantum == 0)
                YieldToAnyThread();
            if (inCount % 50 == 0)
                ioCrawl.ShowStep(
                    ("Replacing URLs (" + std::to_string(inDistinct) + " of " + std::to_string(total) + ")")
                        .c_str());
            return !ioCrawl.mStopRequested;
        });
    return replaced > 0;
}

bool CSiteIterator::ReplaceRelinkTargets(const CURL& inPage, CTextBuffer& ioText, const CTextSet& inLinkTexts)
{
    if (mMedia)
        return false;
    CLinkDictionary links;
    CollectRelinks(*this, inPage, inLinkTexts, {ELinkStep::kRelinkTarget}, links);
    return ReplaceLinks(*this, ioText, links, mRelinkDelimiters);
}

bool CSiteIterator::ReplaceRemapTableLinks(const CURL& inPage, CTextBuffer& ioText,
                                           const CTextSet& inLinkTexts)
{
    if (mMedia)
        return false;
    CLinkDictionary links;
    CollectRelinks(*this, inPage, inLinkTexts, {ELinkStep::kRemapTable}, links);
    return ReplaceLinks(*this, ioText, links, mRelinkDelimiters);
}

// Unquoted root-relative values ("src=/x") become relative to the page: the
// root of the page's host is its host folder in the mirror.
static void RelativizeUnquotedRoots(const CURL& inPage, CTextBuffer& ioText)
{
    const std::string up =
        mirror::RelativeFolderLink(mirror::FolderDiskPath(mirror::FolderNames(inPage, false)),
                                   mirror::FolderDiskPath(mirror::FolderNames(inPage, true)));
    const std::string_view text = ioText.View();
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (text[at] != '=' || at + 1 >= text.size() || text[at + 1] != '/' ||
            (at + 2 < text.size() && text[at + 2] == '/'))
            continue;
        const bool isSrc = at >= 3 && ::strncasecmp(text.data() + at - 3, "src", 3) == 0;
        const bool isHref = at >= 4 && ::strncasecmp(text.data() + at - 4, "href", 4) == 0;
        if (!isSrc && !isHref)
            continue;
        out.append(text.substr(copied, at + 1 - copied));
        out += up;
        copied = at + 2;
    }
    if (copied == 0)
        return;
    out.append(text.substr(copied));
    ioText.Assign("");
    ioText.Append(out);
}

void CSiteIterator::RelinkPage(CURL& ioPage, const CTextSet& inLinkTexts)
{
    if (mMedia)
        return;
    ShowStep("Relinking URLs");
    if (inLinkTexts.IsEmpty())
        return;
    CTextBuffer text;
    ReadPage(ioPage, text);
    // The three replacements in their order, in one pass over the page: each link
    // takes the first that applies to it, and a replaced link is never replaced again.
    CLinkDictionary links;
    CollectRelinks(
        *this, ioPage, inLinkTexts,
        {ELinkStep::kRelinkTarget, ELinkStep::kRemapTable, ELinkStep::kStartHost, ELinkStep::kDiskName},
        links);
    ReplaceLinks(*this, text, links, mRelinkDelimiters);
    // A META refresh's target stands after "url=" inside its content value.
    ReplaceLinks(*this, text, links, link_scan::RefreshDelimiters());
    RelativizeUnquotedRoots(ioPage, text);
    WritePage(ioPage, text);
}

// ---------------------------------------------------------------- copies elsewhere

void CSiteIterator::RebasePage(CURL& ioCopy, const CURL& inSaved)
{
    const std::string from = mirror::FolderDiskPath(mirror::FolderNames(inSaved, false));
    const std::string to = mirror::FolderDiskPath(mirror::FolderNames(ioCopy, false));
    if (from == to || ioCopy.mData.HasBackingFile())
        return;
    CTextBuffer text;
    ReadPage(ioCopy, text);
    // The page's links as the crawl finds them: plain-text tokens, the values of
    // the built-in pairs, srcset lists and url() references.
    CLinkList found;
    FindPlainTextURLs(text, found, nullptr);
    CollectDelimitedStrings(text, found);
    link_scan::ForEachSourceSet(text.View(),
                                [&](std::string_view inValue)
                                {
                                    link_scan::ForEachListedURL(
                                        inValue, [&](std::size_t inBegin, std::size_t inEnd)
                                        { found.emplace_back(inValue.substr(inBegin, inEnd - inBegin)); });
                                });
    link_scan::ForEachStyleURL(text.View(), [&](std::string_view inValue) { found.emplace_back(inValue); });
    link_scan::ForEachRefreshURL(text.View(), [&](std::string_view inValue) { found.emplace_back(inValue); });
    CLinkDictionary links;
    std::string reached;
    for (const std::string& link : found)
    {
        if (!IsPathLink(link) || links.Find(link) || !mirror::LinkDiskPath(from, link, reached))
            continue;
        const std::size_t rest = FindAnyOf(link, "?#");
        // A folder link ends in "/", "." or "..": "../dir" from inside the folder
        // "dir" names the file "dir" beside it, "." the folder itself.
        const std::string_view path = std::string_view(link).substr(0, rest);
        const std::string last = mirror::PercentDecoded(path.substr(path.rfind('/') + 1));
        std::string moved;
        if (last.empty() || last == "." || last == "..")
        {
            reached.erase(reached.find_last_not_of('/') + 1);
            moved = mirror::RelativeFolderLink(to, reached);
            if (moved.empty())
                moved = "./";
        }
        else
            moved = mirror::RelativeLink(to, reached);
        if (rest != std::string_view::npos)
            moved.append(link, rest);
        links.AddIfAbsent(link, moved);
    }
    // Unquoted values too ("src=../a.png alt=..."): between "=" and a blank or ">".
    CDelimiterList pairs;
    pairs.Assign(mRelinkDelimiters);
    pairs.Append(CDelimiterPair("=", " ", true));
    pairs.Append(CDelimiterPair("=", ">", true));
    for (const CDelimiterPair& pair : link_scan::RefreshDelimiters())
        pairs.Append(pair);
    if (link_scan::ReplaceDelimitedKeys(text, links, pairs, true,
                                        [this](SInt64, SInt64) { return !mStopRequested; }) > 0)
        WritePage(ioCopy, text);
}

// ---------------------------------------------------------------- remapping

std::string CSiteIterator::RemappedNameFor(const CURL& inURL, bool inAskServer)
{
    const std::string_view key(inURL.mFileNameWithArgs.c_str(), inURL.mFileNameWithArgs.Length());
    if (const CLinkDictionary::Entry* entry = mRemappedNames.Find(key))
        return entry->mValue;
    const CConfiguration& configuration = *mConfiguration;
    std::string extension;
    // The page extension of the configuration, which a style sheet or a picture
    // must not get: a browser reading it from disk takes the type from the suffix.
    std::string pageExtension = ".html";
    if (configuration.setExtensionFromContentType)
    {
        std::string_view type(inURL.mContentType.c_str());
        bool known = !type.empty();
        CURL probe;
        if (!known && inAskServer)
        {
            probe.Assign(inURL.mURLText.c_str());
            if ((known = probe.HeadContentType(mUserAgent.c_str(), configuration.timeout, mWindow)))
                type = probe.mContentType.c_str();
        }
        if (known)
        {
            const std::string* found = FindTypeExtension(type.substr(0, type.find(';')));
            extension = found ? *found : std::string(".html");
        }
        else
            extension = inURL.mSuffix.c_str();
    }
    else if (configuration.alwaysUseExtension)
    {
        const char* configured = configuration.extension.c_str();
        if (!*configured)
            extension = ".html";
        else
        {
            if (*configured != '.')
                extension = '.';
            extension += configured;
        }
        pageExtension = extension;
    }
    else
        extension = inURL.mSuffix.c_str();
    const std::string_view suffix(inURL.mSuffix.c_str(), inURL.mSuffix.Length());
    if ((EqualsNoCase(extension, pageExtension) || EqualsNoCase(extension, ".html") ||
         EqualsNoCase(extension, ".htm")) &&
        IsResourceSuffix(suffix))
        extension.assign(suffix);
    // The same URL gets the same name in every crawl: an update finds its copy.
    const std::string_view url(inURL.mURLText.c_str(), inURL.mURLText.Length());
    std::string name = name_uuid::URLNameUUIDText(url.substr(0, url.find('#'))) + extension;
    mRemappedNames.AddIfAbsent(key, name);
    return name;
}

void CSiteIterator::RemapPage(CURL& ioPage, const CCrawlRecordList& inFoundLinks)
{
    ShowStep("Remapping URLs");
    const CConfiguration& configuration = *mConfiguration;
    const SInt32 quantum = configuration.yieldQuantum > 0 ? configuration.yieldQuantum : 1;
    const SInt64 count = inFoundLinks.Count();
    SInt64 index = 0;
    CURL url;
    // The file names of the links that may have remapped names, for the
    // replacement below: each link is looked at and parsed once.
    std::vector<std::string> candidateNames;
    const auto takeName = [&]
    {
        if (!url.mFileNameWithArgs.IsEmpty())
            candidateNames.emplace_back(url.mFileNameWithArgs.c_str(), url.mFileNameWithArgs.Length());
    };
    auto link = inFoundLinks.begin();
    for (; link != inFoundLinks.end(); ++link)
    {
        const CCrawlRecord& record = *link;
        ++index;
        if (mStopRequested)
            break;
        if (index % quantum == 0)
            YieldToAnyThread();
        if (index % 50 == 0)
            ShowStep(
                ("Remapping URLs (" + std::to_string(index) + " of " + std::to_string(count) + ")").c_str());
        if (!MayBeRemapped(record.mURL) || !url.SetText(record.mURL.c_str()))
            continue;
        takeName();
        // Every host's dynamic URLs get names, not only the start host's: two of
        // them must never meet on one index file.
        if (url.IsDynamic() || std::strchr(url.mFileNameWithArgs.c_str(), ':') ||
            (configuration.remapAllPHP && url.HasPHPSuffix()))
            RemappedNameFor(url, true);
    }
    if (mMedia)
        return;
    // After a stop the links not named yet still get the names given before.
    for (; link != inFoundLinks.end(); ++link)
        if (MayBeRemapped(link->mURL) && url.SetText(link->mURL.c_str()))
            takeName();
    CTextBuffer text;
    ReadPage(ioPage, text);
    if (ReplaceRemappedNames(text, candidateNames, mRemappedNames))
        WritePage(ioPage, text);
}

bool CSiteIterator::ReplaceRemappedNames(CTextBuffer& ioText,
                                         const std::vector<std::string>& inCandidateNames,
                                         const CLinkDictionary& inNames)
{
    if (mMedia)
        return false;
    if (inNames.IsEmpty())
        return false;
    // The page's own names that have remapped names, by lower case, and their lengths.
    std::unordered_map<std::string, const std::string*> names;
    std::set<std::size_t, std::greater<>> lengths;
    for (const std::string& name : inCandidateNames)
    {
        if (const CLinkDictionary::Entry* entry = inNames.Find(name))
            if (names.try_emplace(AsciiLowered(name), &entry->mValue).second)
                lengths.insert(name.size());
    }
    if (names.empty())
        return false;
    const bool hostsBecomeLocal =
        mConfiguration->allowSecondaryDomains && mConfiguration->remapSecondaryDomains;
    // The bytes the names end in: most end texts follow none of them.
    std::array<bool, 256> lastBytes{};
    for (const auto& name : names)
        lastBytes[static_cast<unsigned char>(name.first.back())] = true;
    bool replaced = false;
    std::string key;
    for (const std::string& end : mDelimiterEnds)
    {
        if (end.empty())
            continue;
        const std::string_view text = ioText.View();
        std::string out;
        std::size_t copied = 0;
        for (std::size_t at = text.find(end); at != std::string_view::npos;
             at = text.find(end, at + end.size()))
        {
            if (at == copied || !lastBytes[static_cast<unsigned char>(AsciiToLower(text[at - 1]))])
                continue;
            // The longest name that ends right before this end text.
            for (const std::size_t length : lengths)
            {
                if (length > at - copied)
                    continue;
                key.assign(text.substr(at - length, length));
                for (char& c : key)
                    c = AsciiToLower(c);
                const auto found = names.find(key);
                if (found == names.end())
                    continue;
                // A whole address keeps its name unless the host folders replace
                // its host later: a generated name on the server is no page at all.
                if (!hostsBecomeLocal && InWholeAddress(text, at - length))
                    break;
                out.append(text.substr(copied, at - length - copied));
                out += *found->second;
                copied = at;
                replaced = true;
                break;
            }
        }
        if (copied > 0)
        {
            out.append(text.substr(copied));
            ioText.Assign("");
            ioText.Append(out);
        }
    }
    return replaced;
}

// ---------------------------------------------------------------- other hosts

void CSiteIterator::RemapSecondaryHosts(CURL& ioPage, const CTextSet& inHosts)
{
    if (mMedia || inHosts.IsEmpty())
        return;
    ShowStep("Remapping secondary hosts");
    // The hosts the page names are looked up in the list (as written, then in
    // lower case), never the list walked: it grows with the crawl.
    const std::string pageFolder = mirror::FolderDiskPath(mirror::FolderNames(ioPage, false));
    std::unordered_map<std::string, std::string>
        links; // host met on the page to its folder link; "" when not listed
    const auto folderLink = [&](std::string_view inHost) -> const std::string&
    {
        const auto [entry, added] = links.try_emplace(std::string(inHost));
        if (!added)
            return entry->second;
        const std::string lower = AsciiLowered(inHost);
        CURL host;
        if ((inHosts.Contains(inHost) || inHosts.Contains(lower) ||
             ::strcasecmp(lower.c_str(), mStartHost.c_str()) == 0) &&
            host.SetText(("http://" + lower + "/").c_str()))
        {
            std::string link = mirror::RelativeFolderLink(
                pageFolder, mirror::FolderDiskPath(mirror::FolderNames(host, true)));
            if (!link.empty())
                link.pop_back(); // the link's own "/" follows
            entry->second = link.empty() ? std::string(".") : link;
        }
        return entry->second;
    };

    CTextBuffer text;
    ReadPage(ioPage, text);
    const std::string_view view = text.View();
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = view.find("//"); at != std::string_view::npos; at = view.find("//", at + 2))
    {
        // "http://H", "https://H" or "//H", the host whole (a port is part of it).
        std::size_t start = at;
        if (at >= 6 && ::strncasecmp(view.data() + at - 6, "https:", 6) == 0)
            start = at - 6;
        else if (at >= 5 && ::strncasecmp(view.data() + at - 5, "http:", 5) == 0)
            start = at - 5;
        else if (at > 0 && IsHostByte(view[at - 1]))
            continue;
        if (start < copied)
            continue;
        std::size_t end = at + 2;
        while (end < view.size() && IsHostByte(view[end]))
            ++end;
        if (end == at + 2)
            continue;
        const std::string& link = folderLink(view.substr(at + 2, end - at - 2));
        if (link.empty())
            continue;
        out.append(view.substr(copied, start - copied));
        out += link;
        copied = end;
        at = end - 2;
    }
    if (copied > 0)
    {
        out.append(view.substr(copied));
        text.Assign("");
        text.Append(out);
    }
    WritePage(ioPage, text);
}
