#include "CPageProcessor.h"

#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CLinkDictionary.h"
#include "CSiteIterator.h"
#include "LinkExtraction.h"
#include "LinkScanning.h"
#include "Preferences.h"
#include "TextConversions.h"
#include "ThreadManager.h"
#include "URLCharacters.h"
#include "URLLogin.h"
#include "URLResolve.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
constexpr SInt64 kCountEvery = 50;
constexpr const char* kContentTypeMarker = "<meta http-equiv=\"Content-Type\" content=\"";

// The data as text: the bytes in memory, or none for a page kept in a file.
bool ReadPageText(const CURL& inPage, CTextBuffer& outText)
{
    outText.Clear();
    if (inPage.mData.HasBackingFile())
        return false;
    const std::string_view bytes = inPage.mData.GetMemoryBytes();
    outText.AssignBytes(bytes.data(), SInt64(bytes.size()));
    return true;
}

// Whether the page's head (between "<head>" and "</head>", ignoring case) holds
// the text, read in place.
bool HeadContains(const CURL& inPage, std::string_view inText)
{
    const std::string_view bytes = inPage.mData.GetMemoryBytes();
    const char* open = FindNoCase(bytes.data(), bytes.size(), "<head>", 6);
    if (!open)
        return false;
    const std::string_view rest = bytes.substr(std::size_t(open - bytes.data()) + 6);
    const char* close = FindNoCase(rest.data(), rest.size(), "</head>", 7);
    return close && FindNoCase(rest.data(), std::size_t(close - rest.data()), inText.data(), inText.size());
}

// The record's data becomes the text, every byte of it.
void WritePageText(CURL& ioPage, const CTextBuffer& inText)
{
    ioPage.mData.Clear();
    (void)ioPage.mData.ConcatenateBuffer(inText.Text(), inText.Length());
}

// The bytes a URL escapes (controls, blanks, DEL and bytes above 127) as "%xx".
std::string URLEscaped(std::string_view inLink)
{
    std::string escaped;
    escaped.reserve(inLink.size());
    for (const char c : inLink)
    {
        if (MustEscapeURLChar(c))
        {
            char code[3];
            WritePercentEscape(code, c);
            escaped.append(code, 3);
        }
        else
        {
            escaped.push_back(c);
        }
    }
    return escaped;
}
} // namespace

CPageProcessor::CPageProcessor(const CDelimiterList& inDelimiters, CURL& ioPage, bool inOnePage,
                               CSiteIterator& inCrawl, CLinkDictionary& ioEmailAddresses)
    : mSiteIterator(&inCrawl), mEmailAddresses(&ioEmailAddresses)
{
    mDelimiters.MakeDefault();
    // An empty configured list leaves no pairs: only plain-text links are found.
    mDelimiters.Assign(inDelimiters);
    if (mSiteIterator->mConfiguration->useServerContentType)
        InsertContentTypeMeta(ioPage);
    ResolveBaseHref(ioPage);

    // The page's own record without a second copy of its bytes, which are read
    // from the fetched record.
    CLDynamicBuffer data(std::move(ioPage.mData));
    try
    {
        CURL::Assign(ioPage);
    }
    catch (...)
    {
        ioPage.mData = std::move(data);
        throw;
    }
    ioPage.mData = std::move(data);

    ReadPageText(ioPage, mPageText);
    if (mPageText.IsEmpty())
        return;
    // Control bytes (line breaks and tabs among them) become blanks and runs of
    // blanks one blank, in one pass. Bytes above 127 stay: in a link they are the
    // URL's own (UTF-8) bytes and are escaped as such, never turned into "%20".
    const auto kept =
        SInt64(link_scan::CollapseBlanks(mPageText.PointerAt(0), std::size_t(mPageText.Length())));
    mPageText.DeleteRange(kept, mPageText.Length() - 1);
    CollectLinks(inOnePage);
    TakeTitle(ioPage.mPageTitle);
    if (mRefusedLinks > 0)
    {
        CFixedString256 line;
        DescribeTooLong(mFirstRefused.c_str(), line);
        if (mRefusedLinks > 1)
        {
            line.Append(" (and ");
            line.AppendNumber(SInt32(std::min<SInt64>(mRefusedLinks - 1, 0x7FFFFFFF)));
            line.Append(" more on this page)");
        }
        mSiteIterator->mWindow->SetStatus(line.c_str());
    }
    if (mLinksLeftOut > 0)
    {
        const std::string line = "Only the first " + std::to_string(kMaxLinksPerPage) + " links of " +
                                 URLWithoutLogin(ioPage.mURLText.View()) +
                                 " are followed; the rest were left out.";
        mSiteIterator->mWindow->SetStatus(line.c_str());
    }
}

CPageProcessor::~CPageProcessor() = default;

bool CPageProcessor::StopRequested() const
{
    return mSiteIterator->mStopRequested;
}

void CPageProcessor::ShowCount(const std::string& inText) const
{
    CCrawlWindow& window = *mSiteIterator->mWindow;
    if (mSiteIterator->IsClassicGrabber())
        window.SetCaption(FOUR_CHAR_CODE("TASK"), inText.c_str());
    else
        window.SetActivity(inText.c_str());
}

// ---------------------------------------------------------------- the page's head

void CPageProcessor::InsertContentTypeMeta(CURL& ioPage)
{
    if (ioPage.mContentType.IsEmpty())
        return;
    CTextBuffer page, head;
    if (!HeadContains(ioPage, "") || !ReadPageText(ioPage, page) ||
        !page.CutInside("<head>", "</head>", head))
        return;
    const std::string meta = std::string(kContentTypeMarker) + ioPage.mContentType.c_str() + "\">";
    if (head.FindNoCase(kContentTypeMarker) < 0)
    {
        head.Append("\r");
        head.Append(meta);
        head.Append("\r");
    }
    else
    {
        // The old element runs through the quote that closes its value and the
        // '>' after it; "content=\"x\" />" must not take the head's next
        // element along. A value never closed is left alone.
        const SInt64 at = head.FindNoCase(kContentTypeMarker);
        const SInt64 quote = head.Find("\"", at + SInt64(std::strlen(kContentTypeMarker)));
        const SInt64 close = quote < 0 ? -1 : head.Find(">", quote + 1);
        if (close >= 0)
            head.ReplaceRange(at, close, meta.c_str());
    }
    head.Prepend("<head>");
    head.Append("</head>");
    page.ReplaceFirstNoCase(CTextBuffer("<head></head>"), head);
    WritePageText(ioPage, page);
}

void CPageProcessor::ResolveBaseHref(CURL& ioPage)
{
    CTextBuffer page, base;
    if (!HeadContains(ioPage, "<base href=") || !ReadPageText(ioPage, page))
        return;
    if (!page.CutInside("<base href=\"", "\"", base))
        return;
    page.ReplaceFirstNoCase("<base ", "<bc ");

    // A base URL should be absolute; a relative one counts from the page.
    const std::string baseURL = ResolveRelativeURL(std::string_view(ioPage.mURLText.c_str()), base.View());
    CLinkList tokens;
    FindPlainTextURLs(page, tokens, nullptr);
    CollectDelimitedStrings(page, tokens);
    CLinkDictionary links;
    for (const std::string& token : tokens)
    {
        // An empty value names the page itself, and a link with a scheme stands as it is.
        if (token.empty() || token.size() > kMaxURLLength || !IsRelativeURL(token.c_str()))
            continue;
        std::string resolved = ResolveRelativeURL(baseURL, token);
        if (resolved.size() <= kMaxURLLength)
            links.Set(token, resolved);
    }
    ReplaceBaseRelinkedURLs(page, links);
    WritePageText(ioPage, page);
}

bool CPageProcessor::ReplaceBaseRelinkedURLs(CTextBuffer& ioText, const CLinkDictionary& inLinks)
{
    if (mSiteIterator->mMedia)
        return false;
    const SInt64 quantum = std::max<SInt32>(mSiteIterator->mConfiguration->yieldQuantum, 1);
    const SInt64 total = inLinks.Count();
    const SInt64 replaced = link_scan::ReplaceDelimitedKeys(
        ioText, inLinks, mSiteIterator->mRelinkDelimiters, true,
        [&](SInt64 inCount, SInt64 inDistinct)
        {
            if (inCount % quantum == 0)
                YieldToAnyThread();
            if (inCount % kCountEvery == 0)
                ShowCount("Replacing base relinked URLs (" + std::to_string(inDistinct) + " of " +
                          std::to_string(total) + ")");
            return !StopRequested();
        });
    return replaced > 0;
}

// ---------------------------------------------------------------- links

void CPageProcessor::CollectLinks(bool inOnePage)
{
    CLinkList tokens;
    if (inOnePage)
    {
        CTextBuffer copy(mPageText);
        RemoveAnchorHrefs(copy);
        FindPlainTextURLs(copy, tokens, mEmailAddresses);
    }
    else
    {
        FindPlainTextURLs(mPageText, tokens, mEmailAddresses);
    }
    const std::string count = std::to_string(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        if (i % kCountEvery == 0)
        {
            YieldToAnyThread();
            ShowCount("Collecting URLs (" + std::to_string(i) + " of " + count + ")");
        }
        if (StopRequested())
            break;
        HandleLinkText(tokens[i], inOnePage, false, nullptr);
    }
    CollectDelimitedLinks(inOnePage);
    // Last, the pictures of srcset lists ("a.png 1x, /b.png 2x"): no pair gives
    // their URLs one at a time.
    link_scan::ForEachSourceSet(mPageText.View(),
                                [&](std::string_view inValue)
                                {
                                    link_scan::ForEachListedURL(
                                        inValue,
                                        [&](std::size_t inBegin, std::size_t inEnd)
                                        {
                                            if (!StopRequested())
                                                HandleLinkText(inValue.substr(inBegin, inEnd - inBegin),
                                                               inOnePage, false, nullptr);
                                        });
                                });
    // Then the style sheets' url() references: one written between blanks
    // ("url( a.png )") is no plain-text token, and no pair ends at its blank.
    link_scan::ForEachStyleURL(mPageText.View(),
                               [&](std::string_view inValue)
                               {
                                   if (!StopRequested())
                                       HandleLinkText(inValue, inOnePage, false, nullptr);
                               });
    // And a META refresh's target, which stands inside a content value.
    link_scan::ForEachRefreshURL(mPageText.View(),
                                 [&](std::string_view inValue)
                                 {
                                     if (!StopRequested())
                                         HandleLinkText(inValue, inOnePage, false, nullptr);
                                 });
}

void CPageProcessor::CollectDelimitedLinks(bool inOnePage)
{
    // Only one-page mode changes the text it reads: the page's own is read in place.
    CTextBuffer copy;
    const bool withoutAnchors = inOnePage && !GetGrabAllHyperlinks();
    if (withoutAnchors)
    {
        copy = mPageText;
        RemoveAnchorHrefs(copy);
    }
    SInt64 count = 0;
    link_scan::CutDelimitedValues(
        withoutAnchors ? copy.View() : mPageText.View(), mDelimiters,
        [&](std::string_view inValue, const link_scan::CFollowingText& inFollowing, int)
        {
            // A stop ends the pair, and every later pair at its first value.
            if (StopRequested())
                return false;
            HandleLinkText(inValue, inOnePage, false, &inFollowing);
            if (count % kCountEvery == 0)
            {
                YieldToAnyThread();
                ShowCount("Extracting URLs (" + std::to_string(count) + ")");
            }
            ++count;
            return true;
        });
}

void CPageProcessor::HandleLink(CTextBuffer& ioLink, bool inOnePage, bool inUnique)
{
    const std::string link(ioLink.View());
    HandleLinkText(link, inOnePage, inUnique, nullptr);
    if (!link_scan::IsAnchorOrMailto(link))
        ioLink.URLEscape();
}

void CPageProcessor::TakeAddress(std::string_view inLink, const link_scan::CFollowingText* inFollowing)
{
    const std::string_view address = inLink.substr(7);
    if (address.size() > kMaxURLLength)
        return;
    CFixedString256 name;
    bool isAnchor;
    if (inFollowing)
    {
        isAnchor = inFollowing->AnchorText(name);
    }
    else
    {
        // Without its place, the link's first anchor in the page names it.
        const std::string marker = std::string(inLink) + "\">";
        const SInt64 at = mPageText.FindNoCase(marker.c_str());
        isAnchor = at >= 0;
        if (isAnchor)
        {
            link_scan::CAnchorText anchors;
            anchors.Find(mPageText.View().substr(std::size_t(at) + inLink.size()), name);
        }
    }
    // A mention outside an anchor keeps the name an anchor gave the address.
    if (isAnchor)
        mEmailAddresses->Set(address, name.c_str());
    else
        mEmailAddresses->AddIfAbsent(address);
}

void CPageProcessor::HandleLinkText(std::string_view inLink, bool inOnePage, bool inUnique,
                                    const link_scan::CFollowingText* inFollowing)
{
    const CConfiguration& configuration = *mSiteIterator->mConfiguration;
    if (link_scan::IsMailto(inLink))
    {
        if (configuration.misc.extractEmailAddresses)
            TakeAddress(inLink, inFollowing);
        return;
    }
    // An empty link names this page, and "#" a place in it.
    if (inLink.empty() || link_scan::IsAnchorOrMailto(inLink))
        return;
    // Most links need no escaping: their own bytes are used then.
    std::string escapedBytes;
    std::string_view escaped = inLink;
    if (!IsEscapeFreeText(inLink))
        escaped = escapedBytes = URLEscaped(inLink);
    // Past the cap only the links taken already go on (a page names most links
    // more than once); any other is left out, and counted.
    if (mFoundLinks.Count() >= kMaxLinksPerPage && mResolved.find(escaped) == mResolved.end())
    {
        ++mLinksLeftOut;
        return;
    }
    mLinkTexts.AddIfAbsent(escaped);

    if (inOnePage != mResolvedOnePage)
    {
        mResolved.clear();
        mResolvedOnePage = inOnePage;
    }
    auto known = mResolved.find(escaped);
    if (known == mResolved.end())
    {
        std::string url;
        if (mLinkResolver.PageURL() != std::string_view(mURLText.c_str()))
            mLinkResolver.Reset(mURLText.c_str());
        const std::string resolved = mLinkResolver.Resolve(escaped);
        if (resolved.size() > kMaxURLLength)
        {
            if (mRefusedLinks++ == 0)
                mFirstRefused = resolved;
        }
        else
        {
            // The URL record's text: the resolved link up to its fragment. Only
            // one-page mode needs the record's parts (its file name).
            const std::string_view text = std::string_view(resolved).substr(0, resolved.find('#'));
            const bool dynamic =
                std::any_of(text.begin(), text.end(), [](char c) { return c == '?' || c == '$'; });
            const bool keep =
                !(configuration.ignoreDynamicURLs && dynamic) &&
                !(inOnePage && (!mLinkURL.SetText(resolved.c_str()) || mLinkURL.mFileName.IsEmpty()));
            if (keep)
                url.assign(text);
        }
        known = mResolved.emplace(std::string(escaped), std::move(url)).first;
    }
    if (known->second.empty())
        return;
    CCrawlRecord record;
    record.mLinkText = escaped;
    record.mURL = known->second;
    record.mParentURL.assign(mURLText.c_str(), mURLText.Length());
    if (inUnique)
        mFoundLinks.AppendIfAbsent(std::move(record));
    else
        mFoundLinks.Append(std::move(record));
}

void CPageProcessor::TakeTitle(CFixedString256& outTitle) const
{
    CTextBuffer title;
    mPageText.GetBetween("<TITLE>", "</TITLE>", title);
    if (title.IsEmpty())
        outTitle.Assign(mFileName.c_str());
    else
        outTitle.AssignBytes(title.Text(), std::size_t(title.Length()));
}
