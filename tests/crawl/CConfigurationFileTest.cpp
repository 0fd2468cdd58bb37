/*
 * Exercises configurations as files: a record is written as text, read back, reported on, and its
 * file is created, listed, renamed, duplicated and deleted by name. FillWithOtherValues supplies a
 * record that differs from the default, so a field lost between writing and reading shows up when
 * Equals compares the two. Entry builds the bytes of a file by hand for input the writer would not
 * produce. Passwords take another path: saving puts them in the secret service, where ItemCount
 * looks for them, and loading joins them to the record again. Both the harness and the desktop
 * services are set up by static initialisers, before a test runs.
 */
#include "CConfiguration.h"

#include "CTextBuffer.h"
#include "ConfigurationFiles.h"
#include "ConfigurationFixture.h"
#include "ConfigurationPasswords.h"
#include "InstallDesktopServices.h"
#include "Keychain.h"
#include "SecretServiceHarness.h"

#include <sys/stat.h>

using testing_support::SecretServiceHarness;

namespace
{
// The passwords go to a real secret service of the test's own, through the
// desktop's services as in the program.
[[maybe_unused]] const auto* const gHarness = ::testing::AddGlobalTestEnvironment(new SecretServiceHarness);
// The comma expression makes the call part of a static initialiser, so it runs before main. It
// stands after gHarness because initialisers within one source file run in the order they are
// written. Registering the harness only hands it to GoogleTest, which calls its SetUp later, when
// the tests are run.
[[maybe_unused]] const bool gDesktopServices = (InstallDesktopServices(), true);

// The two bytes end an entry only as a pair. Either may occur alone within a value: the start
// message in FillWithOtherValues has a lone \xA5 and several lone returns, and must still load
// equal.
constexpr const char* kEnd = "\xA5\r";

// The first blank parts key from value, so a value may hold blanks itself. Entry("timeout", "45")
// gives "timeout 45" followed by the two end bytes.
std::string Entry(const std::string& inKey, const std::string& inValue)
{
    return inKey + " " + inValue + kEnd;
}

// A record with no field at its default.
void FillWithOtherValues(CConfiguration& c)
{
    c.directoryDepth = 4;
    c.linkDepth = -7;
    c.saveAction = 2;
    c.useRobotsTxt = c.allowSecondaryDomains = c.removeJavaScript = true;
    c.useCookies = false;
    c.checkFileModificationDates = c.useServerContentType = c.ignoreDynamicURLs = c.grabOffsiteURLs = true;
    // The hosts go in through the setter as one list. One of them has a port, so the colon must
    // survive the trip through the file too.
    CFixedStringList hosts;
    hosts.Append("cdn.example.com");
    hosts.Append("img.example.org:8080");
    c.SetOffsiteHosts(hosts);
    c.remapURLs = c.remapAllPHP = c.relinkURLs = c.checkForRedirection = c.alwaysUseExtension = false;
    c.remapSecondaryDomains = c.crawlSecondaryDomains = c.setExtensionFromContentType = true;
    c.pauseSeconds = 3;
    c.yieldQuantum = 25;
    c.timeout = 120;
    c.indexFilename = "default.htm";
    c.extension = ".htm";
    c.localPath = ("/srv/mirror/" + std::string(2000, 'p')).c_str(); // long paths are kept whole
    c.host = "www.example.com";
    c.remotePath = "/pub/files";
    c.name = "archive";
    c.password = "general secret";
    c.siteLogin.siteUsername = "site user";
    // The byte above 0x7F checks that a password which is not plain ASCII comes back from the
    // secret service with the same bytes.
    c.siteLogin.sitePassword = "site secret \xA9";
    AddRealm(c, "Members Area", "alice", "realm secret one");
    // The empty user is deliberate: the realm is then written as "Staff" and two tabs, and its
    // password is filed under an account that ends in a tab.
    AddRealm(c, "Staff", "", "realm secret two");
    c.form.formURL = "http://www.example.com/login";
    c.form.formActionURL = "http://www.example.com/login.cgi?step=2";
    c.form.method = CFormSettings::kMethodGET;
    c.form.inputItemList.Append(CInputItem{"user", "alice"});
    // One item lacks a name and the next lacks a value, so both halves must keep their place
    // around the tab even when empty.
    c.form.inputItemList.Append(CInputItem{"", "anonymous value"});
    c.form.inputItemList.Append(CInputItem{"remember", ""});
    c.grabFilters.filenameContains.Append("report");
    c.grabFilters.pathDoesNotEndWith.Append("tmp");
    // Larger than 4,294,967,295, so a size passed through 32 bits on its way to or from the text
    // would come back changed.
    c.grabFilters.sizeGreaterThan = 5'000'000'000;
    c.grabFilters.afterDate = "2024-01-31";
    c.grabFilters.pathToScript = "/home/u/filter script.sh";
    c.grabFilters.contentQuery.Append("invoice");
    // A type code is always four bytes; the trailing blank belongs to it and must not be trimmed
    // when the file is read.
    c.grabFilters.fileTypes.Append(FOUR_CHAR_CODE("PDF "));
    // The crawl set starts out with "text" in this list, so emptying it is what makes it differ
    // from the default.
    c.crawlFilters.mimeContains.Clear();
    c.crawlFilters.pathBeginsWith.Append("docs");
    // Zero is a real bound here. An unset bound is -1, so the two must stay distinct in the file.
    c.crawlFilters.sizeLessThan = 0;
    c.saveFilters.suffixIs.Append("jpg");
    c.saveFilters.suffixIs.Append(".png");
    c.saveFilters.mimeDoesNotContain.Append("video");
    c.saveFilters.beforeDate = "Jan 5, 2025";
    // Predicates are derived from the lists, so they are built only after the last change to the
    // filter sets. A list changed below these calls would not be reflected in them.
    c.grabFilters.BuildPredicates();
    c.crawlFilters.BuildPredicates();
    c.saveFilters.BuildPredicates();
    c.misc.logFolder = "/var/log/quillfin";
    c.misc.generateSiteMap = c.misc.extractEmailAddresses = c.misc.collectPages = c.misc.generateLog = true;
    c.misc.offsiteLinks = c.misc.errorLinks = c.misc.generateEmail = true;
    c.misc.includeAll = false;
    c.misc.siteMapFormat = 2;
    c.misc.siteMapSuffixMode = 3;
    c.misc.siteMapSuffixes.Append(".html");
    c.misc.siteMapSuffixes.Append(".php");
    c.misc.userAgent = "Mozilla/5.0 (test)";
    c.misc.mailTo = "me@example.com";
    c.misc.mailServer = "smtp.example.com";
    c.misc.replyTo = "crawler@example.com";
    // Holds single returns, an empty line and a lone \xA5, all of which must be read as part of
    // the message and not as the end of its entry.
    c.misc.startMessage.Assign("Starting\rline two \xA5 bullet\r\rend");
    c.misc.finishMessage.Assign("");
}

// Counts the items that match all three attributes. The account is the configuration's name, a
// slash and the field, as in "Site A/password"; for a realm it is name, "/realm/", realm, tab and
// user, as in "Keys/realm/Gone\teve".
int ItemCount(const std::string& inAccount)
{
    return SecretServiceHarness::Instance().CountItems(
        {{"service", "Quillfin"}, {"server", kConfigurationPasswordServer}, {"account", inAccount}});
}
} // namespace

class CConfigurationFileTest : public ConfigurationFixture
{
protected:
    // Joins the name as it stands, with no conversion of its encoding, so a test must pass the
    // bytes the file has on disk.
    std::filesystem::path FileOf(const char* inName) const { return ConfigurationsFolder() / inName; }
    // Goes round GetConfigurationFile, which creates a file that does not exist. That lets a test
    // call Load on a path where there is nothing.
    FSRef RefOf(const char* inName) const { return FSRef{FileOf(inName).string()}; }
};

// Pins the file format byte for byte. A change to the order, the keys or the default values
// written by WriteText has to be matched in the fixture file.
TEST_F(CConfigurationFileTest, DefaultRecordWritesTheFixtureBytes)
{
    mGlobals.Withdraw(); // no folders, no user agent: a record of fixed texts only
    const CConfiguration config;
    CTextBuffer text;
    config.WriteText(text);
    const std::string fixture =
        ReadBytes(std::filesystem::path(QUILLFIN_CRAWL_FIXTURES) / "default-configuration");
    ASSERT_FALSE(fixture.empty());
    EXPECT_EQ(text.View(), fixture);

    // Read back into a record that differs everywhere, it gives the default record.
    CConfiguration other;
    FillWithOtherValues(other);
    // ReadText takes the entries out of the buffer it is given, so it works on a copy. An empty
    // buffer afterwards shows that no entry was left over.
    CTextBuffer input(text);
    bool refused = false;
    other.ReadText(input, refused);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(other.Equals(config));
    EXPECT_TRUE(input.IsEmpty()); // every entry was read
}

TEST_F(CConfigurationFileTest, SavedAndLoadedRecordComparesEqualAndKeepsPasswordsOutOfTheFile)
{
    CConfiguration original;
    FillWithOtherValues(original);
    ASSERT_EQ(SaveConfiguration(original, "Site A"), noErr);

    const std::string bytes = ReadBytes(FileOf("Site A"));
    // The last needle is the common start of both realm passwords, so three searches cover all
    // four secrets.
    for (const char* secret : {"general secret", "site secret", "realm secret"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    // Tabs part the fields of a realm and commas part the realms. The place after the user stays
    // empty in the file; Staff has no user either, so its two tabs stand together.
    EXPECT_NE(bytes.find(Entry("realmList", "Members Area\talice\t,Staff\t\t")), std::string::npos);
    EXPECT_NE(bytes.find(Entry("method", "GET")), std::string::npos);
    EXPECT_NE(bytes.find(Entry("fileTypes", "PDF ")), std::string::npos);
    EXPECT_NE(bytes.find(Entry("sizeGreaterThan", "5000000000")), std::string::npos);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(FileOf("Site A").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ItemCount("Site A/password"), 1);
    EXPECT_EQ(ItemCount("Site A/realm/Staff\t"), 1);

    CConfiguration loaded;
    ASSERT_EQ(LoadNamedConfiguration(loaded, "Site A"), noErr);
    EXPECT_TRUE(loaded.Equals(original));
    EXPECT_STREQ(loaded.siteLogin.sitePassword, "site secret \xA9");
    // The crawl set has text in two lists, its own suffixes and the added "docs", after
    // mimeContains was cleared. The count of 2 therefore goes by lists in use, not by their items,
    // of which there are five.
    EXPECT_EQ(loaded.crawlFilters.positivePredicates.Count(), 2); // predicates follow the loaded lists

    // Saved again, the file does not change.
    ASSERT_EQ(SaveConfiguration(loaded, "Site A"), noErr);
    EXPECT_EQ(ReadBytes(FileOf("Site A")), bytes);
}

// Absent entries are treated in two ways: many fields fall to zero, false or empty, while some
// switches and filter lists keep what the record held before. Code that adds a field has to choose
// between the two.
TEST_F(CConfigurationFileTest, FileWithOneEntryGivesTheAbsentValues)
{
    WriteBytes(FileOf("Sparse"), Entry("timeout", "45"));
    CConfiguration config;
    ASSERT_EQ(LoadNamedConfiguration(config, "Sparse"), noErr);
    EXPECT_EQ(config.timeout, 45);
    EXPECT_EQ(config.directoryDepth, 0);
    EXPECT_EQ(config.linkDepth, 0);
    EXPECT_EQ(config.saveAction, 0);
    EXPECT_FALSE(config.useCookies);
    EXPECT_EQ(config.pauseSeconds, 0);
    EXPECT_EQ(config.yieldQuantum, 1); // never 0: the crawl divides by it
    // The switches a file may lack keep what the record held.
    EXPECT_TRUE(config.remapURLs && config.remapAllPHP && config.relinkURLs && config.checkForRedirection &&
                config.alwaysUseExtension);
    EXPECT_FALSE(config.remapSecondaryDomains || config.crawlSecondaryDomains ||
                 config.setExtensionFromContentType);
    EXPECT_TRUE(config.indexFilename.IsEmpty());
    EXPECT_TRUE(config.localPath.IsEmpty());
    // The crawl set keeps its lists but loses its codes; bounds unset.
    EXPECT_EQ(Items(config.crawlFilters.mimeContains), std::vector<std::string>{"text"});
    EXPECT_EQ(config.crawlFilters.suffixIs.Count(), 4);
    EXPECT_TRUE(config.crawlFilters.fileTypes.IsEmpty());
    EXPECT_EQ(config.crawlFilters.sizeLessThan, -1);
    EXPECT_EQ(config.crawlFilters.sizeGreaterThan, -1);
    EXPECT_TRUE(config.crawlFilters.otherPredicates.IsEmpty());
    EXPECT_EQ(config.form.method, CFormSettings::kMethodPOST);
    EXPECT_FALSE(config.misc.includeAll);
    EXPECT_TRUE(config.misc.startMessage.IsEmpty());
    EXPECT_TRUE(config.misc.userAgent.IsEmpty());

    // An empty or unreadable file reads the same way, timeout included.
    WriteBytes(FileOf("Empty"), "");
    CConfiguration empty;
    ASSERT_EQ(LoadNamedConfiguration(empty, "Empty"), noErr);
    EXPECT_EQ(empty.timeout, 30);
    EXPECT_EQ(empty.yieldQuantum, 1);
    CConfiguration unreadable;
    // Load reports the missing file and still resets the record to the absent values, as the
    // comparison below shows. LoadNamedConfiguration differs: for a missing name it returns noErr
    // and leaves the record alone.
    EXPECT_EQ(unreadable.Load(RefOf("Missing")), fnfErr);
    EXPECT_TRUE(unreadable.Equals(empty));
}

TEST_F(CConfigurationFileTest, RepeatedUnknownAndDamagedEntries)
{
    // Numbers are read from the front, past leading blanks and up to the first character that does
    // not fit: "  -12abc" gives -12, "12x" gives 12 and "abc" gives 0. The name is built with an
    // explicit length because a plain literal would end at its NUL. The last entry has no end
    // bytes on purpose.
    std::string text =
        Entry("frobnicate", "7") + Entry("suffixIs", "grab") + Entry("TIMEOUT", "45") +
        Entry("directoryDepth", "  -12abc") + Entry("linkDepth", "abc") + Entry("yieldQuantum", "0") +
        Entry("timeout", "-5") + Entry("useCookies", "257") + Entry("offsiteHosts", "a.example,,b.example,") +
        Entry("suffixIs", "crawl") + Entry("suffixIs", "save") + Entry("suffixIs", "extra") +
        Entry("fileTypes", "ab,TEXT,JPEG2") + Entry("sizeLessThan", "") + Entry("sizeGreaterThan", "12x") +
        Entry("realmList", "r1\tu1\t,r2,,\tu3") + Entry("inputItemList", "\tword,name\tvalue\tmore") +
        Entry("method", "get") + Entry("name", std::string("a\0b", 3)) +
        Entry("extension", "alwaysUseExtension 0") + "remapURLs 0" + kEnd + "timeout 9";
    WriteBytes(FileOf("Damaged"), text);
    CConfiguration config;
    ASSERT_EQ(LoadNamedConfiguration(config, "Damaged"), noErr);

    EXPECT_EQ(config.directoryDepth, -12);
    EXPECT_EQ(config.linkDepth, 0);
    EXPECT_EQ(config.yieldQuantum, 1);
    // Keys are matched exactly ("TIMEOUT" is not the timeout) and the unterminated
    // tail is no entry; an unusable timeout is the default.
    EXPECT_EQ(config.timeout, 30);
    EXPECT_TRUE(config.useCookies); // the low 8 bits of 257
    // Of the four pieces between and after the commas, the two empty ones are dropped. The count
    // is asserted first because the next line indexes the second host.
    ASSERT_EQ(config.offsiteHostCount, 2);
    EXPECT_STREQ(config.offsiteHosts[1], "b.example");
    // Each filter set takes the next occurrence of its key, in file order.
    EXPECT_EQ(Items(config.grabFilters.suffixIs), std::vector<std::string>{"grab"});
    EXPECT_EQ(Items(config.crawlFilters.suffixIs), std::vector<std::string>{"crawl"});
    EXPECT_EQ(Items(config.saveFilters.suffixIs), std::vector<std::string>{"save"});
    // Codes are fitted to four bytes: "ab" is filled with zero bytes to 0x61620000, not with
    // blanks, and "JPEG2" loses its fifth character.
    EXPECT_EQ(ToVector(config.grabFilters.fileTypes),
              (std::vector<OSType>{OSType('a') << 24 | OSType('b') << 16, FOUR_CHAR_CODE("TEXT"),
                                   FOUR_CHAR_CODE("JPEG")}));
    // An empty value means no bound, which is -1, whereas an empty or unreadable number elsewhere
    // may give 0.
    EXPECT_EQ(config.grabFilters.sizeLessThan, -1);
    EXPECT_EQ(config.grabFilters.sizeGreaterThan, 12);
    // Fields keep their places: a missing field is empty, never the next one's.
    ASSERT_EQ(config.siteLogin.realmList.Count(), 3);
    std::vector<CRealm> realms = ToVector(config.siteLogin.realmList);
    EXPECT_STREQ(realms[0].user, "u1");
    EXPECT_STREQ(realms[1].realm, "r2");
    EXPECT_TRUE(realms[1].user.IsEmpty());
    EXPECT_TRUE(realms[2].realm.IsEmpty());
    EXPECT_STREQ(realms[2].user, "u3");
    std::vector<CInputItem> items = ToVector(config.form.inputItemList);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (CInputItem{"", "word"}));
    // An item has two fields, so the text after the second tab, "more", is dropped.
    EXPECT_EQ(items[1], (CInputItem{"name", "value"}));
    EXPECT_EQ(config.form.method, CFormSettings::kMethodPOST); // only "GET" exactly is GET
    EXPECT_STREQ(config.name, "a b");                          // a NUL reads as a blank
    // A value holding another key's text is a value; the entry after it is read.
    EXPECT_STREQ(config.extension, "alwaysUseExtension 0");
    EXPECT_TRUE(config.alwaysUseExtension);
    EXPECT_FALSE(config.remapURLs);

    // What was loaded is saved whole and loads the same.
    ASSERT_EQ(SaveConfiguration(config, "Damaged"), noErr);
    CConfiguration again;
    ASSERT_EQ(LoadNamedConfiguration(again, "Damaged"), noErr);
    EXPECT_TRUE(again.Equals(config));
    const std::string saved = ReadBytes(FileOf("Damaged"));
    EXPECT_EQ(saved.find("frobnicate"), std::string::npos);
    // There are three filter sets, so the fourth suffixIs has no taker. Like the unknown key
    // above, it is not carried over, and saving a file therefore removes what the loader did not
    // use.
    EXPECT_EQ(saved.find("suffixIs extra"), std::string::npos);
}

TEST_F(CConfigurationFileTest, OverLongPathsAreRefusedNeverCut)
{
    // This path has 3001 characters and is refused, while the one of 2012 in FillWithOtherValues
    // is kept whole, so the limit lies between them.
    const std::string longPath = "/" + std::string(3000, 'x');
    WriteBytes(FileOf("Long"),
               Entry("localPath", longPath) + Entry("logFolder", "/ok") + Entry("formURL", longPath));
    CConfiguration config;
    EXPECT_EQ(config.Load(RefOf("Long")), kConfigurationValueTooLongErr);
    EXPECT_TRUE(config.localPath.IsEmpty());
    EXPECT_TRUE(config.form.formURL.IsEmpty());
    // The entry after the refused one is still applied. The error code thus means that some values
    // are missing, not that the record was left untouched.
    EXPECT_STREQ(config.misc.logFolder, "/ok");
}

TEST_F(CConfigurationFileTest, ShorterTextReplacesTheWholeFile)
{
    // The old content is far longer than the new text, so bytes left behind by a save that only
    // overwrote the beginning would show in the comparison.
    WriteBytes(FileOf("Short"), std::string(100000, '#'));
    CConfiguration config;
    ASSERT_EQ(SaveConfiguration(config, "Short"), noErr);
    CTextBuffer expected;
    config.WriteText(expected);
    EXPECT_EQ(ReadBytes(FileOf("Short")), expected.View());
}

TEST_F(CConfigurationFileTest, ReportPrintsEverySectionWithoutPasswords)
{
    CConfiguration config;
    FillWithOtherValues(config);
    CTextBuffer report;
    config.BuildReport(report);
    const std::string text(report.View());
    // With a start position of 0, rfind can match only at index 0, which makes this a test of how
    // the report begins.
    EXPECT_EQ(text.rfind("General\r\r\t\tdirectoryDepth : 4\r\r\t\tlinkDepth : -7\r\r", 0), 0u);
    std::size_t at = 0;
    for (const char* part :
         {"\t\tpassword : \r\r\t\tsiteUsername : site user\r\r\t\tsitePassword : \r\r",
          "\t\trealmList : Members Area\talice\t,Staff\t\t\r\r", "Grab filters\r\r",
          "\t\tfilenameContains : report\r\r", "Crawl filters\r\r", "Save filters\r\r",
          "\t\tsuffixIs : jpg,.png\r\r", "Miscellaneous\r\r", "\t\tlogFolder : /var/log/quillfin\r\r",
          "Input Items\r\r", "\t\tmethod : GET\r\r",
          "\t\tinputItemList : user\talice,\tanonymous value,remember\t\r\r"})
    {
        // Each search starts where the previous part was found, so the parts must appear in this
        // order. A heading such as "Save filters" thereby also fixes which set the suffixes below
        // it belong to.
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    // Every password in the record contains this word and no other field does, so one search
    // covers them all.
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

TEST_F(CConfigurationFileTest, NamesThatLeaveTheFolderAreRefused)
{
    FSRef file;
    // "Default" is reserved in whatever case it is written, and is answered with fnfErr, not with
    // the bdNamErr given for malformed names.
    EXPECT_EQ(GetConfigurationFile("Default", file), fnfErr);
    EXPECT_EQ(GetConfigurationFile("DEFAULT", file), fnfErr);
    for (const char* name : {"", ".", "..", "../escape", "a/b", ".hidden"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetConfigurationFile(name, file), bdNamErr);
        EXPECT_FALSE(ConfigurationFileExists(name));
        EXPECT_EQ(SaveConfiguration(CConfiguration(), name), bdNamErr);
    }
    // Had "../escape" been followed, the file would have appeared beside the configurations
    // folder, so its parent is searched as well.
    EXPECT_FALSE(std::filesystem::exists(ConfigurationsFolder().parent_path() / "escape"));
    // A folder or a link is no configuration file.
    std::filesystem::create_directory(FileOf("Folder"));
    std::filesystem::create_symlink("/etc/passwd", FileOf("Link"));
    EXPECT_EQ(GetConfigurationFile("Folder", file), notAFileErr);
    EXPECT_EQ(GetConfigurationFile("Link", file), notAFileErr);
    CConfiguration config;
    const CConfiguration before(config);
    // Loading through the link reports success but reads nothing. The caller learns of the refusal
    // only from GetConfigurationFile, which returned notAFileErr above.
    EXPECT_EQ(LoadNamedConfiguration(config, "Link"), noErr);
    EXPECT_TRUE(config.Equals(before));

    // A MacRoman name becomes a UTF-8 file name.
    ASSERT_EQ(GetConfigurationFile("Caf\x8E", file), noErr);
    // 0x8E is an accented e in MacRoman and C3 A9 is the same letter in UTF-8. The file exists
    // already because GetConfigurationFile creates it.
    EXPECT_TRUE(std::filesystem::exists(FileOf("Caf\xC3\xA9")));
    EXPECT_TRUE(ConfigurationFileExists("Caf\x8E"));
}

TEST_F(CConfigurationFileTest, FilesByName)
{
    int notices = 0;
    // A lambda without captures cannot use the local counter but can use a static. The pointer is
    // assigned separately, so it refers to the current counter even when the test is run
    // repeatedly in one process.
    static int* sNotices = nullptr;
    sNotices = &notices;
    SetDefaultConfigurationNotice([] { ++*sNotices; });
    CConfiguration config;
    // Saving under the reserved name succeeds without writing a file; the notice is the only sign
    // that something was asked for.
    EXPECT_EQ(SaveConfiguration(config, "Default"), noErr);
    EXPECT_EQ(notices, 1);
    // The notice is removed while the counter still exists; left in place, a later save to
    // "Default" would write through a pointer to a dead local.
    SetDefaultConfigurationNotice(nullptr);
    EXPECT_FALSE(std::filesystem::exists(FileOf("Default")));

    FSRef file;
    ASSERT_EQ(GetConfigurationFile("Beta", file), noErr);
    EXPECT_EQ(file.mPath, FileOf("Beta").string());
    // Asking for a file by name creates it empty, so a mere lookup has a lasting effect.
    // ConfigurationFileExists has none, as "Nowhere" shows at the end.
    EXPECT_EQ(std::filesystem::file_size(FileOf("Beta")), 0u);
    EXPECT_TRUE(ConfigurationFileExists("Beta"));
    // Apart from "Default", names are matched with their case.
    EXPECT_FALSE(ConfigurationFileExists("beta"));
    config.host = "alpha";
    ASSERT_EQ(SaveConfiguration(config, "alpha"), noErr);
    WriteBytes(FileOf(".quillfin-0123.tmp"), "x");
    std::filesystem::create_directory(FileOf("Folder"));
    CFixedStringList names;
    ASSERT_EQ(ListConfigurationNames(names), noErr);
    // The temporary file, whose name begins with a dot, and the folder are left out. The order
    // ignores case: by byte value "Beta" would come first, since B is 0x42 and a is 0x61.
    EXPECT_EQ(Items(names), (std::vector<std::string>{"alpha", "Beta"}));

    // Rename: never onto "Default" or an existing file.
    EXPECT_EQ(RenameConfigurationFile("alpha", "Default"), noErr);
    EXPECT_EQ(RenameConfigurationFile("alpha", "Beta"), noErr);
    EXPECT_TRUE(ConfigurationFileExists("alpha"));
    EXPECT_EQ(std::filesystem::file_size(FileOf("Beta")), 0u);
    EXPECT_EQ(RenameConfigurationFile("Missing", "Gamma"), fnfErr);
    EXPECT_FALSE(ConfigurationFileExists("Gamma"));
    ASSERT_EQ(RenameConfigurationFile("alpha", "Gamma"), noErr);
    EXPECT_FALSE(ConfigurationFileExists("alpha"));
    CConfiguration loaded;
    ASSERT_EQ(LoadNamedConfiguration(loaded, "Gamma"), noErr);
    EXPECT_STREQ(loaded.host, "alpha");

    // Duplicate: never onto an existing file, never from a missing one.
    const std::string gammaBytes = ReadBytes(FileOf("Gamma"));
    EXPECT_EQ(DuplicateConfigurationFile("Gamma", "Beta"), noErr);
    EXPECT_EQ(std::filesystem::file_size(FileOf("Beta")), 0u);
    // Unlike a rename, duplicating from a missing source reports no error.
    EXPECT_EQ(DuplicateConfigurationFile("Missing", "Delta"), noErr);
    EXPECT_FALSE(ConfigurationFileExists("Delta"));
    ASSERT_EQ(DuplicateConfigurationFile("Gamma", "Delta"), noErr);
    EXPECT_EQ(ReadBytes(FileOf("Delta")), gammaBytes);

    // Delete.
    EXPECT_EQ(DeleteConfigurationFile("Default"), fnfErr);
    EXPECT_EQ(DeleteConfigurationFile("Delta"), noErr);
    EXPECT_FALSE(ConfigurationFileExists("Delta"));
    // Deleting a file that is already gone succeeds, so a delete may be repeated.
    EXPECT_EQ(DeleteConfigurationFile("Delta"), noErr);

    // Loading "Default" or a missing name leaves the record as it was.
    CConfiguration untouched;
    untouched.host = "kept";
    EXPECT_EQ(LoadNamedConfiguration(untouched, "Default"), noErr);
    EXPECT_EQ(LoadNamedConfiguration(untouched, "Nowhere"), noErr);
    EXPECT_STREQ(untouched.host, "kept");
    EXPECT_FALSE(ConfigurationFileExists("Nowhere"));
}

TEST_F(CConfigurationFileTest, PasswordsFollowTheirFile)
{
    CConfiguration config;
    config.password = "pw";
    config.siteLogin.siteUsername = "user";
    config.siteLogin.sitePassword = "site pw";
    AddRealm(config, "Vault", "bob", "vault pw");
    AddRealm(config, "Gone", "eve", "gone pw");
    ASSERT_EQ(SaveConfiguration(config, "Keys"), noErr);
    EXPECT_EQ(ItemCount("Keys/realm/Gone\teve"), 1);

    // A realm dropped and a password cleared lose their items.
    config.siteLogin.realmList.Clear();
    // Vault returns unchanged after the list was cleared, so Gone is the only realm whose item the
    // next save has to remove.
    AddRealm(config, "Vault", "bob", "vault pw");
    config.password = "";
    ASSERT_EQ(SaveConfiguration(config, "Keys"), noErr);
    EXPECT_EQ(ItemCount("Keys/realm/Gone\teve"), 0);
    EXPECT_EQ(ItemCount("Keys/password"), 0);
    CConfiguration loaded;
    ASSERT_EQ(LoadNamedConfiguration(loaded, "Keys"), noErr);
    EXPECT_TRUE(loaded.password.IsEmpty());
    EXPECT_TRUE(loaded.Equals(config));

    // The copy must come first, while "Keys" still has its file and items; the rename then takes
    // both away from the old name.
    ASSERT_EQ(DuplicateConfigurationFile("Keys", "Copy"), noErr);
    ASSERT_EQ(RenameConfigurationFile("Keys", "Moved"), noErr);
    EXPECT_EQ(ItemCount("Keys/sitePassword"), 0);
    EXPECT_EQ(ItemCount("Keys/realm/Vault\tbob"), 0);
    for (const char* name : {"Copy", "Moved"})
    {
        SCOPED_TRACE(name);
        CConfiguration other;
        ASSERT_EQ(LoadNamedConfiguration(other, name), noErr);
        EXPECT_STREQ(other.siteLogin.sitePassword, "site pw");
        CFixedString256 user, password;
        ASSERT_TRUE(other.siteLogin.FindRealm("Vault", user, password));
        EXPECT_STREQ(password, "vault pw");
    }
    ASSERT_EQ(DeleteConfigurationFile("Moved"), noErr);
    EXPECT_EQ(ItemCount("Moved/sitePassword"), 0);
    EXPECT_EQ(ItemCount("Moved/realm/Vault\tbob"), 0);
    // Each name owns its own items, so deleting "Moved" must leave the passwords of "Copy", made
    // from the same source, in place.
    EXPECT_EQ(ItemCount("Copy/sitePassword"), 1);

    // A name in MacRoman and the same name in UTF-8 share their file and passwords.
    ASSERT_EQ(SaveConfiguration(config, "Caf\x8E"), noErr);
    CConfiguration spelled;
    ASSERT_EQ(LoadNamedConfiguration(spelled, "Caf\xC3\xA9"), noErr);
    EXPECT_STREQ(spelled.siteLogin.sitePassword, "site pw");

    // A password written in an older file is taken, and the next save moves it out.
    WriteBytes(FileOf("Old"), Entry("password", "clear text"));
    CConfiguration old;
    ASSERT_EQ(LoadNamedConfiguration(old, "Old"), noErr);
    EXPECT_STREQ(old.password, "clear text");
    ASSERT_EQ(SaveConfiguration(old, "Old"), noErr);
    EXPECT_EQ(ReadBytes(FileOf("Old")).find("clear text"), std::string::npos);
    CConfiguration reloaded;
    ASSERT_EQ(LoadNamedConfiguration(reloaded, "Old"), noErr);
    // The text is gone from the file by now, so this value can only have come from the secret
    // service.
    EXPECT_STREQ(reloaded.password, "clear text");
}
