#pragma once
// What the batch window's imports take out of texts, pages and files, apart from
// the window: the MIME and extension filters, the base of an HTML file, its
// links, the URLs of a plain text, the order of expanded patterns, dropped text
// and the browser-history property list. The window adds what these return.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch_imports
{
// The filters of the import: tokens split at spaces (empty ones dropped).
class CImportFilters
{
public:
    // A URL's Content-Type from a HEAD request; empty when the request failed.
    using ContentTypeSource = std::function<std::string(const std::string& inURL)>;

    void SetMIMEText(std::string_view inText);
    void SetExtensionText(std::string_view inText);
    const std::string& GetMIMEText() const { return mMIMEText; }
    const std::string& GetExtensionText() const { return mExtensionText; }
    bool IsEmpty() const { return mMIMETokens.empty() && mExtensionTokens.empty(); }

    // Both lists empty: every URL passes. An extension token (without its dot,
    // compared ignoring case) that equals the URL's suffix passes it; else the MIME
    // tokens, when there are any, decide: one of them must occur in the URL's
    // Content-Type (ignoring case). The HEAD request is made only then.
    bool Passes(const std::string& inURL, const ContentTypeSource& inContentType) const;

private:
    std::string mMIMEText;
    std::string mExtensionText;
    std::vector<std::string> mMIMETokens;
    std::vector<std::string> mExtensionTokens;
};

std::vector<std::string> SplitTokens(std::string_view inText);

// The text contains "<HTML" or "<!DOCTYPE HTML" (ignoring case).
bool LooksLikeHTML(std::string_view inText);

// The base URL of an HTML text: the first <base href="..."> between <head> and
// </head>; empty when there is none.
std::string FindBaseHref(std::string_view inText);

// The links of the text resolved against inBase, one per distinct link text, in
// the order first found.
std::vector<std::string> CollectLinks(std::string_view inText, const std::string& inBase);

// A URL taken out of a plain text, with whether it passed the filters; logged
// candidates are the line URLs (from "http://" or "https://" to the line's end).
struct SCandidate
{
    std::string mURL;
    bool mPassed = true;
    bool mLogged = true;
};
// The plain-text import: every span from "http://" (then "https://") to the end
// of its line, each tested by inPasses; then the URL-like words of the text left,
// each once, unfiltered.
std::vector<SCandidate> PlainTextURLs(std::string_view inText,
                                      const std::function<bool(const std::string&)>& inPasses);

// Dropped text: every non-empty line, unchanged (CR LF, LF and CR end lines).
std::vector<std::string> TextLines(std::string_view inText);

// The import's log lines of link imports (line i from 1 of n).
std::string LinkLogHeader(std::size_t inCount);
std::string LinkLogLine(std::size_t inPlace, std::size_t inCount, const std::string& inURL, bool inPassed);

// One entry of a browser's history property list.
struct SHistoryItem
{
    std::string mURL;
    std::optional<double> mVisited; // seconds since 1 January 2001
    std::optional<std::string> mTitle;
};
// The items of the list under "WebHistoryDates" that hold a URL under the empty
// key, in file order; nothing when the bytes are not such a list.
std::vector<SHistoryItem> ParseHistory(std::string_view inBytes);
// Where that browser keeps its history under a home folder.
std::string HistoryPath(const std::string& inHome);
} // namespace batch_imports
