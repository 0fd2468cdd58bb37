#pragma once
// Finding links in page text, shared by the page processor, the crawl's
// rewriting steps and the batch window. Two ways side by side: a scan of plain
// text around every "." for URL-like tokens, and the cutting of every value that
// stands between the two texts of a delimiter pair (such as HREF=" and ").
// Links found here are resolved with ResolveSimpleURL, which always assumes
// http; the crawl resolves with ResolveRelativeURL (URLResolve.h).
//
// The functions read the text whole (NUL bytes are ordinary bytes), work on
// copies unless said otherwise, and cost time in proportion to the text's length
// (see LinkScanning.h). They call YieldToAnyThread every 50 dots or links, which
// returns at once when no other thread is ready. Links never are cut: a value
// longer than a URL may be (kMaxURLLength), or whose resolved URL would be, is
// left out.

#include "CFixedString.h"
#include "MacTypes.h"
#include "URLCharacters.h"

#include <string>
#include <string_view>
#include <vector>

class CLinkDictionary;
class CTextBuffer;

// Link texts in the order they were found, repeats included.
using CLinkList = std::vector<std::string>;

// ---- finding
// Appends the URL-like tokens of the text to the list, in text order, repeats
// included; tokens beginning with "#" or "mailto:" (ignoring case) are never
// listed. With a dictionary, every "mailto:" token enters its address (the token
// after "mailto:"); when the token is an anchor's link (followed by '"' and
// '>'), the anchor's text up to "</a>" becomes the address's name, so an
// address ends with the text of its last anchor.
void FindPlainTextURLs(const CTextBuffer& inText, CLinkList& ioTokens, CLinkDictionary* ioEmails);
// Cuts every value of the 15 built-in delimiter pairs (pairs in list order, the
// option values off) and enters value -> ResolveSimpleURL(page, value); values
// that are empty or begin with "#" or "mailto:" are skipped. A value is taken
// by the first pair in list order that encloses it.
void ExtractDelimitedLinks(const CTextBuffer& inText, const char* inPageURL, CLinkDictionary& ioLinks);
// The plain-text tokens first (each entered as token -> ResolveSimpleURL), then
// ExtractDelimitedLinks; one entry per distinct link, in first-found order.
void ExtractAllLinks(const CTextBuffer& inText, const char* inPageURL, CLinkDictionary& ioLinks);
// The raw values between the built-in pairs, in the order ExtractDelimitedLinks
// meets them, unresolved and all of them ("#" and "mailto:" values included).
void CollectDelimitedStrings(const CTextBuffer& inText, CLinkList& ioValues);

// ---- resolving and rewriting
// ResolveRelativeURL with the scheme always http, whatever the page's: a link
// without a scheme of its own gets "http:". False, with the output empty, when
// the result is longer than kMaxURLLength.
bool ResolveSimpleURL(const char* inPageURL, const char* inLink, CURLString& outURL);
std::string ResolveSimpleURL(std::string_view inPageURL, std::string_view inLink);
// Every occurrence of a key between '"' and '"', '\'' and '\'', or '(' and ')'
// (compared ignoring case) becomes the key's value between the same pair. All
// keys are replaced together in one pass per pair, so a replaced value is never
// replaced again. Empty keys are never looked for.
void RelinkText(CTextBuffer& ioText, const CLinkDictionary& inLinks);
// ExtractAllLinks into a dictionary of its own, then RelinkText with it: every
// relative link of the text becomes absolute.
void RelinkAllLinks(CTextBuffer& ioText, const char* inPageURL);
// Deletes every span from `<a href="` through the next '"' and from `<a href='`
// through the next '\'' (ignoring case); an anchor's ">", text and closing tag
// stay. An opener without its closing quote stays, with all that follows it.
void RemoveAnchorHrefs(CTextBuffer& ioText);

// ---- character and token tests
// A byte of URL text: an ASCII letter or digit or one of $ + - . _ ! ' ( ) * ,
// & / : ; = ? @ " # % < >.
constexpr bool IsURLChar(char c)
{
    return IsAlphaChar(c) || IsDigitChar(c) || IsSafeURLChar(c) || IsExtraURLChar(c) ||
           IsReservedURLChar(c) || IsUnsafeURLChar(c);
}
// Every byte is URL text (true for the empty text).
bool IsURLText(std::string_view inText);
// No byte needs URL escaping (MustEscapeURLChar).
bool IsEscapeFreeText(std::string_view inText);
// "." + the text, in lower case, is a key of the settings object's extension
// map; the first form lower-cases the text in place. False without a settings object.
bool IsKnownExtension(CTextBuffer& ioText);
bool IsKnownExtension(std::string_view inText);
// The part after a dot that may end a URL: empty; a known extension; or at most
// 4 chars whose chars from the second on are ASCII letters and digits, one of
// them at least a letter ("com", "uk", "html"; not "123", not a lone "x").
bool IsPlausibleSuffix(std::string_view inText);
// Reverses inCount bytes in place; fewer than two are left alone.
void ReverseBytes(char* ioBytes, SInt64 inCount);
