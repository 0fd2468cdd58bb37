/*
 * Turns pasted or dropped text, HTML and a history property list into URLs, and decides through
 * CImportFilters which URLs get through. Setting a filter text also splits it into the tokens that
 * Passes tests: the suffix comes first because it needs no request, and the caller's content-type
 * callback is used only after it. The functions share no state; they copy what they find into
 * strings of their own, so a result may outlive the text it came from. PlainTextURLs takes its
 * filter as a callback and so does not depend on the filter class.
 */
#include "BatchImports.h"

#include "AsciiText.h"
#include "CLinkDictionary.h"
#include "CTextBuffer.h"
#include "CoreFoundation.h"
#include "LinkExtraction.h"
#include "PropertyList.h"

#include <cstdlib>
#include <unordered_set>

namespace batch_imports
{
namespace
{
// Gives an empty string for null and for a value that is no CFString, so a dictionary lookup can
// be passed in unchecked. The null test has to come first, because CFGetTypeID reads the object.
std::string StringOf(const void* inValue)
{
    if (!inValue || CFGetTypeID(inValue) != CFStringGetTypeID())
        return {};
    return static_cast<const CFString*>(inValue)->UTF8();
}

// The URL's suffix as the filters read it: the text after the last "." of its
// file name (query and fragment left out); empty when there is none.
std::string SuffixOf(const std::string& inURL)
{
    std::string_view url = inURL;
    const std::size_t end = url.find_first_of("?#");
    if (end != std::string_view::npos)
        url = url.substr(0, end);
    const std::size_t scheme = url.find("://");
    const std::size_t pathStart = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (pathStart == std::string_view::npos)
        return {};
    const std::string_view name = url.substr(url.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}
} // namespace

std::vector<std::string> SplitTokens(std::string_view inText)
{
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t space = inText.find(' ', at);
        const std::size_t end = space == std::string_view::npos ? inText.size() : space;
        // Leading, doubled and trailing spaces give empty pieces, which are dropped here. A filter
        // text of spaces alone therefore has no tokens and counts as empty in IsEmpty.
        if (end > at)
            tokens.emplace_back(inText.substr(at, end - at));
        at = end + 1;
    }
    return tokens;
}

void CImportFilters::SetMIMEText(std::string_view inText)
{
    // The text is kept as typed for the getter, the tokens are what Passes reads; both have to
    // change together.
    mMIMEText = std::string(inText);
    mMIMETokens = SplitTokens(inText);
}

void CImportFilters::SetExtensionText(std::string_view inText)
{
    mExtensionText = std::string(inText);
    mExtensionTokens = SplitTokens(inText);
}

bool CImportFilters::Passes(const std::string& inURL, const ContentTypeSource& inContentType) const
{
    if (IsEmpty())
        return true;
    if (!mExtensionTokens.empty())
    {
        const std::string suffix = SuffixOf(inURL);
        // Tokens are written without a dot, so the suffix loses its own before the comparison:
        // ".JPG" matches the token "jpg", while a token typed as ".jpg" matches nothing.
        if (!suffix.empty() && suffix[0] == '.')
            for (const std::string& token : mExtensionTokens)
                if (EqualsNoCase(std::string_view(suffix).substr(1), token))
                    return true;
    }
    // With extension tokens alone, a URL that missed them ends here and fails, and no request is
    // made. The same holds when the caller gave no content-type callback.
    if (mMIMETokens.empty() || !inContentType)
        return false;
    const std::string contentType = inContentType(inURL);
    // An empty type means the request failed; a URL whose type is unknown is rejected.
    if (contentType.empty())
        return false;
    // Looks for the token inside the type rather than for equality, so "image" accepts "image/png"
    // and "html" accepts "text/html; charset=utf-8".
    for (const std::string& token : mMIMETokens)
        if (ContainsNoCase(contentType, token))
            return true;
    return false;
}

bool LooksLikeHTML(std::string_view inText)
{
    return ContainsNoCase(inText, "<HTML") || ContainsNoCase(inText, "<!DOCTYPE HTML");
}

std::string FindBaseHref(std::string_view inText)
{
    const std::size_t head = FindNoCaseIn(inText, "<head>");
    if (head == std::string_view::npos)
        return {};
    const std::size_t headEnd = FindNoCaseIn(inText, "</head>", head);
    // A head that is never closed is searched to the end of the text. Offsets found from here on
    // count from the start of this slice, not of inText.
    const std::string_view header =
        inText.substr(head, headEnd == std::string_view::npos ? std::string_view::npos : headEnd - head);
    const std::size_t base = FindNoCaseIn(header, "<base href=");
    if (base == std::string_view::npos)
        return {};
    const std::size_t open = header.find('"', base);
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = header.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(Trim(header.substr(open + 1, close - open - 1)));
}

std::vector<std::string> CollectLinks(std::string_view inText, const std::string& inBase)
{
    const CTextBuffer text(inText.data(), inText.data() + inText.size());
    CLinkDictionary links;
    ExtractAllLinks(text, inBase.c_str(), links);
    std::vector<std::string> urls;
    urls.reserve(std::size_t(links.Count()));
    std::unordered_set<std::string> seen;
    links.ForEach(
        [&](const CLinkDictionary::Entry& inEntry)
        {
            // Different entries of the dictionary can hold the same value; the set lets only the
            // first of them through, and urls keeps the order in which ForEach visits them.
            if (!inEntry.mValue.empty() && seen.insert(inEntry.mValue).second)
                urls.push_back(inEntry.mValue);
        });
    return urls;
}

std::vector<SCandidate> PlainTextURLs(std::string_view inText,
                                      const std::function<bool(const std::string&)>& inPasses)
{
    std::string text;
    text.reserve(inText.size() + 1);
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        // Leaves CR as the only line end for the scan below. For "a", CR, LF, "b" the CR is
        // skipped here and the LF is turned into a CR, so the pair counts as one line end.
        if (inText[i] == '\r' && i + 1 < inText.size() && inText[i + 1] == '\n')
            continue; // CR LF: the LF becomes the CR
        text += inText[i] == '\n' ? '\r' : inText[i];
    }
    text += '\r';
    std::vector<SCandidate> found;
    // Each span is cut out of the text, so the words pass below sees the rest only.
    std::string rest;
    rest.reserve(text.size());
    for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    {
        rest.clear();
        std::size_t at = 0;
        for (;;)
        {
            const std::size_t start = FindNoCaseIn(text, scheme, at);
            if (start == std::string::npos)
                break;
            const std::size_t end = text.find('\r', start);
            rest.append(text, at, start - at);
            const std::string url =
                std::string(scheme) + text.substr(start + scheme.size(), end - start - scheme.size());
            // A scheme with nothing behind it on its line is no candidate. Without a filter
            // callback the span passes; a failed one is still returned, marked as such, so that it
            // can be logged.
            if (url.size() > scheme.size())
                found.push_back({url, !inPasses || inPasses(url), true});
            at = end + 1;
        }
        rest.append(text, at);
        text.swap(rest);
    }
    const CTextBuffer remaining(text.data(), text.data() + text.size());
    CLinkList words;
    FindPlainTextURLs(remaining, words, nullptr);
    std::unordered_set<std::string> seen;
    // The set holds only words, so duplicates are dropped among the words but not among the line
    // URLs above. Words are marked as passed and not logged.
    for (const std::string& word : words)
        if (seen.insert(word).second)
            found.push_back({word, true, false});
    return found;
}

std::vector<std::string> TextLines(std::string_view inText)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t end = inText.find_first_of("\r\n", at);
        const std::size_t stop = end == std::string_view::npos ? inText.size() : end;
        // Two line ends in a row give an empty piece, which is left out; blanks are not trimmed,
        // so a line of spaces is kept.
        if (stop > at)
            lines.emplace_back(inText.substr(at, stop - at));
        at = stop + 1;
        // Steps over the LF of a CR LF pair. Left in place it would only give an empty piece,
        // which the test above drops as well.
        if (end != std::string_view::npos && inText[end] == '\r' && at < inText.size() && inText[at] == '\n')
            ++at;
    }
    return lines;
}

std::string LinkLogHeader(std::size_t inCount)
{
    return "Import filtering " + std::to_string(inCount) + " URLs...";
}

std::string LinkLogLine(std::size_t inPlace, std::size_t inCount, const std::string& inURL, bool inPassed)
{
    return "(" + std::to_string(inPlace) + "/" + std::to_string(inCount) + ") " + inURL +
           (inPassed ? " (Passed)" : " (Failed)");
}

std::vector<SHistoryItem> ParseHistory(std::string_view inBytes)
{
    std::vector<SHistoryItem> items;
    CFPropertyListRef list = CreatePropertyListFromBytes(inBytes.data(), inBytes.size(), 0);
    // Returns before the release at the end, as CFRelease must not be given null.
    if (!list)
        return items;
    if (CFGetTypeID(list) == CFDictionaryGetTypeID())
    {
        const void* dates =
            CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("WebHistoryDates"));
        if (dates && CFGetTypeID(dates) == CFArrayGetTypeID())
        {
            const auto* array = static_cast<CFArrayRef>(dates);
            for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
            {
                const void* value = CFArrayGetValueAtIndex(array, i);
                // An entry of another type is skipped and the rest of the array still read, so one
                // bad entry does not lose the history.
                if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
                    continue;
                const auto* entry = static_cast<CFDictionaryRef>(value);
                SHistoryItem item;
                item.mURL = StringOf(CFDictionaryGetValue(entry, CFSTR("")));
                if (item.mURL.empty())
                    continue;
                const std::string visited = StringOf(CFDictionaryGetValue(entry, CFSTR("lastVisitedDate")));
                // The test for an empty text is needed because strtod reads "" as 0 and stops at
                // its end, which would pass the check below as a real date.
                if (!visited.empty())
                {
                    char* end = nullptr;
                    const double seconds = std::strtod(visited.c_str(), &end);
                    // Takes the number only when strtod used the whole text: "12.5" is kept,
                    // "12.5x" leaves mVisited unset.
                    if (end && *end == '\0')
                        item.mVisited = seconds;
                }
                const void* title = CFDictionaryGetValue(entry, CFSTR("title"));
                // StringOf checks the type too, but gives "" for a missing title; testing here
                // keeps "no title" (unset) apart from an empty one.
                if (title && CFGetTypeID(title) == CFStringGetTypeID())
                    item.mTitle = StringOf(title);
                items.push_back(std::move(item));
            }
        }
    }
    // The list is owned here, while the values read from it are borrowed and end with it. The
    // items hold copies. A return added inside the loop would leak the list.
    CFRelease(list);
    return items;
}

std::string HistoryPath(const std::string& inHome)
{
    return inHome + "/Library/Safari/History.plist";
}
} // namespace batch_imports
