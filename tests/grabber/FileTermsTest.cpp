/*
 * Checks how words are counted in documents: whole extractions from fixture files, the sorting and
 * joining of the counts, and runs in which a shell script takes the extractor's place. Extracted
 * dictionaries are copied into a std::map before their contents are compared, so the order of
 * their entries plays no part. Script and caller meet in the folder named by $TMPDIR: the script
 * writes a property list there, and ExtractFileTermsWith turns that file into terms. Each test
 * gets its own sandbox for the files it writes.
 */
#include "FileTerms.h"

#include "FileTermsDetail.h"
#include "FileText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using Terms = std::map<std::string, SInt64>;

// The casts are unchecked: keys must be strings and values numbers, as they are in a term
// dictionary. The map owns copies, so it stays valid after the dictionary is released.
Terms ToMap(CFDictionaryRef inTerms)
{
    Terms terms;
    for (const auto& [key, value] : inTerms->Entries())
        terms[static_cast<CFStringRef>(key)->UTF8()] = static_cast<CFNumberRef>(value)->IntegerValue();
    return terms;
}

Terms Extract(const fs::path& inFile)
{
    CFRef<CFDictionaryRef> terms(ExtractFileTerms(FSRef{inFile.string()}));
    return ToMap(terms);
}

// A null string becomes "(null)", so a failed lookup shows up as a readable mismatch instead of a
// null dereference.
std::string UTF8(CFStringRef inText)
{
    return inText ? inText->UTF8() : std::string("(null)");
}

fs::path Fixture(const char* inName)
{
    return fs::path(GRABBER_FIXTURES) / inName;
}

// A stand-in extractor: a shell script the test writes.
fs::path WriteScript(const fs::path& inPath, const std::string& inBody)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before anything runs it. An earlier script at the same path is overwritten.
    std::ofstream(inPath) << "#!/bin/sh\n" << inBody << "\n";
    // The script is started by its path, so it needs the execute bit, which a newly written file
    // lacks.
    fs::permissions(inPath, fs::perms::owner_all);
    return inPath;
}

// Holds no single quote, because the tests paste it between single quotes in a shell command.
const char kOneTermPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<plist version=\"1.0\"><dict><key>stale</key><integer>7</integer></dict></plist>";

class FileTerms : public ::testing::Test
{
protected:
    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(FileTerms, TheExtractorCountsTheTermsOfTextHTMLAndPDF)
{
    const struct
    {
        const char* file;
        // Whole maps are compared, so an unexpected extra term fails just as a missing one does.
        // Case separates terms: terms.txt gives "Grab" once and "grab" twice.
        Terms terms;
    } cases[] = {
        {"terms.txt",
         {{"Don't", 1},
          {"Grab", 1},
          {"again", 1},
          {"caf\xC3\xA9", 1},
          {"grab", 2},
          {"it", 1},
          {"na\xC3\xAFve", 1},
          {"stop", 1},
          {"the", 1},
          {"web", 1}}},
        // Title and body count; markup, attributes, comments, scripts and styles do not.
        {"terms.html",
         {{"5", 1},
          {"6", 1},
          {"D", 1},
          {"Grab", 2},
          {"R", 1},
          {"caf\xC3\xA9", 1},
          {"it\xE2\x80\x99s", 1},
          {"keep", 1},
          {"the", 2},
          {"unknown", 1},
          {"web", 2},
          {"\xC3\xA9t\xC3\xA9", 1}}},
        {"terms.pdf", {{"Quillfin", 2}, {"grabs", 1}, {"keeps", 1}, {"pages", 1}, {"sites", 1}}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.file);
        EXPECT_EQ(Extract(Fixture(test.file)), test.terms);
    }
}

TEST_F(FileTerms, AFileWithoutReadableTextGivesNoTerms)
{
    const fs::path binary = mSandbox.Root() / "picture.png";
    // The length is given because the bytes contain NULs, at which a plain C string would end: 8
    // signature bytes, 4 more up to the \r, and 10 for "IHDR words" make 22. The readable words at
    // the end must not be counted.
    std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR words", 22);
    const fs::path damagedPDF = mSandbox.Root() / "damaged.pdf";
    std::ofstream(damagedPDF) << "%PDF-1.4\nnot really a document\n";
    const fs::path empty = mSandbox.Root() / "empty.txt";
    std::ofstream(empty).close();

    // The sandbox root stands for a directory passed as a file, and missing.txt is never created.
    for (const fs::path& file : {mSandbox.Root() / "missing.txt", mSandbox.Root(), binary, damagedPDF, empty})
    {
        SCOPED_TRACE(file.string());
        // A file with terms first: a failed extraction never hands back its terms.
        EXPECT_FALSE(Extract(Fixture("terms.txt")).empty());
        EXPECT_EQ(Extract(file), Terms());
        // The same failure looks different here: ExtractFileTerms gives an empty dictionary,
        // GetFileTerms a null string.
        CFRef<CFStringRef> text(GetFileTerms(FSRef{file.string()}, CFSTR(" "), false));
        EXPECT_EQ(text.Get(), nullptr);
    }
}

TEST_F(FileTerms, TermListsAreOrderedByCountOrAlphabeticallyWithTheSeparator)
{
    const FSRef text{Fixture("terms.txt").string()};
    // "grab" leads with its count of 2; the terms counted once follow in key order, capitals
    // before small letters. The separator also follows the last term.
    CFRef<CFStringRef> byCount(GetFileTerms(text, CFSTR(" "), false));
    EXPECT_EQ(UTF8(byCount), "grab Don't Grab again caf\xC3\xA9 it na\xC3\xAFve stop the web ");
    CFRef<CFStringRef> alphabetical(GetFileTerms(text, CFSTR("\r"), true));
    EXPECT_EQ(UTF8(alphabetical),
              "Don't\rGrab\ragain\rcaf\xC3\xA9\rgrab\rit\rna\xC3\xAFve\rstop\rthe\rweb\r");

    // Counts are compared as numbers, and come back in the keys' order.
    const struct
    {
        const char* key;
        // The counts are picked so that comparing them as text would show: as text 9 sorts above
        // 100 and 10, as numbers 100 comes first. "b" and "c" tie at 9 and must stay in key order.
        SInt64 count;
    } entries[] = {{"b", 9}, {"a", 1}, {"c", 9}, {"B", 100}, {"d", 10}};
    CFRef<CFMutableDictionaryRef> terms(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks));
    for (const auto& entry : entries)
    {
        CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, entry.key, kCFStringEncodingUTF8));
        CFRef<CFNumberRef> count(CFNumberCreate(nullptr, kCFNumberSInt64Type, &entry.count));
        // The type callbacks make the dictionary retain both objects, so they outlive the CFRefs
        // that end with this turn of the loop.
        CFDictionarySetValue(terms, key, count);
    }
    for (const bool alphabeticalOrder : {false, true})
    {
        SCOPED_TRACE(alphabeticalOrder ? "alphabetical" : "by count");
        CFArrayRef counts = nullptr;
        CFRef<CFArrayRef> keys(SortTerms(terms, alphabeticalOrder, &counts));
        // SortTerms hands back the counts through its last argument; this holder keeps them until
        // the loop body ends. Entry i of the counts belongs to entry i of the keys.
        CFRef<CFArrayRef> heldCounts(counts);
        std::string order;
        for (CFIndex i = 0; i < CFArrayGetCount(keys); ++i)
            order +=
                static_cast<CFStringRef>(CFArrayGetValueAtIndex(keys, i))->UTF8() + "=" +
                std::to_string(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(counts, i))->IntegerValue()) +
                " ";
        EXPECT_EQ(order, alphabeticalOrder ? "B=100 a=1 b=9 c=9 d=10 " : "B=100 d=10 b=9 c=9 a=1 ");
    }
}

TEST_F(FileTerms, ExtractionsRunningAtOnceNeverSeeEachOthersResults)
{
    const fs::path html = Fixture("terms.html");
    const fs::path pdf = Fixture("terms.pdf");
    const Terms htmlTerms = Extract(html);
    const Terms pdfTerms = Extract(pdf);
    // If both files gave the same terms, a mix-up between the threads could not be noticed, so the
    // test stops here.
    ASSERT_NE(htmlTerms, pdfTerms);

    // Each thread appends only to its own vector, so no lock is needed. The vectors are read after
    // both joins.
    std::vector<std::string> failures[2];
    auto run = [&](int inWhich, const fs::path& inFile, const Terms& inExpected)
    {
        for (int round = 0; round < 8; ++round)
            if (Extract(inFile) != inExpected)
                failures[inWhich].push_back("round " + std::to_string(round));
    };
    std::thread first(run, 0, html, htmlTerms);
    std::thread second(run, 1, pdf, pdfTerms);
    first.join();
    second.join();
    EXPECT_TRUE(failures[0].empty()) << failures[0].size() << " HTML extractions went wrong";
    EXPECT_TRUE(failures[1].empty()) << failures[1].size() << " PDF extractions went wrong";
}

TEST_F(FileTerms, EachExtractionHasAPrivateFolderThatIsRemovedAfterwards)
{
    const fs::path log = mSandbox.Root() / "folders.log";
    // The script appends its $TMPDIR to a log outside that folder, so the names survive its
    // removal and the second run does not overwrite the first.
    const fs::path extractor = WriteScript(mSandbox.Root() / "extractor",
                                           "echo \"$TMPDIR\" >> '" + log.string() + "'\n" + "printf '%s' '" +
                                               kOneTermPlist + "' > \"$TMPDIR/index-1965.dat\"");
    const FSRef file{Fixture("terms.txt").string()};
    for (int i = 0; i < 2; ++i)
    {
        CFRef<CFDictionaryRef> terms(
            file_terms_detail::ExtractFileTermsWith(extractor.string(), file, std::chrono::seconds(10)));
        // "stale" is not a term of terms.txt, so finding it proves that the script's output was
        // read.
        EXPECT_EQ(ToMap(terms), (Terms{{"stale", 7}}));
    }
    std::istringstream lines(testing_support::FileText(log));
    std::string firstFolder, secondFolder;
    std::getline(lines, firstFolder);
    std::getline(lines, secondFolder);
    EXPECT_FALSE(firstFolder.empty());
    EXPECT_NE(firstFolder, secondFolder);
    for (const std::string& folder : {firstFolder, secondFolder})
    {
        // The folder lies two levels below the sandbox's "tmp". A missing log line would leave an
        // empty name and fail here.
        EXPECT_EQ(fs::path(folder).parent_path().parent_path(), mSandbox.Root() / "tmp") << folder;
        EXPECT_FALSE(fs::exists(folder)) << folder;
    }
}

TEST_F(FileTerms, AStuckOrFailingExtractorGivesNoTerms)
{
    const FSRef file{Fixture("terms.txt").string()};
    // The first two scripts write a valid term list before they fail or hang, so a result file
    // alone must not count as success. The last one writes a well-formed property list whose top
    // level is an array.
    const struct
    {
        const char* name;
        std::string body;
    } cases[] = {
        {"it fails after writing",
         std::string("printf '%s' '") + kOneTermPlist + "' > \"$TMPDIR/index-1965.dat\"\nexit 1"},
        {"it is stuck",
         std::string("printf '%s' '") + kOneTermPlist + "' > \"$TMPDIR/index-1965.dat\"\nsleep 60 & wait"},
        {"it writes something else", "echo 'not a property list' > \"$TMPDIR/index-1965.dat\""},
        {"it writes no dictionary", "printf '<plist><array><string>x</string></array></plist>' > "
                                    "\"$TMPDIR/index-1965.dat\""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const fs::path extractor = WriteScript(mSandbox.Root() / "extractor", test.body);
        const auto start = std::chrono::steady_clock::now();
        CFRef<CFDictionaryRef> terms(file_terms_detail::ExtractFileTermsWith(extractor.string(), file,
                                                                             std::chrono::milliseconds(300)));
        EXPECT_EQ(CFDictionaryGetCount(terms), 0);
        // The stuck script waits for a 60 second sleep while the limit is 300 milliseconds. The 20
        // second bound leaves room for a slow machine but still fails if the sleep is waited out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }

    CFRef<CFDictionaryRef> missing(file_terms_detail::ExtractFileTermsWith(
        (mSandbox.Root() / "no-such-extractor").string(), file, std::chrono::seconds(10)));
    EXPECT_EQ(CFDictionaryGetCount(missing), 0);
}
