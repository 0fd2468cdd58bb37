/*
 * Checks a crawl configuration record from construction to copying: the values a new record holds,
 * comparison over its fields and lists, assignment into separate storage, and the lookup of a
 * realm's login. A record reads the preferences and the globals while it is being constructed, so
 * a test has to set or withdraw them before it builds one. The defaults matter to the later tests
 * too, because the comparison test only works by moving each field away from its default.
 */
#include "CConfiguration.h"

#include "ConfigurationFixture.h"
#include "Preferences.h"

#include <functional>

using CConfigurationTest = ConfigurationFixture;

TEST_F(CConfigurationTest, NewRecordHoldsTheDefaults)
{
    const CConfiguration config;
    EXPECT_EQ(config.directoryDepth, 99);
    EXPECT_EQ(config.linkDepth, 99);
    EXPECT_EQ(config.saveAction, 1);
    EXPECT_TRUE(config.useCookies);
    EXPECT_FALSE(config.checkFileModificationDates);
    // Flags that share a default are joined in one expectation, so a failure here means at least
    // one of the five is off, without saying which.
    EXPECT_TRUE(config.remapURLs && config.remapAllPHP && config.relinkURLs && config.checkForRedirection &&
                config.alwaysUseExtension);
    EXPECT_FALSE(config.remapSecondaryDomains || config.crawlSecondaryDomains ||
                 config.setExtensionFromContentType);
    EXPECT_EQ(config.offsiteHostCount, 0);
    EXPECT_EQ(config.yieldQuantum, 10);
    EXPECT_EQ(config.timeout, 30);
    EXPECT_STREQ(config.indexFilename, "Index.html");
    EXPECT_STREQ(config.extension, ".html");

    // The download and log folders are the "Grabbed Files" folder, made when missing.
    EXPECT_TRUE(std::filesystem::is_directory(GrabbedFilesFolder()));
    EXPECT_EQ(config.localPath.View(), GrabbedFilesFolder().string());
    EXPECT_EQ(config.misc.logFolder.View(), GrabbedFilesFolder().string());
    EXPECT_EQ(mGlobals->mGrabbedFilesPath.View(), GrabbedFilesFolder().string());
    EXPECT_STREQ(config.misc.userAgent, "Quillfin/4.2 (X11; Linux; en)");

    // Stops the test on a wrong count, because the indexes below reach up to 14 and would
    // otherwise run past the end of the vector.
    ASSERT_EQ(config.delimiterList.Count(), 15);
    std::vector<CDelimiterPair> pairs = ToVector(config.delimiterList);
    EXPECT_EQ(pairs[0], CDelimiterPair("HREF=\"", "\"", true));
    EXPECT_EQ(pairs[4], CDelimiterPair("SRC=", " ", true));
    // The default list holds the same pair at positions 4 and 13. Dropping the duplicate would
    // change the count and move the last pair from 14 to 13.
    EXPECT_EQ(pairs[13], pairs[4]);
    EXPECT_EQ(pairs[7], CDelimiterPair("option value=\"", "\"", false));
    EXPECT_EQ(pairs[8], CDelimiterPair("option value='", "'", false));
    // An unquoted attribute ends at a space, where the quoted forms above end at their own quote
    // mark.
    EXPECT_EQ(pairs[14], CDelimiterPair("background=", " ", true));

    EXPECT_EQ(config.form.method, CFormSettings::kMethodPOST);
    EXPECT_EQ(config.misc.startMessage.View(), "Quillfin is starting to crawl.");
    EXPECT_EQ(config.misc.finishMessage.View(), "Quillfin has finished a crawl.");
    EXPECT_TRUE(config.misc.includeAll);
    EXPECT_EQ(config.misc.siteMapFormat, 1);

    const CFilterSet& crawl = config.crawlFilters;
    EXPECT_EQ(Items(crawl.mimeContains), std::vector<std::string>{"text"});
    EXPECT_EQ(Items(crawl.suffixIsNot), (std::vector<std::string>{".psd", ".dmg", ".swf", ".flv", ".wmv"}));
    EXPECT_EQ(Items(crawl.suffixIs), (std::vector<std::string>{".css", ".js", ".rss", ".xml"}));
    EXPECT_EQ(ToVector(crawl.fileTypes),
              (std::vector<OSType>{FOUR_CHAR_CODE("text"), FOUR_CHAR_CODE("TEXT")}));
    EXPECT_EQ(crawl.sizeLessThan, -1);
    // The constructor has already built the predicates. The counts agree with one for each filled
    // list: mimeContains and suffixIs are positive, suffixIsNot is negative, and fileTypes falls
    // under the others.
    EXPECT_EQ(crawl.positivePredicates.Count(), 2);
    EXPECT_EQ(crawl.negativePredicates.Count(), 1);
    EXPECT_EQ(crawl.otherPredicates.Count(), 1);
    // Only the crawl filters get special defaults; the grab and save filters equal a plain
    // CFilterSet.
    EXPECT_TRUE(config.grabFilters.Equals(CFilterSet()));
    EXPECT_TRUE(config.saveFilters.Equals(CFilterSet()));
}

TEST_F(CConfigurationTest, DateCheckFollowsThePreferenceAndFoldersCanBeMissing)
{
    // The preference is text and is read at construction, so each check builds a fresh record.
    // "true" turns the check on, while "yes" leaves it off.
    SetPreference("true", kPrefCheckFileModificationDates);
    EXPECT_TRUE(CConfiguration().checkFileModificationDates);
    SetPreference("yes", kPrefCheckFileModificationDates);
    EXPECT_FALSE(CConfiguration().checkFileModificationDates);

    // With the globals gone, construction still succeeds, and the values taken from them stay
    // empty.
    mGlobals.Withdraw();
    const CConfiguration lonely;
    EXPECT_TRUE(lonely.localPath.IsEmpty());
    EXPECT_TRUE(lonely.misc.logFolder.IsEmpty());
    EXPECT_TRUE(lonely.misc.userAgent.IsEmpty());
}

TEST_F(CConfigurationTest, EveryFieldTakesPartInTheComparison)
{
    const CConfiguration base;
    EXPECT_TRUE(base.Equals(CConfiguration()));
    EXPECT_TRUE(base.Equals(base));

    // Each entry makes one change that must differ from the default, such as a timeout of 31
    // against 30. A new field needs an entry of its own here, or leaving it out of Equals or
    // Assign would go unnoticed.
    const std::function<void(CConfiguration&)> changes[] = {
        [](CConfiguration& c) { c.directoryDepth = 3; },
        [](CConfiguration& c) { c.linkDepth = 2; },
        [](CConfiguration& c) { c.saveAction = 2; },
        [](CConfiguration& c) { c.useRobotsTxt = true; },
        [](CConfiguration& c) { c.allowSecondaryDomains = true; },
        [](CConfiguration& c) { c.removeJavaScript = true; },
        [](CConfiguration& c) { c.useCookies = false; },
        [](CConfiguration& c) { c.checkFileModificationDates = true; },
        [](CConfiguration& c) { c.useServerContentType = true; },
        [](CConfiguration& c) { c.ignoreDynamicURLs = true; },
        [](CConfiguration& c) { c.grabOffsiteURLs = true; },
        [](CConfiguration& c)
        {
            CFixedStringList hosts;
            hosts.Append("cdn.example.com");
            // Goes through the setter because the hosts are held as an array with a separate
            // count, and the two must agree.
            c.SetOffsiteHosts(hosts);
        },
        [](CConfiguration& c) { c.remapURLs = false; },
        [](CConfiguration& c) { c.remapAllPHP = false; },
        [](CConfiguration& c) { c.relinkURLs = false; },
        [](CConfiguration& c) { c.checkForRedirection = false; },
        [](CConfiguration& c) { c.remapSecondaryDomains = true; },
        [](CConfiguration& c) { c.crawlSecondaryDomains = true; },
        [](CConfiguration& c) { c.setExtensionFromContentType = true; },
        [](CConfiguration& c) { c.alwaysUseExtension = false; },
        [](CConfiguration& c) { c.pauseSeconds = 1; },
        [](CConfiguration& c) { c.yieldQuantum = 11; },
        [](CConfiguration& c) { c.timeout = 31; },
        [](CConfiguration& c) { c.indexFilename = "index.html"; },
        [](CConfiguration& c) { c.extension = ".htm"; },
        [](CConfiguration& c) { c.localPath = "/tmp"; },
        [](CConfiguration& c) { c.host = "h"; },
        [](CConfiguration& c) { c.remotePath = "/r"; },
        [](CConfiguration& c) { c.name = "n"; },
        [](CConfiguration& c) { c.password = "p"; },
        [](CConfiguration& c) { c.delimiterList.Append(CDelimiterPair("a", "b", true)); },
        [](CConfiguration& c) { c.delimiterList.Head()->mValue.use = false; },
        [](CConfiguration& c) { c.siteLogin.siteUsername = "u"; },
        [](CConfiguration& c) { c.siteLogin.sitePassword = "p"; },
        [](CConfiguration& c) { AddRealm(c, "r", "u", "p"); },
        [](CConfiguration& c) { c.form.formURL = "http://h/login"; },
        [](CConfiguration& c) { c.form.formActionURL = "http://h/do"; },
        [](CConfiguration& c) { c.form.method = CFormSettings::kMethodGET; },
        [](CConfiguration& c) {
            c.form.inputItemList.Append(CInputItem{"n", "v"});
        },
        [](CConfiguration& c) { c.grabFilters.suffixIs.Append("x"); },
        [](CConfiguration& c) { c.crawlFilters.mimeContains.Clear(); },
        [](CConfiguration& c) { c.saveFilters.sizeLessThan = 5; },
        [](CConfiguration& c) { c.misc.logFolder = "/l"; },
        [](CConfiguration& c) { c.misc.generateSiteMap = true; },
        [](CConfiguration& c) { c.misc.siteMapFormat = 2; },
        [](CConfiguration& c) { c.misc.siteMapSuffixMode = 2; },
        [](CConfiguration& c) { c.misc.extractEmailAddresses = true; },
        [](CConfiguration& c) { c.misc.collectPages = true; },
        [](CConfiguration& c) { c.misc.generateLog = true; },
        [](CConfiguration& c) { c.misc.offsiteLinks = true; },
        [](CConfiguration& c) { c.misc.errorLinks = true; },
        [](CConfiguration& c) { c.misc.generateEmail = true; },
        [](CConfiguration& c) { c.misc.siteMapSuffixes.Append(".html"); },
        [](CConfiguration& c) { c.misc.includeAll = false; },
        [](CConfiguration& c) { c.misc.userAgent = "other"; },
        [](CConfiguration& c) { c.misc.mailTo = "a@b"; },
        [](CConfiguration& c) { c.misc.mailServer = "smtp"; },
        [](CConfiguration& c) { c.misc.replyTo = "c@d"; },
        [](CConfiguration& c) { c.misc.startMessage.Append("!"); },
        [](CConfiguration& c) { c.misc.finishMessage.Assign("Quillfin has finished a crawl!"); },
    };
    int index = 0;
    for (const auto& change : changes)
    {
        // The trace prints the position in the array, counted from 0: a failure marked 11 is the
        // offsite hosts entry.
        SCOPED_TRACE(index++);
        CConfiguration changed(base);
        // The copy must equal the base before the change, or the inequality below would prove
        // nothing about the changed field.
        ASSERT_TRUE(changed.Equals(base));
        change(changed);
        EXPECT_FALSE(changed.Equals(base));
        // Asked both ways round, since a comparison that walks only its own list would miss an
        // extra item at the end of the other.
        EXPECT_FALSE(base.Equals(changed));
        // Starts from the defaults, so a field that Assign skipped would keep its default and show
        // up as a difference.
        CConfiguration assigned;
        assigned.Assign(changed);
        EXPECT_TRUE(assigned.Equals(changed));
    }

    // Lists compare in order.
    CConfiguration a, b;
    // Both records hold the same two realms with the same logins, and only their order differs.
    AddRealm(a, "one", "u", "p");
    AddRealm(a, "two", "u", "p");
    AddRealm(b, "two", "u", "p");
    AddRealm(b, "one", "u", "p");
    EXPECT_FALSE(a.Equals(b));
}

TEST_F(CConfigurationTest, AssignCopiesIntoStorageOfItsOwn)
{
    auto copy = std::make_unique<CConfiguration>();
    CFixedStringList two;
    two.Append("a.example");
    two.Append("b.example");
    // The copy already owns two hosts, so the later assignment of five has to replace storage that
    // is too small.
    copy->SetOffsiteHosts(two);
    {
        // The source lives only in this block. Storage shared with it would be gone by the time
        // the copy is checked.
        CConfiguration source;
        CFixedStringList five;
        for (const char* host : {"h1", "h2", "h3", "h4", "h5"})
            five.Append(host);
        source.SetOffsiteHosts(five);
        AddRealm(source, "realm", "user", "secret");
        source.crawlFilters.pathContains.Append("docs");
        // Predicates don't follow the lists by themselves: after "docs" is added they must be
        // built again, which takes the positive ones from 2 to 3.
        source.crawlFilters.BuildPredicates();
        copy->Assign(source);
        // Changing the source after the assignment must not reach the copy, which still has to
        // report "h1" and one realm.
        source.offsiteHosts[0] = "changed";
        source.siteLogin.realmList.Clear();
    }
    ASSERT_EQ(copy->offsiteHostCount, 5);
    EXPECT_STREQ(copy->offsiteHosts[0], "h1");
    EXPECT_STREQ(copy->offsiteHosts[4], "h5");
    EXPECT_EQ(copy->siteLogin.realmList.Count(), 1);
    EXPECT_EQ(copy->crawlFilters.positivePredicates.Count(), 3); // predicates rebuilt for the copy

    // The snapshot is taken first, because comparing the record with itself after the
    // self-assignment would hide lost data. Assign must not release its storage before reading
    // from it.
    const CConfiguration before(*copy);
    copy->Assign(*copy);
    EXPECT_TRUE(copy->Equals(before));
}

TEST_F(CConfigurationTest, FindRealmTakesTheFirstExactMatch)
{
    CConfiguration config;
    AddRealm(config, "Members", "first", "one");
    AddRealm(config, "Members", "second", "two");
    AddRealm(config, "Staff", "boss", "three");
    // Both outputs start with a marker, so a failed lookup that writes to them can be seen.
    CFixedString256 user("untouched"), password("untouched");
    ASSERT_TRUE(config.siteLogin.FindRealm("Members", user, password));
    EXPECT_STREQ(user, "first");
    EXPECT_STREQ(password, "one");
    user = "untouched";
    // The whole name must match, including case: neither "members" nor the shorter "Member" finds
    // "Members", and the output keeps its marker.
    EXPECT_FALSE(config.siteLogin.FindRealm("members", user, password));
    EXPECT_FALSE(config.siteLogin.FindRealm("Member", user, password));
    EXPECT_STREQ(user, "untouched");
    ASSERT_TRUE(config.siteLogin.FindRealm("Staff", user, password));
    EXPECT_STREQ(password, "three");
}
