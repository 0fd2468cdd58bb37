/*
 * Turns a file into its terms and their counts, and those into one text. GetFileTerms looks in the
 * shared cache first; otherwise ExtractFileTerms runs the extractor program, which leaves a
 * property list in a temporary folder made for that run, and ReadTermsFile loads it. The result
 * goes to the cache when it can be kept whole, then through SortTerms into the text. Failures
 * along the extraction path surface not as errors but as an empty dictionary, which GetFileTerms
 * turns into null.
 */
#include "FileTerms.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "CTermCache.h"
#include "FileSystem.h"
#include "FileTermsDetail.h"
#include "Folders.h"
#include "Frameworks.h"
#include "ProcessRunner.h"
#include "PropertyList.h"

namespace
{
constexpr char kExtractorName[] = "glossmill";
// Must be the name under which the extractor writes its result in the folder given to it as
// TMPDIR; otherwise extractions come back empty.
constexpr char kTermsFileName[] = "index-1965.dat";

void ReportStartFailure(const std::string& inProgram, int inError)
{
    // Once a run: a search starts the extractor for every file it walks.
    static std::atomic<bool> sReported{false};
    // exchange hands back the old value, so just one caller sees false, even when several threads
    // fail together.
    if (!sReported.exchange(true))
        std::fprintf(stderr, "Quillfin: cannot start the term extractor %s (%s)\n", inProgram.c_str(),
                     std::strerror(inError));
}

// Runs the extractor on one file through the platform's process runner (its own
// process group, killed at the time limit; the caller's thread waits without the
// run token); true when it exited by itself, in time, with 0. Its standard output
// is not read; its errors go to ours.
bool RunExtractor(const std::string& inProgram, const std::string& inPath, const std::string& inFolder,
                  std::chrono::milliseconds inTimeLimit)
{
    ProcessRequest request;
    request.mArguments = {inProgram, inPath};
    request.mEnvironment = {{"TMPDIR", inFolder}};
    request.mDiscardOutput = true;
    request.mShareErrors = true;
    request.mTimeLimitMs = SInt64(inTimeLimit.count());
    const ProcessResult run = RunProcess(request);
    if (run.mSpawnError != 0)
    {
        ReportStartFailure(inProgram, run.mSpawnError);
        return false;
    }
    if (run.mTimedOut)
        std::fprintf(stderr, "Quillfin: the term extractor took too long over %s and was stopped\n",
                     inPath.c_str());
    return run.Succeeded();
}

// The string-to-number entries of the extractor's dictionary, added to ioTerms.
void ReadTermsFile(const std::string& inPath, CFMutableDictionaryRef ioTerms)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(inPath, bytes, count) != noErr)
        return;
    CFRef<CFPropertyListRef> value(
        CreatePropertyListFromBytes(bytes.get(), std::size_t(count), kCFPropertyListImmutable));
    if (!value || CFGetTypeID(value) != kCFDictionaryTypeID)
        return;
    // Entries of other types are passed over one by one, so an odd entry does not lose the rest.
    for (const auto& [key, number] : static_cast<CFDictionaryRef>(value.Get())->Entries())
        if (CFGetTypeID(key) == kCFStringTypeID && CFGetTypeID(number) == kCFNumberTypeID)
            CFDictionarySetValue(ioTerms, key, number);
}

CFDictionaryRef DictionaryOfTerms(const SFileTerms& inTerms)
{
    CFMutableDictionaryRef terms =
        CFDictionaryCreateMutable(kCFAllocatorDefault, CFIndex(inTerms.Count()),
                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    inTerms.ForEach(
        [&](std::string_view inTerm, SInt64 inCount)
        {
            // A term whose bytes are not valid UTF-8 gives no string and is left out. The
            // dictionary retains what it stores, so the CFRefs may release their own references at
            // the end of each call.
            CFRef<CFStringRef> key(
                CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(inTerm.data()),
                                        CFIndex(inTerm.size()), kCFStringEncodingUTF8, false));
            CFRef<CFNumberRef> count(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &inCount));
            if (key && count)
                CFDictionarySetValue(terms, key, count);
        });
    return terms;
}

// The terms of a dictionary as the cache keeps them; none when the cache could
// not keep them all (a term holding a space, which parts the term list text).
std::optional<SFileTerms> TermsOfDictionary(CFDictionaryRef inTerms)
{
    SFileTerms terms;
    for (const auto& [key, value] : inTerms->Entries())
        if (CFGetTypeID(key) == kCFStringTypeID && CFGetTypeID(value) == kCFNumberTypeID)
        {
            const std::string term = static_cast<CFStringRef>(key)->UTF8();
            // One such term gives up the whole list: a shortened list in the cache would later
            // pass for all the file's terms.
            if (term.empty() || term.find(' ') != std::string::npos)
                return std::nullopt;
            terms.Add(term, static_cast<CFNumberRef>(value)->IntegerValue());
        }
    return terms;
}

bool CountIsHigher(CFNumberRef inA, CFNumberRef inB)
{
    // Whole counts are compared as integers, because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (!inA->IsFloat() && !inB->IsFloat())
        return inA->IntegerValue() > inB->IntegerValue();
    return inA->FloatValue() > inB->FloatValue();
}
} // namespace

namespace file_terms_detail
{
// An empty path, when there is no frameworks folder, makes ExtractFileTermsWith return without
// starting anything.
std::string TermExtractorPath()
{
    const std::string folder = FrameworksFolder();
    return folder.empty() ? std::string() : JoinPath(folder, kExtractorName);
}

// Gives the caller a dictionary to release, empty when a step fails.
CFDictionaryRef ExtractFileTermsWith(const std::string& inExtractor, const FSRef& inFile,
                                     std::chrono::milliseconds inTimeLimit)
{
    CFMutableDictionaryRef terms = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!inFile.IsValid() || inExtractor.empty())
        return terms;
    std::fprintf(stderr, "Indexing %s\n", inFile.mPath.c_str());

    const std::string temporary = FolderPath(kTemporaryFolderType);
    if (temporary.empty())
        return terms;
    // mkdtemp replaces the six X's in this very string, so folder holds the real name afterwards.
    // A new folder for each run keeps the result file, whose name is fixed, apart from that of
    // another run.
    std::string folder = JoinPath(temporary, "terms-XXXXXX");
    if (!::mkdtemp(folder.data()))
        return terms;
    if (RunExtractor(inExtractor, inFile.mPath, folder, inTimeLimit))
        ReadTermsFile(JoinPath(folder, kTermsFileName), terms);
    // The folder goes whether or not the run succeeded, and an error in removing it does not lose
    // the terms already read.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return terms;
}
} // namespace file_terms_detail

CFDictionaryRef ExtractFileTerms(const FSRef& inFile)
{
    return file_terms_detail::ExtractFileTermsWith(file_terms_detail::TermExtractorPath(), inFile,
                                                   file_terms_detail::kExtractionTimeLimit);
}

CFArrayRef SortTerms(CFDictionaryRef inTerms, bool inAlphabetical, CFArrayRef* outCounts)
{
    // Borrowed pointers: they hold as long as inTerms does, and the arrays made below retain what
    // they are given.
    struct Term
    {
        CFStringRef mKey;
        CFNumberRef mCount;
    };
    std::vector<Term> terms;
    if (inTerms)
        for (const auto& [key, value] : inTerms->Entries())
            if (CFGetTypeID(key) == kCFStringTypeID && CFGetTypeID(value) == kCFNumberTypeID)
                terms.push_back({static_cast<CFStringRef>(key), static_cast<CFNumberRef>(value)});
    const auto alphabetical = [](const Term& a, const Term& b)
    { return a.mKey->Characters() < b.mKey->Characters(); };
    // Equal counts fall back to the alphabetical order; the keys of a dictionary differ, so the
    // result does not depend on the order of its entries. With pear 2, fig 5 and apple 2, the
    // order by count is fig, apple, pear.
    if (inAlphabetical)
        std::sort(terms.begin(), terms.end(), alphabetical);
    else
        std::sort(terms.begin(), terms.end(),
                  [&](const Term& a, const Term& b)
                  {
                      if (CountIsHigher(a.mCount, b.mCount))
                          return true;
                      if (CountIsHigher(b.mCount, a.mCount))
                          return false;
                      return alphabetical(a, b);
                  });
    CFMutableArrayRef keys =
        CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(terms.size()), &kCFTypeArrayCallBacks);
    // Filled in step with keys, so the count at an index belongs to the term at that index.
    CFMutableArrayRef counts =
        outCounts ? CFArrayCreateMutable(kCFAllocatorDefault, CFIndex(terms.size()), &kCFTypeArrayCallBacks)
                  : nullptr;
    for (const Term& term : terms)
    {
        CFArrayAppendValue(keys, term.mKey);
        if (counts)
            CFArrayAppendValue(counts, term.mCount);
    }
    if (outCounts)
        *outCounts = counts;
    return keys;
}

CFStringRef GetFileTerms(const FSRef& inFile, CFStringRef inSeparator, bool inAlphabetical)
{
    // Terms a search has just extracted are taken from the cache: the same terms.
    const std::optional<CTermCache::SIdentity> identity =
        inFile.IsValid() ? CTermCache::IdentityOf(inFile.mPath) : std::nullopt;
    CFRef<CFDictionaryRef> terms;
    if (identity)
        if (const std::shared_ptr<const SFileTerms> cached =
                CTermCache::Shared().Find(inFile.mPath, *identity))
            terms.Reset(DictionaryOfTerms(*cached));
    if (!terms)
    {
        // The identity was taken before this extraction, so if the file changes meanwhile, its
        // terms are stored under the earlier identity and not the new one.
        terms.Reset(ExtractFileTerms(inFile));
        // An empty dictionary is also what a failed extraction gives: not kept.
        if (identity && CFDictionaryGetCount(terms) > 0)
            if (std::optional<SFileTerms> kept = TermsOfDictionary(terms))
                CTermCache::Shared().Store(inFile.mPath, *identity,
                                           std::make_shared<const SFileTerms>(std::move(*kept)));
    }
    if (CFDictionaryGetCount(terms) == 0)
        return nullptr;
    CFRef<CFArrayRef> sorted(SortTerms(terms, inAlphabetical));
    CFMutableStringRef text = CFStringCreateMutable(kCFAllocatorDefault, 0);
    // The separator follows the last term as well: a and b with a comma give "a,b,". A null
    // separator runs the terms together.
    for (CFTypeRef term : sorted.Get()->Values())
    {
        CFStringAppend(text, static_cast<CFStringRef>(term));
        if (inSeparator)
            CFStringAppend(text, inSeparator);
    }
    return text;
}
