// The term extractor's batch form and the processes a search runs side by side:
// the same terms as the one-file exchange, in the order the files were handed
// in, a failing or stuck file costing no other file its terms, and the cache;
// the reading threads that read the files in the program itself give the same
// terms and the same hits.

#include "CSearchQuery.h"
#include "CTermCache.h"
#include "CTermExtractorPool.h"
#include "FileTerms.h"
#include "FileTermsDetail.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
using Terms = std::map<std::string, SInt64>;

Terms ToMap(const std::shared_ptr<const SFileTerms>& inTerms)
{
    Terms terms;
    if (inTerms)
        inTerms->ForEach([&](std::string_view inTerm, SInt64 inCount)
                         { terms[std::string(inTerm)] = inCount; });
    return terms;
}

Terms OneFileExchange(const fs::path& inFile)
{
    CFRef<CFDictionaryRef> terms(ExtractFileTerms(FSRef{inFile.string()}));
    Terms map;
    for (const auto& [key, value] : terms.Get()->Entries())
        map[static_cast<CFStringRef>(key)->UTF8()] = static_cast<CFNumberRef>(value)->IntegerValue();
    return map;
}

fs::path Fixture(const char* inName)
{
    return fs::path(GRABBER_FIXTURES) / inName;
}

// A stand-in for the batch extractor: each file's term is its own name; a file
// whose name holds "crash" ends the process, one holding "hang" never gets its
// answer, one holding "fail" cannot be read. Every path it is given goes to
// the log.
fs::path WriteStandIn(const fs::path& inFolder, const fs::path& inLog)
{
    const fs::path script = inFolder / "extractor";
    std::ofstream(script) << "#!/bin/bash\n"
                          << "[ \"$1\" = --batch ] || exit 2\n"
                          << "while IFS= read -r -d '' path; do\n"
                          << "  echo \"$path\" >> '" << inLog.string() << "'\n"
                          << "  case \"$path\" in\n"
                          << "    *crash*) exit 3 ;;\n"
                          << "    *hang*) sleep 600 ;;\n"
                          << "    *fail*) printf 'fail\\n'; continue ;;\n"
                          << "  esac\n"
                          << "  printf 'ok 1\\n1 %s\\n' \"${path##*/}\"\n"
                          << "done\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::vector<std::string> ReadLines(const fs::path& inFile)
{
    std::vector<std::string> lines;
    std::ifstream in(inFile);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class TermExtractor : public ::testing::Test
{
protected:
    fs::path MakeFile(const std::string& inName, const std::string& inText = "words")
    {
        const fs::path path = mSandbox.Root() / inName;
        std::ofstream(path) << inText;
        return path;
    }

    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(TermExtractor, BatchAnswersAreTheTermsOfTheOneFileExchange)
{
    const fs::path binary = mSandbox.Root() / "picture.png";
    std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR words", 22);
    const std::vector<fs::path> files = {Fixture("terms.txt"),
                                         Fixture("terms.html"),
                                         Fixture("terms.pdf"),
                                         binary,
                                         mSandbox.Root() / "missing.txt",
                                         Fixture("terms.txt")};
    // Two processes, so that the answers cross between them.
    CTermExtractorPool pool(file_terms_detail::TermExtractorPath(), 2, 2, 10s, nullptr);
    std::size_t submitted = 0;
    for (std::size_t next = 0; next < files.size(); ++next)
    {
        while (submitted < files.size() && pool.Submit(files[submitted].string()))
            ++submitted;
        SCOPED_TRACE(files[next].string());
        const std::shared_ptr<const SFileTerms> terms = pool.Take();
        EXPECT_EQ(ToMap(terms), OneFileExchange(files[next]));
        // A file that cannot be read has no terms at all; a picture has an empty list.
        if (files[next].filename() == "missing.txt")
        {
            EXPECT_EQ(terms, nullptr);
        }
    }
}

// Every file through a pool, in order: its terms, or none when it has none at all.
std::vector<std::optional<Terms>> TermsThrough(CTermExtractorPool& ioPool,
                                               const std::vector<fs::path>& inFiles)
{
    std::vector<std::optional<Terms>> got;
    std::size_t submitted = 0;
    while (got.size() < inFiles.size())
    {
        while (submitted < inFiles.size() && ioPool.Submit(inFiles[submitted].string()))
            ++submitted;
        const std::shared_ptr<const SFileTerms> terms = ioPool.Take();
        got.push_back(terms ? std::optional<Terms>(ToMap(terms)) : std::nullopt);
    }
    return got;
}

TEST_F(TermExtractor, ReadingInTheProgramGivesTheExtractorsTermsAndHits)
{
    // HTML and text, valid UTF-8 and Windows-1252, names with spaces and a line
    // end, PDFs (left to the extractor) between them, a binary file, a file that
    // is gone and one that is not a regular file.
    const fs::path tree = mSandbox.Root() / "tree";
    fs::create_directories(tree / "sub folder");
    const auto write = [&](const std::string& inName, const std::string& inBytes)
    {
        std::ofstream(tree / inName, std::ios::binary) << inBytes;
        return tree / inName;
    };
    std::vector<fs::path> files = {
        write("page one.html", "<html><body><p>Grab &amp; keep the <b>web</b> caf&eacute;</p>"
                               "<script>var scriptOnly;</script></body></html>"),
        write("legacy.txt", "Caf\xE9 na\xEFve \x93quoted\x94 r\xE9sum\xE9 grab\x81"
                            "bag"),
        write("legacy.html", "<html><title>Caf\xE9</title><p>d\xE9j\xE0 vu &ouml;l web</p></html>"),
        write("sub folder/line\nend.txt", "Offline\ncookie, cookies; don't grab"),
        write("bom.txt", "\xEF\xBB\xBFweb grab \xCE\xB1\xCE\xB2\xCE\xB3 x\xCC\x81y"),
        write("picture.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR web grab", 25)),
        write("empty.txt", ""),
        write("many words.txt",
              []
              {
                  // More terms than a first table holds, each a few times.
                  std::string text;
                  for (int i = 0; i < 3000; ++i)
                      text += "term" + std::to_string(i * 7 % 1000) + (i % 11 ? " " : "\n");
                  return text;
              }()),
        tree / "gone.txt",
    };
    ::mkfifo((tree / "pipe.txt").c_str(), 0600);
    files.push_back(tree / "pipe.txt");
    // PDFs among the others, so that what goes to the extractor crosses what is read here.
    for (const char* name : {"first.pdf", "sub folder/second.pdf", "third pdf"})
    {
        fs::copy_file(Fixture("terms.pdf"), tree / name);
        files.insert(files.begin() + std::ptrdiff_t(files.size() / 2), tree / name);
    }
    files.insert(files.begin() + 1, Fixture("terms.html"));
    files.push_back(Fixture("terms.txt"));
    files.push_back(Fixture("terms.pdf"));

    const std::string program = file_terms_detail::TermExtractorPath();
    CTermExtractorPool extractors(program, 2, 2, 10s, nullptr);
    const std::vector<std::optional<Terms>> extracted = TermsThrough(extractors, files);
    CTermExtractorPool readers(program, 2, 2, 10s, nullptr, 3);
    const std::vector<std::optional<Terms>> read = TermsThrough(readers, files);
    ASSERT_EQ(read.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].string());
        EXPECT_EQ(read[i], extracted[i]);
        EXPECT_EQ(read[i].value_or(Terms{}), OneFileExchange(files[i]));
    }
    // What they are, as the extractor reads them.
    const auto at = [&](const std::string& inName)
    { return read[std::size_t(std::find(files.begin(), files.end(), tree / inName) - files.begin())]; };
    EXPECT_EQ(at("legacy.txt"),
              (Terms{{"Café", 1}, {"naïve", 1}, {"quoted", 1}, {"résumé", 1}, {"grab", 1}, {"bag", 1}}));
    EXPECT_EQ(at("third pdf"),
              (Terms{{"Quillfin", 2}, {"grabs", 1}, {"keeps", 1}, {"pages", 1}, {"sites", 1}}));
    EXPECT_EQ(at("picture.png"), Terms{});
    ASSERT_TRUE(at("many words.txt"));
    EXPECT_EQ(at("many words.txt")->size(), 1000u);
    EXPECT_EQ(at("many words.txt")->at("term999"), 3);
    EXPECT_EQ(at("gone.txt"), std::nullopt);
    EXPECT_EQ(at("pipe.txt"), std::nullopt);

    // The same files match: whatever the options, the hits are decided by the terms.
    const struct
    {
        const char* query;
        CSearchQuery::SOptions options;
    } queries[] = {
        {"grab web", {false, true, true}},       {"CAFÉ", {false, false, true}},
        {"quillfin grab", {true, false, false}}, {"don't cookie", {false, true, true}},
        {"αβγ résumé", {false, false, true}},    {"ume s", {false, false, false}},
    };
    const auto hits = [&](const std::vector<std::optional<Terms>>& inTerms, const CSearchQuery& inQuery)
    {
        std::set<std::string> found;
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            std::string list;
            for (const auto& [term, count] : inTerms[i].value_or(Terms{}))
                list += term + " ";
            if (!list.empty() && inQuery.Matches(list))
                found.insert(files[i].string());
        }
        return found;
    };
    for (const auto& test : queries)
    {
        SCOPED_TRACE(test.query);
        const CSearchQuery query(test.query, test.options);
        EXPECT_EQ(hits(read, query), hits(extracted, query));
        EXPECT_FALSE(hits(read, query).empty());
    }
}

TEST_F(TermExtractor, PDFsMetByTheReadingThreadsGoToTheExtractorInTheOrderHandedIn)
{
    // A PDF that takes long to read (padded with comment lines, then its trailer
    // again), and after it a PDF with other words that is read at once: one
    // process answers both, so the slow one must be handed to it first.
    std::ifstream in(Fixture("terms.pdf"), std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string padded = pdf;
    for (int i = 0; i < 400'000; ++i)
        padded += "% padding padding padding padding padding padding padding padding\n";
    padded += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n476\n%%EOF\n";
    std::string other = pdf;
    other.replace(other.find("grabs sites"), 11, "reads books");
    const fs::path slow = MakeFile("slow.pdf", padded);
    const fs::path quick = MakeFile("quick.pdf", other);
    const Terms slowTerms = OneFileExchange(slow);
    ASSERT_EQ(slowTerms, (Terms{{"Quillfin", 2}, {"grabs", 1}, {"keeps", 1}, {"pages", 1}, {"sites", 1}}));

    CTermExtractorPool pool(file_terms_detail::TermExtractorPath(), 1, 4, 10s, nullptr, 2);
    ASSERT_TRUE(pool.Submit(slow.string()));
    ASSERT_TRUE(pool.Submit(quick.string()));
    // The quick one is read while the slow one still is; a later hand-in looks
    // for PDFs to send.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(pool.Submit(MakeFile("text.txt", "plain words").string()));
    EXPECT_EQ(ToMap(pool.Take()), slowTerms);
    EXPECT_EQ(ToMap(pool.Take()),
              (Terms{{"Quillfin", 2}, {"reads", 1}, {"books", 1}, {"keeps", 1}, {"pages", 1}}));
    EXPECT_EQ(ToMap(pool.Take()), (Terms{{"plain", 1}, {"words", 1}}));
}

TEST_F(TermExtractor, AFailingCrashingOrStuckFileCostsNoOtherFileItsTerms)
{
    const fs::path log = mSandbox.Root() / "paths.log";
    const fs::path extractor = WriteStandIn(mSandbox.Root(), log);
    const std::vector<std::string> names = {"a1", "b2", "fail3", "c4", "crash5",
                                            "d6", "e7", "hang8", "f9", "g10"};
    // A stuck file is given up after three seconds: half a second lost b2 on a
    // loaded machine, whose extractor had not answered in time.
    CTermExtractorPool pool(extractor.string(), 3, 3, 3s, nullptr);
    std::vector<std::string> got;
    std::size_t submitted = 0;
    while (got.size() < names.size())
    {
        while (submitted < names.size() && pool.Submit(MakeFile(names[submitted]).string()))
            ++submitted;
        const Terms terms = ToMap(pool.Take());
        got.push_back(terms.empty() ? "-" : terms.begin()->first);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "b2", "-", "c4", "-", "d6", "e7", "-", "f9", "g10"}));
}

TEST_F(TermExtractor, WithoutAnExtractorNoFileHasTermsAndNothingWaits)
{
    CTermExtractorPool pool((mSandbox.Root() / "no-such-program").string(), 2, 2, 60s, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pool.Submit(MakeFile("file" + std::to_string(i)).string()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(TermExtractor, AStopEndsTheWaitForAStuckFile)
{
    const fs::path extractor = WriteStandIn(mSandbox.Root(), mSandbox.Root() / "paths.log");
    CTermExtractorPool pool(extractor.string(), 1, 2, 60s, nullptr);
    ASSERT_TRUE(pool.Submit(MakeFile("hang").string()));
    ASSERT_TRUE(pool.Submit(MakeFile("after").string()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pool.Take([&] { return std::chrono::steady_clock::now() - start > 200ms; }), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // What was still pending is dropped with the processes.
    EXPECT_EQ(pool.Take(), nullptr);
}

TEST_F(TermExtractor, TermsComeFromTheCacheUntilTheFileChanges)
{
    const fs::path log = mSandbox.Root() / "paths.log";
    const fs::path extractor = WriteStandIn(mSandbox.Root(), log);
    CTermCache cache;
    const fs::path file = MakeFile("page");
    const auto takeOne = [&]
    {
        CTermExtractorPool pool(extractor.string(), 1, 1, 10s, &cache);
        EXPECT_TRUE(pool.Submit(file.string()));
        return ToMap(pool.Take());
    };
    EXPECT_EQ(takeOne(), (Terms{{"page", 1}}));
    EXPECT_EQ(takeOne(), (Terms{{"page", 1}}));
    EXPECT_EQ(ReadLines(log).size(), 1u);

    std::ofstream(file, std::ios::app) << " more";
    EXPECT_EQ(takeOne(), (Terms{{"page", 1}}));
    EXPECT_EQ(ReadLines(log).size(), 2u);

    // Failed files are not kept: the next search tries again.
    const fs::path failing = MakeFile("fail");
    for (int i = 0; i < 2; ++i)
    {
        CTermExtractorPool pool(extractor.string(), 1, 1, 10s, &cache);
        ASSERT_TRUE(pool.Submit(failing.string()));
        EXPECT_EQ(pool.Take(), nullptr);
    }
    EXPECT_EQ(ReadLines(log).size(), 4u);
}

TEST(TermCache, TheLeastRecentlyUsedGoFirstPastTheCapacity)
{
    const CTermCache::SIdentity identity{1, 2, 3, 4, 5};
    auto terms = [](char inLetter)
    {
        SFileTerms made;
        made.Add(std::string(100, inLetter), 1);
        return std::make_shared<const SFileTerms>(std::move(made));
    };
    CTermCache probe;
    probe.Store("/a", identity, terms('a'));
    const std::size_t one = probe.GetHeldBytes();

    CTermCache cache(one * 2 + one / 2);
    cache.Store("/a", identity, terms('a'));
    cache.Store("/b", identity, terms('b'));
    EXPECT_NE(cache.Find("/a", identity), nullptr); // /a is now the most recent
    cache.Store("/c", identity, terms('c'));
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    EXPECT_EQ(cache.Find("/b", identity), nullptr);
    EXPECT_NE(cache.Find("/a", identity), nullptr);
    EXPECT_NE(cache.Find("/c", identity), nullptr);
    // Another identity is another file: what was kept goes.
    EXPECT_EQ(cache.Find("/a", CTermCache::SIdentity{1, 2, 3, 4, 6}), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}
