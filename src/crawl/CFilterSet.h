#pragma once
// CFilterSet: decides whether one URL record passes. A configuration holds three
// (grab, crawl and save). The user's lists of name, path, suffix and MIME-type
// conditions, size and date bounds, a content query, file types and an optional
// script are turned into three lists of test functions, so that an evaluation
// runs only the tests whose lists the user filled in.
//
// A URL passes when no negative condition matches, at least one positive
// condition matches (when there are any), and at least one of the other
// conditions holds (when there are any): the other conditions are alternatives.

#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CPooledList.h"
#include "MacTypes.h"

class CURL;
class CTextBuffer;
class CFilterSet;
class CEntrySink;

// A test function: true when its condition holds for the URL.
using CFilterPredicate = bool (*)(const CFilterSet&, const CURL&);
using CFilterPredicateList = CPooledList<CFilterPredicate>;

class CFilterSet
{
public:
    // Every list empty, both size bounds -1, dates and script path empty.
    CFilterSet();
    CFilterSet(const CFilterSet& inOther);
    CFilterSet& operator=(const CFilterSet& inOther) { return Assign(inOther); }
    ~CFilterSet() = default;

    // Copies every condition, then rebuilds the predicate lists.
    CFilterSet& Assign(const CFilterSet& inOther);
    // Every condition equal (lists in order, texts exactly, codes by value); the
    // predicate lists are derived and not compared.
    bool Equals(const CFilterSet& inOther) const;

    // Rebuilds the three predicate lists from the non-empty condition lists.
    // Call it after changing any condition.
    void BuildPredicates();

    // The evaluation: yields once to the other threads, runs the script (whose
    // outcome never changes the verdict), then applies the predicate lists.
    bool Accepts(const CURL& inURL);
    // Runs the script at pathToScript, when there is one, for the URL.
    void RunScript(const CURL& inURL) const;

    // The file form: reads the set's 23 keys (each the first remaining occurrence)
    // and rebuilds the predicates; writes or prints them in their order. A script
    // path too long to hold is refused (left empty) and sets ioRefused.
    void Read(CTextBuffer& ioText, bool& ioRefused);
    void Write(CTextBuffer& ioText) const;
    void Report(CTextBuffer& ioText) const;
    void WriteEntries(CEntrySink& ioSink) const;

    // ---- the single conditions, also usable on their own
    static bool SuffixIs(const CFilterSet& inSet, const CURL& inURL);
    static bool MimeContains(const CFilterSet& inSet, const CURL& inURL);
    static bool FilenameContains(const CFilterSet& inSet, const CURL& inURL);
    static bool FilenameBeginsWith(const CFilterSet& inSet, const CURL& inURL);
    static bool FilenameEndsWith(const CFilterSet& inSet, const CURL& inURL);
    static bool PathContains(const CFilterSet& inSet, const CURL& inURL);
    static bool PathBeginsWith(const CFilterSet& inSet, const CURL& inURL);
    static bool PathEndsWith(const CFilterSet& inSet, const CURL& inURL);
    static bool SuffixIsNot(const CFilterSet& inSet, const CURL& inURL);
    static bool MimeDoesNotContain(const CFilterSet& inSet, const CURL& inURL);
    static bool FilenameDoesNotContain(const CFilterSet& inSet, const CURL& inURL);
    static bool FilenameDoesNotBeginWith(const CFilterSet& inSet, const CURL& inURL);
    static bool FilenameDoesNotEndWith(const CFilterSet& inSet, const CURL& inURL);
    static bool PathDoesNotContain(const CFilterSet& inSet, const CURL& inURL);
    static bool PathDoesNotBeginWith(const CFilterSet& inSet, const CURL& inURL);
    static bool PathDoesNotEndWith(const CFilterSet& inSet, const CURL& inURL);
    static bool ContentMatches(const CFilterSet& inSet, const CURL& inURL);
    static bool FileTypeMatches(const CFilterSet& inSet, const CURL& inURL);
    // Both size bounds (inclusive); and each bound alone, true when it is unset.
    static bool SizeWithinBounds(const CFilterSet& inSet, const CURL& inURL);
    static bool SizeAtLeast(const CFilterSet& inSet, const CURL& inURL);
    static bool SizeAtMost(const CFilterSet& inSet, const CURL& inURL);
    // The size no URL larger than can pass: sizeLessThan when it is set and no
    // other condition could let a larger URL pass instead (a content query, file
    // types or dates are alternatives to it); -1 otherwise.
    SInt64 DecisiveSizeLimit() const;
    // Both dates (inclusive); and each date alone, true when it is unset.
    static bool DateWithinBounds(const CFilterSet& inSet, const CURL& inURL);
    static bool DateOnOrAfter(const CFilterSet& inSet, const CURL& inURL);
    static bool DateOnOrBefore(const CFilterSet& inSet, const CURL& inURL);

    // ---- conditions (positive lists, their negative twins, the others)
    CFixedStringList filenameContains;
    CFixedStringList filenameBeginsWith;
    CFixedStringList filenameEndsWith;
    CFixedStringList suffixIs;
    CFixedStringList mimeContains;
    CFixedStringList pathContains;
    CFixedStringList pathBeginsWith;
    CFixedStringList pathEndsWith;
    CFixedStringList filenameDoesNotContain;
    CFixedStringList filenameDoesNotBeginWith;
    CFixedStringList filenameDoesNotEndWith;
    CFixedStringList suffixIsNot;
    CFixedStringList mimeDoesNotContain;
    CFixedStringList pathDoesNotContain;
    CFixedStringList pathDoesNotBeginWith;
    CFixedStringList pathDoesNotEndWith;
    SInt64 sizeLessThan = -1;      // upper size bound in bytes, inclusive; -1 = unset
    SInt64 sizeGreaterThan = -1;   // lower size bound in bytes, inclusive; -1 = unset
    CFixedString256 afterDate;     // date text; empty = unset
    CFixedString256 beforeDate;    // date text; empty = unset
    CFixedStringList contentQuery; // texts searched for in the data of text content
    COSTypeList fileTypes;         // accepted four-character file types
    CURLString pathToScript;       // path of a shell script; empty = none

    // ---- derived from the conditions by BuildPredicates
    CFilterPredicateList positivePredicates;
    CFilterPredicateList negativePredicates;
    CFilterPredicateList otherPredicates;

private:
    void CopyConditions(const CFilterSet& inOther);
};
