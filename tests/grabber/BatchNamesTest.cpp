#include "BatchNames.h"
#include "BatchFiles.h"
#include "BatchImports.h"
#include "CBatchList.h"

#include "FileText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;
using batch_names::MakeFileName;
using batch_names::SNaming;

TEST(BatchFileName, FollowsTheNamingModes)
{
    struct Case
    {
        const char* url;
        int mode;
        bool query;
        std::size_t position;
        const char* name;
    };
    const Case cases[] = {
        {"http://h/dir/page.php?id=7", 1, false, 0, "page.php"},
        {"http://h/dir/page.php?id=7", 1, true, 0, "page.php?id=7"},
        {"http://h/dir/page.html#part", 1, false, 0, "page.html"},
        {"http://h", 1, false, 0, "Index.html"},
        {"http://h/", 1, false, 0, "Index.html"},
        {"http://h/a/", 1, false, 0, "Index.html"},
        {"http://h/my%20file.txt", 1, false, 0, "my file.txt"},
        {"http://h/x/photo.JPG", 2, false, 2, "File 2.JPG"},
        {"http://h/x/readme", 2, false, 2, "File 2.html"},
        {"http://h/x/p.php?a=1", 2, false, 0, "File 0.php"},
        {"http://h/a/b/c.html", 3, false, 0, "a-b-c.html.html"},
        {"http://h/c.gif", 3, false, 0, "c.gif.gif"},
        {"http://h/page", 3, false, 0, "page.html"},
        {"http://user:secret@h/a/doc.pdf", 1, false, 0, "doc.pdf"},
        {"host.example/only.txt", 1, false, 0, "only.txt"},
        {"http://h/keep.txt", 9, false, 0, "keep.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MakeFileName(c.url, c.position, SNaming{c.mode, c.query}), c.name);
    }
}

TEST(BatchFileName, TitleModeUsesTheTitleAndTheURLsExtension)
{
    const batch_names::TitleSource titles = [](const std::string& inURL, const std::string&)
    { return inURL.find("titled") != std::string::npos ? std::string("News / Today") : std::string(); };
    EXPECT_EQ(MakeFileName("http://h/titled/a.htm", 0, SNaming{4, false}, titles), "News - Today.htm");
    EXPECT_EQ(MakeFileName("http://h/titled/", 0, SNaming{4, false}, titles), "News - Today.html");
    EXPECT_EQ(MakeFileName("http://h/plain/a.htm", 0, SNaming{4, false}, titles), "a.htm");
}

TEST(BatchFileName, HostileNamesStayOneEntryOfTheFolder)
{
    const std::string longUTF8 = std::string(300, 'a').replace(250, 4, "\xC3\xA9\xC3\xA9");
    struct Case
    {
        std::string url;
        std::string name;
    };
    const Case cases[] = {
        {"http://h/..", "_.."},
        {"http://h/a/%2E%2E", "_.."},
        {"http://h/%2E", "_."},
        {"http://h/..%2F..%2Fetc%2Fpasswd", "..-..-etc-passwd"},
        {"http://h/a%00b.txt", "a-b.txt"},
        {"http://h/new%0Aline.txt", "new_line.txt"},
        {"http://h/bad%zz.txt", "bad%zz.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(MakeFileName(c.url, 0, SNaming{1, false}), c.name);
    }
    // Long names: at most 255 bytes, never a cut character, the extension kept.
    const std::string name = MakeFileName("http://h/" + longUTF8 + ".jpeg", 0, SNaming{1, false});
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(name.ends_with(".jpeg"));
    const std::string stem = name.substr(0, name.size() - 5);
    EXPECT_NE(static_cast<unsigned char>(stem.back()) & 0xC0, 0xC0) << "a lead byte without its follower";
}

TEST(BatchURLLogin, IsTakenOutOfTheURLAndMaskedInLogs)
{
    struct Case
    {
        const char* url;
        const char* bare;
        const char* user;
        const char* password;
        const char* masked;
        const char* stored; // as the settings file keeps it
    };
    const Case cases[] = {
        {"http://ann:pw@h/x", "http://h/x", "ann", "pw", "http://ann:***@h/x", "http://ann@h/x"},
        {"https://ann@h:8080/", "https://h:8080/", "ann", "", "https://ann:***@h:8080/",
         "https://ann@h:8080/"},
        // The password is the same text as the scheme: only the authority changes.
        {"http://http:http@h/http", "http://h/http", "http", "http", "http://http:***@h/http",
         "http://http@h/http"},
        {"http://a%40b:p%3Aw@h/", "http://h/", "a@b", "p:w", "http://a@b:***@h/", "http://a%40b@h/"},
        {"http://h/path@not-a-login", "http://h/path@not-a-login", "", "", "http://h/path@not-a-login",
         "http://h/path@not-a-login"},
        {"no scheme@h", "no scheme@h", "", "", "no scheme@h", "no scheme@h"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        std::string user, password;
        EXPECT_EQ(batch_names::StripCredentials(c.url, &user, &password), c.bare);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(batch_names::MaskCredentials(c.url), c.masked);
        EXPECT_EQ(batch_names::WithoutPassword(c.url), c.stored);
    }
}

TEST(BatchTypedURL, IsKeptWithoutItsLoginAndOnlyForSchemesARunFetches)
{
    struct Case
    {
        const char* typed;
        const char* kept; // empty: refused
        bool loginDropped;
        const char* problem;
    };
    const Case cases[] = {
        {"  https://Host.example/a b.html\t", "https://Host.example/a b.html", false, ""},
        {"HTTP://h/x", "HTTP://h/x", false, ""},
        {"ftp://h/file.zip", "ftp://h/file.zip", false, ""},
        {"http://ann:pw@h/x", "http://h/x", true, ""},
        {"https://ann@h:8443/", "https://h:8443/", true, ""},
        // No scheme: kept so (a run reads it as http), a port is no scheme, a login still goes.
        {"h.example/page", "h.example/page", false, ""},
        {"h.example:8080/page", "h.example:8080/page", false, ""},
        {"ann:pw@h.example/page", "h.example/page", true, ""},
        {"javascript:alert(1)", "", false, "Only http, https and ftp URLs can be downloaded."},
        {"file:///etc/passwd", "", false, "Only http, https and ftp URLs can be downloaded."},
        {"mailto:ann", "", false, "Only http, https and ftp URLs can be downloaded."},
        {"http:/h/x", "", false, "The URL has no host."},
        {"http://", "", false, "The URL has no host."},
        {"https://ann:pw@/x", "", false, "The URL has no host."},
        {"   ", "", false, "The URL is empty."},
        {"http://h/a\rb", "", false, "The URL holds a control character."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const batch_names::SCheckedURL checked = batch_names::CheckTypedURL(c.typed);
        EXPECT_EQ(checked.mURL, c.kept);
        EXPECT_EQ(checked.mProblem, c.problem);
        if (*c.kept)
        {
            EXPECT_EQ(checked.mLoginDropped, c.loginDropped);
        }
    }
}

class BatchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mSandbox.Root() / "downloads";
        fs::create_directories(mFolder);
        mDescriptor = batch_files::OpenFolder(mFolder.string());
        ASSERT_TRUE(mDescriptor.IsOpen());
    }
    batch_files::SResult Save(const std::string& inName, const std::string& inBody, bool inRename)
    {
        return batch_files::SaveFile(
            mDescriptor.Get(), inName, inRename,
            [&](const std::function<bool(const char*, std::size_t)>& inSink)
            { return inSink(inBody.data(), inBody.size()); },
            "http://h/" + inName);
    }
    static std::string Read(const fs::path& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t CountEntries() const
    {
        return std::size_t(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()));
    }

    testing_support::Sandbox mSandbox;
    fs::path mFolder;
    CFileDescriptor mDescriptor;
};

TEST_F(BatchFolder, SavesWithTheUmaskAndTheSourceURLAndNeverReplaces)
{
    const mode_t old = umask(027);
    const auto saved = Save("a.txt", "first", false);
    umask(old);
    ASSERT_EQ(saved.mOutcome, batch_files::EOutcome::kSaved);
    struct stat info
    {
    };
    ASSERT_EQ(stat((mFolder / "a.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    char origin[256] = {};
    const ssize_t length =
        getxattr((mFolder / "a.txt").c_str(), "user.xdg.origin.url", origin, sizeof origin);
    if (length >= 0) // file systems without user attributes keep the file all the same
    {
        EXPECT_EQ(std::string(origin, std::size_t(length)), "http://h/a.txt");
    }

    // Taken: kept as it was, or saved beside it under a unique name.
    EXPECT_EQ(Save("a.txt", "second", false).mOutcome, batch_files::EOutcome::kExists);
    EXPECT_EQ(Read(mFolder / "a.txt"), "first");
    const auto renamed = Save("a.txt", "third", true);
    ASSERT_EQ(renamed.mOutcome, batch_files::EOutcome::kSaved);
    EXPECT_NE(renamed.mName, "a.txt");
    EXPECT_TRUE(renamed.mName.starts_with("a - ") && renamed.mName.ends_with(".txt")) << renamed.mName;
    EXPECT_EQ(Read(mFolder / renamed.mName), "third");
    EXPECT_EQ(CountEntries(), 2u) << "no temporary file left behind";
}

TEST_F(BatchFolder, APlantedLinkIsNeverFollowed)
{
    const fs::path outside = mSandbox.Root() / "outside.txt";
    std::ofstream(outside) << "untouched";
    fs::create_symlink(outside, mFolder / "x.txt");
    EXPECT_EQ(Save("x.txt", "evil", false).mOutcome, batch_files::EOutcome::kExists);
    const auto renamed = Save("x.txt", "evil", true);
    EXPECT_EQ(renamed.mOutcome, batch_files::EOutcome::kSaved);
    EXPECT_EQ(Read(outside), "untouched");
    EXPECT_TRUE(fs::is_symlink(mFolder / "x.txt"));
    for (const char* bad : {"", ".", "..", "a/b"})
        EXPECT_EQ(Save(bad, "x", true).mOutcome, batch_files::EOutcome::kFailed) << bad;
}

TEST_F(BatchFolder, AFailedWriteLeavesNothingAndSaysWhy)
{
    const auto result = batch_files::SaveFile(
        mDescriptor.Get(), "broken.bin", false,
        [](const std::function<bool(const char*, std::size_t)>& inSink)
        {
            inSink("part", 4);
            return false; // the body could not be read whole
        },
        "http://h/broken.bin");
    EXPECT_EQ(result.mOutcome, batch_files::EOutcome::kFailed);
    EXPECT_NE(result.mError, 0);
    EXPECT_EQ(CountEntries(), 0u);
}

TEST(BatchImportFilters, ExtensionsAndMIMETypesDecide)
{
    int heads = 0;
    const auto contentType = [&](const std::string& inURL)
    {
        ++heads;
        return inURL.find("img") != std::string::npos ? std::string("image/PNG; charset=x") : std::string();
    };
    struct Case
    {
        const char* mime;
        const char* extensions;
        const char* url;
        bool passes;
        int heads;
    };
    const Case cases[] = {
        {"", "", "http://h/anything", true, 0},
        {"", "jpg", "http://h/photo.JPG", true, 0},
        {"", "jpg", "http://h/photo.jpeg", false, 0},
        {"", ".jpg", "http://h/photo.jpg", false, 0},
        {"", "  gif   jpg ", "http://h/p.jpg?x=1", true, 0},
        {"", "jpg", "http://h.jpg/", false, 0},
        {"image/png", "", "http://h/img", true, 1},
        {"image/png", "", "http://h/page", false, 1},
        {"image/png", "jpg", "http://h/a.jpg", true, 0},
        {"image/png", "jpg", "http://h/img.gif", true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mime) + "|" + c.extensions + "|" + c.url);
        batch_imports::CImportFilters filters;
        filters.SetMIMEText(c.mime);
        filters.SetExtensionText(c.extensions);
        heads = 0;
        EXPECT_EQ(filters.Passes(c.url, contentType), c.passes);
        EXPECT_EQ(heads, c.heads);
    }
}

TEST(BatchImportHTML, BaseHrefAndLinks)
{
    EXPECT_EQ(
        batch_imports::FindBaseHref("<HTML><HEAD><title>t</title><BASE HREF=\"http://b.example/d/\"></HEAD>"),
        "http://b.example/d/");
    EXPECT_EQ(batch_imports::FindBaseHref("<html><head></head><body><base href=\"http://late/\"></body>"),
              "");
    EXPECT_EQ(batch_imports::FindBaseHref("<html><body>no head</body>"), "");
    EXPECT_TRUE(batch_imports::LooksLikeHTML("x <!doctype html>"));
    EXPECT_FALSE(batch_imports::LooksLikeHTML("http://plain/text"));

    const auto links = batch_imports::CollectLinks(
        "<html><head><base href=\"http://b.example/d/\"></head><body><a href=\"x.html\">x</a> "
        "<img src=\"/i.png\"><a href=\"x.html\">again</a></body></html>",
        "http://b.example/d/");
    ASSERT_GE(links.size(), 2u);
    EXPECT_NE(std::find(links.begin(), links.end(), "http://b.example/d/x.html"), links.end());
    EXPECT_NE(std::find(links.begin(), links.end(), "http://b.example/i.png"), links.end());
    EXPECT_EQ(std::count(links.begin(), links.end(), "http://b.example/d/x.html"), 1);
}

TEST(BatchImportPlainText, LinesFromTheSchemeToTheLineEndThenWords)
{
    std::vector<std::string> tested;
    const auto found = batch_imports::PlainTextURLs("see http://a.example/one two http://a.example/two\r\n"
                                                    "https://s.example/secure\n"
                                                    "plain (www.example.com/page.html)\r"
                                                    "HTTP://upper.example/x",
                                                    [&](const std::string& inURL)
                                                    {
                                                        tested.push_back(inURL);
                                                        return inURL.find("secure") == std::string::npos;
                                                    });
    std::vector<std::string> urls;
    for (const auto& candidate : found)
        urls.push_back(candidate.mURL + (candidate.mPassed ? "" : " (failed)") +
                       (candidate.mLogged ? "" : " (word)"));
    std::string all;
    for (const auto& url : urls)
        all += url + "\n";
    ASSERT_GE(urls.size(), 4u) << all;
    EXPECT_EQ(urls[0], "http://a.example/one two http://a.example/two");
    EXPECT_EQ(urls[1], "http://upper.example/x");
    EXPECT_EQ(urls[2], "https://s.example/secure (failed)");
    EXPECT_EQ(tested.size(), 3u) << "words are added unfiltered";
    EXPECT_NE(std::find_if(urls.begin() + 3, urls.end(),
                           [](const std::string& inURL)
                           { return inURL.find("www.example.com/page.html") != std::string::npos; }),
              urls.end());
}

TEST(BatchImportDroppedText, EveryNonEmptyLineUnchanged)
{
    EXPECT_EQ(batch_imports::TextLines("a b\r\nc\n\nd"), (std::vector<std::string>{"a b", "c", "d"}));
    EXPECT_EQ(batch_imports::TextLines("one\rtwo\r"), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(batch_imports::TextLines("").empty());
}

TEST(BatchImportHistory, ReadsTheHistoryListAndSkipsWhatIsNotAnItem)
{
    std::ifstream in(fs::path(GRABBER_FIXTURES) / "History.plist", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto items = batch_imports::ParseHistory(bytes);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mURL, "http://example.org/a.html");
    ASSERT_TRUE(items[0].mVisited.has_value());
    EXPECT_DOUBLE_EQ(*items[0].mVisited, 787489200.5);
    EXPECT_EQ(items[0].mTitle.value_or(""), "Caf&eacute; A/B");
    EXPECT_EQ(items[1].mURL, "http://example.org/b.jpg");
    EXPECT_FALSE(items[1].mVisited.has_value());
    EXPECT_FALSE(items[1].mTitle.has_value());
    EXPECT_TRUE(batch_imports::ParseHistory("not a list").empty());
    EXPECT_TRUE(batch_imports::ParseHistory("").empty());
}

TEST(BatchList, DeletingRemovesEqualEntriesAndTheListSurvivesARestart)
{
    testing_support::Sandbox sandbox;
    {
        CBatchList list;
        list.Add({"http://a/", ""});
        list.Add({"http://b/", "2026-01-02 03:04:05 +0000"});
        list.Add({"http://a/", ""});
        list.Add({"http://c/", ""});
        list.RemoveRows({2});
        ASSERT_EQ(list.Count(), 2u);
        EXPECT_EQ(list.At(0).mURL, "http://b/");
        list.Add({"http://\xC3\xA9t\xC3\xA9/", ""});
        list.Titles()["http://b/"] = "B title";
        list.Names()["http://c/"] = "C link";
        list.Save();
    }
    CBatchList restored;
    restored.Restore();
    ASSERT_EQ(restored.Count(), 3u);
    EXPECT_EQ(restored.At(0), (SBatchEntry{"http://b/", "2026-01-02 03:04:05 +0000"}));
    EXPECT_EQ(restored.At(2).mURL, "http://\xC3\xA9t\xC3\xA9/");
    EXPECT_EQ(restored.Titles().at("http://b/"), "B title");
    EXPECT_EQ(restored.Names().at("http://c/"), "C link");
    EXPECT_EQ(restored.GetCode(2), 0);

    // A password in a URL serves the run but is never written to the settings
    // file; the user's name stays.
    restored.Add({"http://ann:s3cret@d.example/x", ""});
    restored.Titles()["http://ann:s3cret@d.example/x"] = "D title";
    restored.Save();
    {
        CBatchList again;
        again.Restore();
        ASSERT_EQ(again.Count(), 4u);
        EXPECT_EQ(again.At(3).mURL, "http://ann@d.example/x");
        EXPECT_EQ(again.Titles().at("http://ann@d.example/x"), "D title");
    }
    for (const auto& file : std::filesystem::recursive_directory_iterator(sandbox.Home()))
        if (file.is_regular_file())
        {
            EXPECT_EQ(testing_support::FileText(file.path()).find("s3cret"), std::string::npos)
                << file.path();
        }
    restored.RemoveRows({3});

    // An empty list removes what was stored.
    restored.Clear();
    restored.Save();
    CBatchList empty;
    empty.Restore();
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Titles().empty());
}
