/*
 * Decides whether a URL passes a set of filter conditions, and copies, compares, reads and writes
 * that set. Tables of member pointers tie the string lists to their file keys and to their tests,
 * so that one loop can handle them all. BuildPredicates turns the conditions that are set into
 * three groups of tests, and Accepts looks only at those groups. They must therefore be rebuilt
 * after any change to the conditions, as Read, Assign and the copy constructor do.
 */
#include "CFilterSet.h"

#include "AsciiText.h"
#include "CTextBuffer.h"
#include "CURL.h"
#include "ConfigurationEntries.h"
#include "DateTime.h"
#include "FilterScript.h"
#include "ListEquality.h"
#include "TextConversions.h"
#include "TextEncoding.h"
#include "ThreadManager.h"

#include <cstring>

namespace
{
using StringList = CFixedStringList CFilterSet::*;

// The 16 name, path, suffix and MIME-type lists under their file keys, in file order.
struct ListKey
{
    const char* key;
    StringList list;
};
// Copying, comparing, reading and writing all walk this table. A list left out of it would be
// skipped by all four without any error.
constexpr ListKey kListKeys[] = {
    {"filenameContains", &CFilterSet::filenameContains},
    {"filenameBeginsWith", &CFilterSet::filenameBeginsWith},
    {"filenameEndsWith", &CFilterSet::filenameEndsWith},
    {"suffixIs", &CFilterSet::suffixIs},
    {"mimeContains", &CFilterSet::mimeContains},
    {"pathContains", &CFilterSet::pathContains},
    {"pathBeginsWith", &CFilterSet::pathBeginsWith},
    {"pathEndsWith", &CFilterSet::pathEndsWith},
    {"filenameDoesNotContain", &CFilterSet::filenameDoesNotContain},
    {"filenameDoesNotBeginWith", &CFilterSet::filenameDoesNotBeginWith},
    {"filenameDoesNotEndWith", &CFilterSet::filenameDoesNotEndWith},
    {"suffixIsNot", &CFilterSet::suffixIsNot},
    {"mimeDoesNotContain", &CFilterSet::mimeDoesNotContain},
    {"pathDoesNotContain", &CFilterSet::pathDoesNotContain},
    {"pathDoesNotBeginWith", &CFilterSet::pathDoesNotBeginWith},
    {"pathDoesNotEndWith", &CFilterSet::pathDoesNotEndWith},
};

// A list and the test built from it when it is not empty, in evaluation order.
struct ListTest
{
    StringList list;
    CFilterPredicate test;
};
// AnyTrue stops at the first match, so the order here affects the time taken but not the verdict.
constexpr ListTest kPositiveTests[] = {
    {&CFilterSet::suffixIs, &CFilterSet::SuffixIs},
    {&CFilterSet::mimeContains, &CFilterSet::MimeContains},
    {&CFilterSet::filenameContains, &CFilterSet::FilenameContains},
    {&CFilterSet::filenameBeginsWith, &CFilterSet::FilenameBeginsWith},
    {&CFilterSet::filenameEndsWith, &CFilterSet::FilenameEndsWith},
    {&CFilterSet::pathContains, &CFilterSet::PathContains},
    {&CFilterSet::pathBeginsWith, &CFilterSet::PathBeginsWith},
    {&CFilterSet::pathEndsWith, &CFilterSet::PathEndsWith},
};
// Accepts rejects a URL as soon as one of these is true, so each function reports that an entry
// was found, not that it was absent.
constexpr ListTest kNegativeTests[] = {
    {&CFilterSet::suffixIsNot, &CFilterSet::SuffixIsNot},
    {&CFilterSet::mimeDoesNotContain, &CFilterSet::MimeDoesNotContain},
    {&CFilterSet::filenameDoesNotContain, &CFilterSet::FilenameDoesNotContain},
    {&CFilterSet::filenameDoesNotBeginWith, &CFilterSet::FilenameDoesNotBeginWith},
    {&CFilterSet::filenameDoesNotEndWith, &CFilterSet::FilenameDoesNotEndWith},
    {&CFilterSet::pathDoesNotContain, &CFilterSet::PathDoesNotContain},
    {&CFilterSet::pathDoesNotBeginWith, &CFilterSet::PathDoesNotBeginWith},
    {&CFilterSet::pathDoesNotEndWith, &CFilterSet::PathDoesNotEndWith},
};

constexpr OSType kUnknownType = FOUR_CHAR_CODE("????");

// ---- the entry conditions. Comparisons that ignore case fold ASCII letters.

// The entry, with "." put in front when it has none, equals the suffix exactly.
bool SuffixEquals(const char* inSuffix, const char* inEntry)
{
    // Case counts here, unlike in the other text conditions. For the suffix ".gif" the entries
    // "gif" and ".gif" match, but "GIF" does not.
    if (*inEntry == '.')
        return std::strcmp(inSuffix, inEntry) == 0;
    // Testing for the dot first keeps an empty suffix from being read past its end.
    return *inSuffix == '.' && std::strcmp(inSuffix + 1, inEntry) == 0;
}
// An empty entry is found in every text.
bool ContainsNoCase(const char* inText, const char* inEntry)
{
    return FindNoCase(inText, inEntry) != nullptr;
}
// An empty entry begins or ends no text.
bool BeginsWithEntry(const char* inText, const char* inEntry)
{
    return *inEntry && BeginsWithNoCase(inText, inEntry);
}
bool EndsWithEntry(const char* inText, const char* inEntry)
{
    return *inEntry && EndsWithNoCase(inText, inEntry);
}

// True when some entry of the list satisfies the condition for the text.
bool AnyEntry(const CFixedStringList& inList, const char* inText,
              bool (*inCondition)(const char*, const char*))
{
    for (const CFixedString256& entry : inList)
        if (inCondition(inText, entry.c_str()))
            return true;
    return false;
}

// An empty group gives false. Accepts can use that directly for the negative tests, but must ask
// the other two groups whether they are empty.
bool AnyTrue(const CFilterPredicateList& inTests, const CFilterSet& inSet, const CURL& inURL)
{
    for (const CFilterPredicate test : inTests)
        if (test(inSet, inURL))
            return true;
    return false;
}

SInt64 ContentSize(const CURL& inURL)
{
    return config_entries::ParseNumber(inURL.mContentLength.View());
}

// The date text in Mac seconds; 0 when it is no date.
MacTime DateSeconds(const CFixedString256& inDate)
{
    // The conversion's result is not looked at: the 0 set here is what a text that is no date
    // yields as a bound.
    MacTime seconds = 0;
    DateTextToSeconds(inDate.c_str(), seconds);
    return seconds;
}

bool BeginsWithText(const CFixedString256& inContentType)
{
    // Takes "text/html" as well as "TEXT/plain".
    return inContentType.BeginsWithNoCase("text");
}
} // namespace

CFilterSet::CFilterSet() = default;

// The tests are rebuilt from the copied conditions, not copied, so they fit this set even if the
// other's were out of date.
CFilterSet::CFilterSet(const CFilterSet& inOther)
{
    CopyConditions(inOther);
    BuildPredicates();
}

CFilterSet& CFilterSet::Assign(const CFilterSet& inOther)
{
    // Assigning a set to itself leaves both its conditions and its tests untouched.
    if (&inOther != this)
    {
        CopyConditions(inOther);
        BuildPredicates();
    }
    return *this;
}

void CFilterSet::CopyConditions(const CFilterSet& inOther)
{
    // The predicate groups are left out, so each caller has to run BuildPredicates afterwards.
    for (const ListKey& entry : kListKeys)
        (this->*entry.list).Assign(inOther.*entry.list);
    sizeLessThan = inOther.sizeLessThan;
    sizeGreaterThan = inOther.sizeGreaterThan;
    afterDate = inOther.afterDate;
    beforeDate = inOther.beforeDate;
    contentQuery.Assign(inOther.contentQuery);
    fileTypes = inOther.fileTypes;
    pathToScript = inOther.pathToScript;
}

// The predicate groups are not compared, because they follow from the conditions.
bool CFilterSet::Equals(const CFilterSet& inOther) const
{
    for (const ListKey& entry : kListKeys)
        if (!PooledListsEqual(this->*entry.list, inOther.*entry.list))
            return false;
    return sizeLessThan == inOther.sizeLessThan && sizeGreaterThan == inOther.sizeGreaterThan &&
           afterDate == inOther.afterDate && beforeDate == inOther.beforeDate &&
           pathToScript == inOther.pathToScript && PooledListsEqual(contentQuery, inOther.contentQuery) &&
           PooledListsEqual(fileTypes, inOther.fileTypes);
}

void CFilterSet::BuildPredicates()
{
    // Emptied first, since the tests are appended and a second call would otherwise double them.
    positivePredicates.Clear();
    negativePredicates.Clear();
    otherPredicates.Clear();
    // An empty list gets no test, so a condition that is not set neither rejects a URL nor demands
    // a match.
    for (const ListTest& entry : kPositiveTests)
        if (!(this->*entry.list).IsEmpty())
            positivePredicates.Append(entry.test);
    for (const ListTest& entry : kNegativeTests)
        if (!(this->*entry.list).IsEmpty())
            negativePredicates.Append(entry.test);
    if (!contentQuery.IsEmpty())
        otherPredicates.Append(&CFilterSet::ContentMatches);
    if (!fileTypes.IsEmpty())
        otherPredicates.Append(&CFilterSet::FileTypeMatches);
    // -1 means no bound, while 0 is a real one. Both bounds share one test, so that a size has to
    // satisfy the two together.
    if (sizeLessThan != -1 || sizeGreaterThan != -1)
        otherPredicates.Append(&CFilterSet::SizeWithinBounds);
    if (!afterDate.IsEmpty() || !beforeDate.IsEmpty())
        otherPredicates.Append(&CFilterSet::DateWithinBounds);
}

bool CFilterSet::Accepts(const CURL& inURL)
{
    // Other cooperative threads may run here, before any condition is looked at.
    YieldToAnyThread();
    // Runs before the verdict, so the script also gets the URLs that are then rejected.
    RunScript(inURL);
    // Any negative match rejects; then one positive match is needed, and then one
    // other condition (when there are any of each).
    if (AnyTrue(negativePredicates, *this, inURL))
        return false;
    // One match is enough for the whole group. With suffixIs "gif" and filenameContains "logo",
    // the file "logo.png" passes on its name alone.
    if (!positivePredicates.IsEmpty() && !AnyTrue(positivePredicates, *this, inURL))
        return false;
    // These too are alternatives. With sizeLessThan 1000 and a list of file types, a URL of 5000
    // bytes still passes when its type is listed.
    if (!otherPredicates.IsEmpty() && !AnyTrue(otherPredicates, *this, inURL))
        return false;
    // A set without any tests ends here and accepts each URL.
    return true;
}

void CFilterSet::RunScript(const CURL& inURL) const
{
    if (pathToScript.IsEmpty())
        return;
    // The file is loaded again for each URL, so an edited script takes effect at the next one.
    CTextBuffer script;
    script.LoadPath(ProgramTextToUTF8(pathToScript.View()).c_str());
    if (script.IsEmpty())
        return;
    // The script's result and errors never change the verdict.
    (void)RunFilterScript(script.View(), inURL);
}

// ---------------------------------------------------------------- the conditions

bool CFilterSet::SuffixIs(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.suffixIs, inURL.mSuffix.c_str(), SuffixEquals);
}
bool CFilterSet::MimeContains(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.mimeContains, inURL.mContentType.c_str(), ContainsNoCase);
}
bool CFilterSet::FilenameContains(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.filenameContains, inURL.mFileName.c_str(), ContainsNoCase);
}
bool CFilterSet::FilenameBeginsWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.filenameBeginsWith, inURL.mFileName.c_str(), BeginsWithEntry);
}
bool CFilterSet::FilenameEndsWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.filenameEndsWith, inURL.mFileName.c_str(), EndsWithEntry);
}
bool CFilterSet::PathContains(const CFilterSet& inSet, const CURL& inURL)
{
    // The path conditions look at mFolderPath and the filename conditions at mFileName, so an
    // entry that spans both is found by neither.
    return AnyEntry(inSet.pathContains, inURL.mFolderPath.c_str(), ContainsNoCase);
}
bool CFilterSet::PathBeginsWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.pathBeginsWith, inURL.mFolderPath.c_str(), BeginsWithEntry);
}
bool CFilterSet::PathEndsWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.pathEndsWith, inURL.mFolderPath.c_str(), EndsWithEntry);
}
// True means that the suffix is in the list. This and the negative conditions below make the same
// comparison as their positive counterparts, on their own lists; only Accepts reads the answer the
// other way round.
bool CFilterSet::SuffixIsNot(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.suffixIsNot, inURL.mSuffix.c_str(), SuffixEquals);
}
bool CFilterSet::MimeDoesNotContain(const CFilterSet& inSet, const CURL& inURL)
{
    // Because an empty entry is found in every text, a single one in this list makes the set
    // reject all URLs. The same holds for the other two "DoesNotContain" lists, but not for the
    // begin and end lists, where it matches nothing.
    return AnyEntry(inSet.mimeDoesNotContain, inURL.mContentType.c_str(), ContainsNoCase);
}
bool CFilterSet::FilenameDoesNotContain(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.filenameDoesNotContain, inURL.mFileName.c_str(), ContainsNoCase);
}
bool CFilterSet::FilenameDoesNotBeginWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.filenameDoesNotBeginWith, inURL.mFileName.c_str(), BeginsWithEntry);
}
bool CFilterSet::FilenameDoesNotEndWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.filenameDoesNotEndWith, inURL.mFileName.c_str(), EndsWithEntry);
}
bool CFilterSet::PathDoesNotContain(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.pathDoesNotContain, inURL.mFolderPath.c_str(), ContainsNoCase);
}
bool CFilterSet::PathDoesNotBeginWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.pathDoesNotBeginWith, inURL.mFolderPath.c_str(), BeginsWithEntry);
}
bool CFilterSet::PathDoesNotEndWith(const CFilterSet& inSet, const CURL& inURL)
{
    return AnyEntry(inSet.pathDoesNotEndWith, inURL.mFolderPath.c_str(), EndsWithEntry);
}

bool CFilterSet::ContentMatches(const CFilterSet& inSet, const CURL& inURL)
{
    // Bodies of other types are not searched. Such a URL can still pass through another test of
    // the same group.
    if (!BeginsWithText(inURL.mContentType))
        return false;
    // One entry found in the URL's data is enough, so the verdict depends on the body being there
    // when Accepts is called.
    for (const CFixedString256& entry : inSet.contentQuery)
        if (inURL.mData.ContainsNoCase(entry.c_str()))
            return true;
    return false;
}

// A true result settles the whole group of other tests. A URL of unknown type therefore also gets
// past the size and date bounds of a set that lists file types.
bool CFilterSet::FileTypeMatches(const CFilterSet& inSet, const CURL& inURL)
{
    // A suffix without a known type is not held against the URL.
    if (inURL.mFileType == 0 || inURL.mFileType == kUnknownType)
        return true;
    for (const OSType code : inSet.fileTypes)
        if (code == inURL.mFileType)
            return true;
    return false;
}

bool CFilterSet::SizeWithinBounds(const CFilterSet& inSet, const CURL& inURL)
{
    // A bound that is not set counts as kept. The limits themselves are allowed in spite of the
    // fields' names: with 100 and 500 as bounds, sizes of exactly 100 and 500 pass.
    return SizeAtLeast(inSet, inURL) && SizeAtMost(inSet, inURL);
}
// Gives the upper size limit only when exceeding it is sure to reject the URL, and otherwise -1. A
// content, type or date condition could accept the URL in place of the size test, so any of them
// makes the limit indecisive. For example, sizeLessThan 1000 alone gives 1000, but with a file
// type added it gives -1. The lower bound does not matter, because it has to hold together with
// the upper one.
SInt64 CFilterSet::DecisiveSizeLimit() const
{
    if (sizeLessThan < 0 || !contentQuery.IsEmpty() || !fileTypes.IsEmpty() || !afterDate.IsEmpty() ||
        !beforeDate.IsEmpty())
        return -1;
    return sizeLessThan;
}

bool CFilterSet::SizeAtLeast(const CFilterSet& inSet, const CURL& inURL)
{
    return inSet.sizeGreaterThan == -1 || ContentSize(inURL) >= inSet.sizeGreaterThan;
}
bool CFilterSet::SizeAtMost(const CFilterSet& inSet, const CURL& inURL)
{
    return inSet.sizeLessThan == -1 || ContentSize(inURL) <= inSet.sizeLessThan;
}

bool CFilterSet::DateWithinBounds(const CFilterSet& inSet, const CURL& inURL)
{
    // Both dates have to hold, and a missing one always does, so a set with only afterDate has no
    // upper end.
    return DateOnOrAfter(inSet, inURL) && DateOnOrBefore(inSet, inURL);
}
bool CFilterSet::DateOnOrAfter(const CFilterSet& inSet, const CURL& inURL)
{
    // The date text is converted again at each call. The comparison is in seconds and includes the
    // bound itself.
    return inSet.afterDate.IsEmpty() || inURL.mLastModified >= DateSeconds(inSet.afterDate);
}
bool CFilterSet::DateOnOrBefore(const CFilterSet& inSet, const CURL& inURL)
{
    return inSet.beforeDate.IsEmpty() || inURL.mLastModified <= DateSeconds(inSet.beforeDate);
}

// ---------------------------------------------------------------- file form

void CFilterSet::Read(CTextBuffer& ioText, bool& ioRefused)
{
    using namespace config_entries;
    // Each list is read under the key that WriteEntries uses for it, since both take the keys from
    // the same table.
    for (const ListKey& entry : kListKeys)
        ReadList(ioText, entry.key, this->*entry.list);
    // An empty or missing bound is unset.
    CTextBuffer value;
    ReadText(ioText, "sizeLessThan", value);
    // The empty case is decided before parsing, because a written 0 has to stay a bound of zero
    // bytes.
    sizeLessThan = value.IsEmpty() ? -1 : ParseNumber(value.View());
    ReadText(ioText, "sizeGreaterThan", value);
    sizeGreaterThan = value.IsEmpty() ? -1 : ParseNumber(value.View());
    ReadString(ioText, "afterDate", afterDate);
    ReadString(ioText, "beforeDate", beforeDate);
    bool tooLong = false;
    ReadLongString(ioText, "pathToScript", pathToScript, tooLong);
    // Only ever set, never cleared, so a refusal noted before this call is kept. Here it can only
    // come from a script path that is too long.
    ioRefused = ioRefused || tooLong;
    ReadList(ioText, "contentQuery", contentQuery);
    // The code list is replaced even when the key is missing.
    fileTypes.Clear();
    CFixedStringList codes;
    ReadList(ioText, "fileTypes", codes);
    for (const CFixedString256& item : codes)
    {
        // A code of 0 in the list matches no URL, since FileTypeMatches settles a type of 0 before
        // it compares. It still makes the list non-empty, so the test is built.
        OSType code = 0;
        TextToOSType(item.c_str(), code);
        fileTypes.Append(code);
    }
    // Has to come last, because it looks at all the conditions read above.
    BuildPredicates();
}

// Names the entries for any kind of sink. Write and Report list no keys of their own, so a new
// condition has to be added here and in Read, under the same key.
void CFilterSet::WriteEntries(CEntrySink& ioSink) const
{
    for (const ListKey& entry : kListKeys)
        ioSink.List(entry.key, this->*entry.list);
    // A bound that is not set goes to the sink as -1, not as an empty entry.
    ioSink.Number("sizeLessThan", sizeLessThan);
    ioSink.Number("sizeGreaterThan", sizeGreaterThan);
    ioSink.Entry("afterDate", afterDate.c_str());
    ioSink.Entry("beforeDate", beforeDate.c_str());
    ioSink.Entry("pathToScript", pathToScript.c_str());
    ioSink.List("contentQuery", contentQuery);
    std::string codes;
    for (const OSType code : fileTypes)
    {
        // Four characters and the closing zero.
        char text[5];
        OSTypeToText(code, text);
        // The comma goes in front of each code but the first: two codes give "GIFf,JPEG", and an
        // empty list gives an empty entry.
        if (!codes.empty())
            codes += ',';
        codes += text;
    }
    ioSink.Entry("fileTypes", codes.c_str());
}

void CFilterSet::Write(CTextBuffer& ioText) const
{
    WriteSectionEntries(*this, ioText);
}

void CFilterSet::Report(CTextBuffer& ioText) const
{
    ReportSectionEntries(*this, ioText);
}
