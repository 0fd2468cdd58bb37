/*
 * Pulls links out of page text and writes them back in resolved form. Two finders, a scan for bare
 * tokens and a cut of delimited values, feed one dictionary from link text to resolved URL, and
 * RelinkText then puts the URLs in place of the links. The dictionary must therefore be filled
 * before the text is rewritten, and the first entry made for a link is the one that stays. The
 * delimiter lists are built on first use and only read after that.
 */
#include "LinkExtraction.h"

#include "CAppGlobals.h"
#include "CDelimiterList.h"
#include "CLinkDictionary.h"
#include "CTextBuffer.h"
#include "ExtensionIndex.h"
#include "LinkScanning.h"
#include "TextConversions.h"
#include "ThreadManager.h"
#include "URLCharacters.h"
#include "URLResolve.h"
#include "URLSyntax.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr SInt64 kYieldEvery = 50;

// The built-in pairs, made once: every extraction uses the same list.
const CDelimiterList& BuiltInPairs()
{
    static const CDelimiterList pairs = []
    {
        CDelimiterList list;
        list.MakeDefault();
        return list;
    }();
    return pairs;
}
} // namespace

// ---------------------------------------------------------------- tests

bool IsURLText(std::string_view inText)
{
    return std::all_of(inText.begin(), inText.end(), IsURLChar);
}

bool IsEscapeFreeText(std::string_view inText)
{
    return std::none_of(inText.begin(), inText.end(), MustEscapeURLChar);
}

bool IsKnownExtension(std::string_view inText)
{
    if (!gAppGlobals)
        return false;
    // mLongest limits the writes into the key buffer as well, so it must not exceed kCapacity.
    // With mLongest at 5, "html" makes the 5 characters of ".html" and is looked up, while "xhtml"
    // would make 6 and is turned down.
    const CExtensionIndex& extensions = ExtensionIndexOf(gAppGlobals->mExtensionMap);
    // The map's keys begin with their dot.
    if (inText.size() + 1 > extensions.mLongest)
        return false;
    char key[CFixedString256::kCapacity];
    key[0] = '.';
    for (std::size_t i = 0; i < inText.size(); ++i)
        key[i + 1] = AsciiToLower(inText[i]);
    return extensions.Find(std::string_view(key, inText.size() + 1)) != nullptr;
}

bool IsKnownExtension(CTextBuffer& ioText)
{
    // The text stays lower-cased even when the answer is false.
    ioText.ToLower();
    return IsKnownExtension(ioText.View());
}

bool IsPlausibleSuffix(std::string_view inText)
{
    if (inText.empty())
        return true;
    // A short suffix of letters and digits passes without a look at the extension map.
    bool shortWord = inText.size() <= 4, letter = false;
    // Starts at 1, so the first character is neither tested nor counted as the letter: "1a"
    // passes, while "a1" and a lone "x" have no letter after the first and must be in the
    // extension map.
    for (std::size_t i = 1; i < inText.size() && shortWord; ++i)
    {
        const char c = inText[i];
        shortWord = IsAlphaChar(c) || IsDigitChar(c);
        letter = letter || IsAlphaChar(c);
    }
    return (shortWord && letter) || IsKnownExtension(inText);
}

void ReverseBytes(char* ioBytes, SInt64 inCount)
{
    if (ioBytes && inCount >= 2)
        std::reverse(ioBytes, ioBytes + inCount);
}

// ---------------------------------------------------------------- finding

void FindPlainTextURLs(const CTextBuffer& inText, CLinkList& ioTokens, CLinkDictionary* ioEmails)
{
    link_scan::CAnchorText anchors;
    CFixedString256 name;
    link_scan::ScanPlainText(inText.View(),
                             [&](std::string_view inToken, std::string_view inFollowing)
                             {
                                 // Mail tokens are dealt with first and return, so without a
                                 // dictionary they are dropped, and the test further down has only
                                 // "#" tokens left to reject.
                                 if (link_scan::IsMailto(inToken))
                                 {
                                     if (ioEmails)
                                     {
                                         const std::string_view address = inToken.substr(7);
                                         // A mention outside an anchor keeps the name of an earlier anchor.
                                         if (anchors.Find(inFollowing, name))
                                             ioEmails->Set(address, name.c_str());
                                         else
                                             ioEmails->AddIfAbsent(address);
                                     }
                                     return;
                                 }
                                 if (!link_scan::IsAnchorOrMailto(inToken))
                                     ioTokens.emplace_back(inToken);
                             });
}

namespace
{
// The delimited values of the built-in pairs, each handed to inVisit(value).
template <typename F> void ForEachDelimitedValue(const CTextBuffer& inText, F&& inVisit)
{
    link_scan::CutDelimitedValues(inText.View(), BuiltInPairs(),
                                  [&](std::string_view inValue, const link_scan::CFollowingText&, int)
                                  {
                                      inVisit(inValue);
                                      return true;
                                  });
}

// Enters link -> its simple resolution; false when the link is left out. A link
// entered before keeps its entry: it resolves to the same URL again.
bool EnterResolved(CLinkDictionary& ioLinks, std::string_view inLink, const char* inPageURL)
{
    if (inLink.empty() || inLink.size() > kMaxURLLength)
        return false;
    // Looked up before resolving, which spares the work for repeats but holds only while one
    // dictionary serves one page: an entry made for another page would be kept as it is. Returning
    // true makes repeats count towards the caller's next yield.
    if (ioLinks.Find(inLink))
        return true;
    const std::string resolved = ResolveSimpleURL(std::string_view(inPageURL ? inPageURL : ""), inLink);
    if (resolved.size() > kMaxURLLength)
        return false;
    ioLinks.Set(inLink, resolved);
    return true;
}
} // namespace

void ExtractDelimitedLinks(const CTextBuffer& inText, const char* inPageURL, CLinkDictionary& ioLinks)
{
    SInt64 count = 0;
    ForEachDelimitedValue(inText,
                          [&](std::string_view inValue)
                          {
                              // An empty value names the page itself: nothing to fetch or relink.
                              if (inValue.empty() || link_scan::IsAnchorOrMailto(inValue))
                                  return;
                              // The count moves only for links that are in the dictionary, so a
                              // value left out for its length does not bring the next yield
                              // closer.
                              if (EnterResolved(ioLinks, inValue, inPageURL) && ++count % kYieldEvery == 0)
                                  YieldToAnyThread();
                          });
}

void ExtractAllLinks(const CTextBuffer& inText, const char* inPageURL, CLinkDictionary& ioLinks)
{
    CLinkList tokens;
    FindPlainTextURLs(inText, tokens, nullptr);
    SInt64 count = 0;
    for (const std::string& token : tokens)
    {
        EnterResolved(ioLinks, token, inPageURL);
        if (++count % kYieldEvery == 0)
            YieldToAnyThread();
    }
    // Runs second on the same dictionary, so a link that both ways find keeps its place among the
    // tokens.
    ExtractDelimitedLinks(inText, inPageURL, ioLinks);
}

void CollectDelimitedStrings(const CTextBuffer& inText, CLinkList& ioValues)
{
    ForEachDelimitedValue(inText, [&](std::string_view inValue) { ioValues.emplace_back(inValue); });
}

// ---------------------------------------------------------------- resolving and rewriting

std::string ResolveSimpleURL(std::string_view inPageURL, std::string_view inLink)
{
    std::string resolved = ResolveRelativeURL(inPageURL, inLink);
    // A link that names its own scheme keeps it; only a scheme taken from the page is changed
    // below.
    if (SplitURL(inLink).mHasScheme)
        return resolved;
    if (resolved.starts_with("//"))
        return "http:" + resolved;
    // The page's own known scheme (written in lower case) gives way to http.
    const std::size_t colon = resolved.find("://");
    // For a page under "https" colon is 5, so those five characters become "http" and the rest
    // stays. A "://" further on, as in a query, is left alone because the text before it is no
    // known scheme.
    if (colon != std::string::npos && IsKnownScheme(std::string_view(resolved).substr(0, colon)))
        resolved.replace(0, colon, "http");
    return resolved;
}

bool ResolveSimpleURL(const char* inPageURL, const char* inLink, CURLString& outURL)
{
    const std::string resolved = ResolveSimpleURL(std::string_view(inPageURL ? inPageURL : ""),
                                                  std::string_view(inLink ? inLink : ""));
    // Emptied after resolving, so inPageURL or inLink may point into outURL's own text, and before
    // the length test, so a result that is too long leaves it empty.
    outURL.Assign("");
    if (resolved.size() > kMaxURLLength)
        return false;
    outURL.AssignBytes(resolved.data(), resolved.size());
    return true;
}

void RelinkText(CTextBuffer& ioText, const CLinkDictionary& inLinks)
{
    static const CDelimiterList pairs = []
    {
        CDelimiterList list;
        list.Append(CDelimiterPair("\"", "\"", true));
        list.Append(CDelimiterPair("'", "'", true));
        list.Append(CDelimiterPair("(", ")", true));
        return list;
    }();
    link_scan::ReplaceDelimitedKeys(ioText, inLinks, pairs, false,
                                    [](SInt64 inCount, SInt64)
                                    {
                                        if (inCount % kYieldEvery == 0)
                                            YieldToAnyThread();
                                        return true;
                                    });
}

void RelinkAllLinks(CTextBuffer& ioText, const char* inPageURL)
{
    // The dictionary is complete before the text changes, so the URLs RelinkText writes are not
    // themselves extracted and resolved again.
    CLinkDictionary links;
    ExtractAllLinks(ioText, inPageURL, links);
    RelinkText(ioText, links);
}

void RemoveAnchorHrefs(CTextBuffer& ioText)
{
    // Each quote style needs its own pass, as the closing mark must match the opener. The href has
    // to follow the tag name after one space; anchors with another attribute in between are left
    // as they are.
    ioText.DeleteAllSpans("<a href=\"", "\"");
    ioText.DeleteAllSpans("<a href='", "'");
}
