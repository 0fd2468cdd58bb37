#pragma once
// The scanners behind link extraction (LinkExtraction.h) and the page processor
// (CPageProcessor.h). Each walks a page once from front to back, so a page costs
// time in proportion to its length however many links, dots or markers it holds.

#include "CFixedString.h"
#include "MacTypes.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class CDelimiterList;
class CLinkDictionary;
class CTextBuffer;

namespace link_scan
{
// A borrowed callable: cheap to pass, valid for the call it is passed to.
template <typename Signature> class FunctionRef;
template <typename R, typename... Args> class FunctionRef<R(Args...)>
{
public:
    // The constraint keeps copies and moves of a FunctionRef off this constructor.
    // NOLINTBEGIN(bugprone-forwarding-reference-overload): constrained as said
    template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>) FunctionRef(F&& inFunction)
        : mObject(const_cast<void*>(static_cast<const void*>(&inFunction))),
          mCall(
              [](void* inObject, Args... inArgs) -> R {
                  return (*static_cast<std::remove_reference_t<F>*>(inObject))(std::forward<Args>(inArgs)...);
              })
    {
    }
    // NOLINTEND(bugprone-forwarding-reference-overload)
    R operator()(Args... inArgs) const { return mCall(mObject, std::forward<Args>(inArgs)...); }

private:
    void* mObject;
    R (*mCall)(void*, Args...);
};

// Turns control bytes (below 0x20, and 0x7F: line breaks and tabs among them)
// into blanks and runs of blanks into one, in place; the length kept. Bytes
// above 127 stay as they are.
std::size_t CollapseBlanks(char* ioBytes, std::size_t inLength);

// Every URL-like token of a plain text, in text order: for each '.', the chars
// around it up to a stop char (CR, LF, '"', '\'', '(', ')', '<', '>') on either
// side, when both sides are URL text and the part after the dot is a plausible
// suffix. The part before never takes the text's first char, and the part after
// must end at a stop char. "#" and "mailto:" tokens are reported too. A token
// longer than a URL may be is skipped. inVisit gets the token and the text that
// follows it (from its stop char on). YieldToAnyThread is called every 50 dots.
void ScanPlainText(std::string_view inText, FunctionRef<void(std::string_view, std::string_view)> inVisit);

// The anchor text that follows a link: when the text after the link begins with
// '"' and '>', the text from there up to the next "</a>" (ignoring case), cut at
// 255 chars, or empty when no "</a>" follows. Searches resume where the last one
// ended, so a page of many links is read once; the views passed must be tails of
// one text, asked for from front to back.
class CAnchorText
{
public:
    // False when the link is not followed by '"' and '>' (it is no anchor's link).
    bool Find(std::string_view inFollowing, CFixedString256& outName);

private:
    const char* mSearchedFrom = nullptr;
    const char* mClose = nullptr; // the next "</a>" at or after mSearchedFrom, or null
    const char* mTextEnd = nullptr;
};

// Whether the link begins with "#" or "mailto:" (ignoring case): a place in the
// page or an address, never a file to fetch.
bool IsAnchorOrMailto(std::string_view inLink);
bool IsMailto(std::string_view inLink);

// The URLs a list of image candidates names ("a.png 1x, /b.png 2x", a srcset's
// value): each URL's position in inValue, front to back. A URL ends at a blank; a
// comma that ends it belongs to the list.
void ForEachListedURL(std::string_view inValue, FunctionRef<void(std::size_t, std::size_t)> inVisit);
// The values of the page's srcset attributes (quoted or not), front to back.
void ForEachSourceSet(std::string_view inText, FunctionRef<void(std::string_view)> inVisit);

// The URLs of the text's CSS url() references ("url(a.png)", "url( 'a.png' )"),
// without the blanks and quotes around them, front to back.
void ForEachStyleURL(std::string_view inText, FunctionRef<void(std::string_view)> inVisit);

// The targets of the text's META refresh elements ("<meta http-equiv=refresh
// content="0; url=dir/">"), without blanks and quotes, front to back.
void ForEachRefreshURL(std::string_view inText, FunctionRef<void(std::string_view)> inVisit);
// The pairs around a refresh's target inside its content value: "url=" and the
// value's closing quote or apostrophe.
const CDelimiterList& RefreshDelimiters();

class CLiveText;

// What follows a delimited value (from its pair's end text on) in the text that
// pair cut from, read only when asked for. Valid during the visit it is passed to.
class CFollowingText
{
public:
    CFollowingText(const CLiveText& inText, SInt64 inAt) : mText(&inText), mAt(inAt) {}
    // The whole rest of the text: as long as the page, so for checks rather than
    // for every value.
    std::string Text() const;
    // CAnchorText::Find over that text: false when it does not begin with '"' and
    // '>'; else the text up to the next "</a>" (ignoring case), cut at 255 chars,
    // or empty when none follows. The search for "</a>" resumes where the one for
    // the value before ended, so a pair's values read the text once.
    bool AnchorText(CFixedString256& outName) const;

private:
    const CLiveText* mText;
    SInt64 mAt;
};

// The values of each used pair of the list (start and end cut to 31 chars), as
// cutting them out of one copy of the text pair after pair would give them: for
// each pair, repeatedly the first start from the beginning of what is left and
// the next end after it, the whole span cut, so a value is taken by the first
// pair in list order that encloses it, and a start that a cut joins together is
// found too. Each value goes to inVisit(value, following, pair index), pair by
// pair in list order, in text order within a pair; a visit that returns false
// ends that pair's cutting (its span is cut). The text is read once for the
// starts of every pair; each pair then costs its own starts, values and ends.
void CutDelimitedValues(std::string_view inText, const CDelimiterList& inPairs,
                        FunctionRef<bool(std::string_view, const CFollowingText&, int)> inVisit);
// The same values by the plain form of the rule: a compacting cut of the text for
// each pair in turn (the text is read once per pair). The tests and benchmarks
// hold the one scan against it.
void CutDelimitedValuesPairByPair(CTextBuffer& ioText, const CDelimiterList& inPairs,
                                  FunctionRef<bool(std::string_view, std::string_view, int)> inVisit);

// Replaces, for each pair of the list in turn, every start + key + end of the text
// (the whole of it compared ignoring ASCII case; blanks around the key, as CSS
// allows in "url( a.png )", stay where they are) by start + value + end, for the
// keys of the dictionary, in one pass per pair. Of keys that differ only in case
// the first entered wins. Empty keys, and keys that hold their pair's end text
// (they cannot stand between that pair in well-formed text), are never looked
// for; with inSkipUnchanged, neither are entries whose value equals their key.
// inReplaced(replacements so far, distinct keys replaced so far) is called after
// each replacement and returns false to stop. Returns the number of replacements.
SInt64 ReplaceDelimitedKeys(CTextBuffer& ioText, const CLinkDictionary& inLinks,
                            const CDelimiterList& inPairs, bool inSkipUnchanged,
                            FunctionRef<bool(SInt64, SInt64)> inReplaced);
} // namespace link_scan
