/*
 * Checks that preferences survive storage and come back through the right rule. Each test opens a
 * Sandbox before it touches a preference, then stores values with SetPreference or directly
 * through Core Foundation. It reads them back through the typed getters, through Get for the raw
 * text, or through RunTool, which asks a second process. The last two tests go past plain storing:
 * one plants a damaged file at the path from PreferencesFile, the other redirects XDG_CONFIG_DIRS
 * to steer where the shared domain lands.
 */
#include "Preferences.h"

#include "CFPreferences.h"
#include "ChildProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace
{
// Turns a missing value into the text "<absent>", so one string comparison tells a key that was
// never stored from one stored as "". The preferences tool prints the same marker, so results from
// both processes compare alike.
std::string Get(const char* inKey)
{
    // The caller owns the returned array, so it is held as char[] and released with delete[] after
    // the text has been copied into the result.
    std::unique_ptr<char[]> value(GetPreference(inKey));
    return value ? value.get() : "<absent>";
}

// Runs the preferences tool in its own process and returns what it printed.
std::string RunTool(std::vector<std::string> inArguments)
{
    // The program path becomes argument 0, so the tool finds "get" or "set" at argv[1] and the key
    // at argv[2].
    inArguments.insert(inArguments.begin(), PREFERENCES_TOOL);
    std::string output;
    const int status = testing_support::RunChild(inArguments, {}, &output);
    // A negative status means the child never ran. Any other nonzero status, such as the tool's 2
    // for bad usage, gives "<failed>", so a failure cannot pass for empty output.
    if (status < 0)
        return "<not started>";
    return status == 0 ? output : "<failed>";
}

// The path of the current user's any-host domain for this application. Tests use it to see whether
// a file was made and to put a damaged one in its place.
std::string PreferencesFile()
{
    return PreferencesDomainPath(kCFPreferencesCurrentApplication, kCFPreferencesCurrentUser,
                                 kCFPreferencesAnyHost);
}
} // namespace

// Every getter with nothing stored: its key's default.
TEST(Preferences, EveryGetterDefault)
{
    testing_support::Sandbox sandbox;
    struct Case
    {
        const char* name;
        std::function<SInt32()> get;
        SInt32 expected;
    };
    // Adapts a getter that writes through a pointer to the table's form, which returns the value.
    // The start value -99 is no key's default, so a getter that leaves its argument alone fails
    // the comparison.
    auto out = [](void (*getter)(SInt32*))
    {
        return [getter]
        {
            SInt32 value = -99;
            getter(&value);
            return value;
        };
    };
    // Results are compared as SInt32 whatever the getter returns, so false stands for 0 and true
    // for 1 next to the real numbers.
    const Case cases[] = {
        {"AutoRedirect", GetAutoRedirect, false},
        {"CheckFileModificationDates", GetCheckFileModificationDates, false},
        {"ClearBatchOnImport", GetClearBatchOnImport, true},
        {"CreateGoogleDownloadFolder", GetCreateGoogleDownloadFolder, true},
        {"CreateWebarchive", GetCreateWebarchive, false},
        {"DownloadFilename", GetDownloadFilename, 1},
        {"FixUnquotedAbsoluteSrcURLs", GetFixUnquotedAbsoluteSrcURLs, true},
        {"FullGrabCurrentMenuItems", GetFullGrabCurrentMenuItems, false},
        {"GenerateSitemap", GetGenerateSitemap, false},
        {"GetURLOpens", out(GetGetURLOpens), 1},
        {"GooglePages", GetGooglePages, 5},
        {"GrabAllHyperlinks", GetGrabAllHyperlinks, false},
        {"IncludeSearchArguments", GetIncludeSearchArguments, false},
        {"MediaGrabberImportIPhoto", GetMediaGrabberImportIPhoto, false},
        {"MediaGrabberRelinkAndRemap", GetMediaGrabberRelinkAndRemap, false},
        {"MessageRetries", GetMessageRetries, 0},
        {"MessageRetriesInterval", GetMessageRetriesInterval, 3},
        {"NetworkTimeout", GetNetworkTimeout, 15},
        {"OnlySaveWebloc", GetOnlySaveWebloc, false},
        {"OnlySearchTextFiles", GetOnlySearchTextFiles, true},
        {"OpenBatchWindowOnLaunch", GetOpenBatchWindowOnLaunch, false},
        {"OpenImageFile", GetOpenImageFile, false},
        {"PauseGrabberOnNetworkError", GetPauseGrabberOnNetworkError, false},
        {"Preview", [] { return SInt32(GetPreview(nullptr)); }, false},
        {"PreviewIn",
         []
         {
             SInt32 in = -99;
             GetPreview(&in);
             return in;
         },
         1},
        {"RenameDuplicates", GetRenameDuplicates, false},
        {"RestoreBatch", GetRestoreBatch, true},
        {"SaveAndRestoreSiteLinks", GetSaveAndRestoreSiteLinks, false},
        {"ShouldAddCustomIcon", GetShouldAddCustomIcon, false},
        {"StayInFolder", GetStayInFolder, false},
        {"UseURLDiskFile", GetUseURLDiskFile, false},
        {"BD_Display_Download_Filename",
         [] { return SInt32(GetSwitchPreference(kPrefBDDisplayDownloadFilename, ESwitchRule::PresentRule)); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), c.expected);
    }
    EXPECT_FALSE(fs::exists(PreferencesFile())); // reading creates nothing
}

// Rows for one key overwrite each other in the same sandbox, so a row depends only on the text it
// stores itself. An empty text is not the same as an absent one for every number: NetworkTimeout
// falls back to 15, but DownloadFilename gives 0 although its default is 1. Number texts are read
// up to the first byte that does not fit, so " 42 seconds" gives 42 and "abc" gives 0.
TEST(Preferences, StoredTextsFollowEachRule)
{
    testing_support::Sandbox sandbox;
    struct Case
    {
        const char* key;
        const char* stored;
        std::function<SInt32()> get;
        SInt32 expected;
    };
    const Case cases[] = {
        {kPrefPreview, "true", [] { return SInt32(GetPreview(nullptr)); }, true},
        {kPrefPreview, "TRUE", [] { return SInt32(GetPreview(nullptr)); }, false}, // exact comparison
        {kPrefRestoreBatch, "no", GetRestoreBatch, true},                          // false rule
        {kPrefRestoreBatch, "false", GetRestoreBatch, false},
        {kPrefBDDisplayDownloadFilename, "yes",
         [] { return SInt32(GetSwitchPreference(kPrefBDDisplayDownloadFilename, ESwitchRule::PresentRule)); },
         true},
        {kPrefBDDisplayDownloadFilename, "false",
         [] { return SInt32(GetSwitchPreference(kPrefBDDisplayDownloadFilename, ESwitchRule::PresentRule)); },
         false},
        {kPrefNetworkTimeout, "", GetNetworkTimeout, 15},
        {kPrefNetworkTimeout, "abc", GetNetworkTimeout, 0},
        {kPrefNetworkTimeout, " 42 seconds", GetNetworkTimeout, 42},
        {kPrefNetworkTimeout, "-3", GetNetworkTimeout, -3},
        {kPrefNetworkTimeout, "99999999999", GetNetworkTimeout, INT32_MAX},
        {kPrefMessageRetries, "", GetMessageRetries, 0},
        {kPrefMessageRetriesInterval, "", GetMessageRetriesInterval, 3},
        {kPrefDownloadFilename, "", GetDownloadFilename, 0},
        {kPrefGooglePages, "7", GetGooglePages, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.stored + "'");
        // The value comes first and the key second; both are char pointers, so swapping them would
        // still compile.
        EXPECT_EQ(SetPreference(c.stored, c.key), noErr);
        EXPECT_EQ(c.get(), c.expected);
    }
    // The number in Preview In comes back through the pointer, while the function's return value
    // is the separate Preview switch, so this key cannot use the table above.
    SetPreference("3", kPrefPreviewIn);
    SInt32 previewIn = 0;
    GetPreview(&previewIn);
    EXPECT_EQ(previewIn, 3);
}

TEST(Preferences, TextsKeepTheirBytes)
{
    testing_support::Sandbox sandbox;
    EXPECT_EQ(Get("Never Written"), "<absent>");
    SetPreference("", kPrefUsername);
    EXPECT_EQ(Get(kPrefUsername), ""); // empty, not absent
    // These bytes are MacRoman and not valid UTF-8, so they return unchanged only if storing and
    // reading both convert with the same encoding.
    const char macRoman[] = "Caf\x8E \xA5 \xDB";
    SetPreference(macRoman, kPrefMailRecipient);
    EXPECT_EQ(Get(kPrefMailRecipient), macRoman);
    // The key given as a length-prefixed string reads the same value.
    const unsigned char key[] = "\016Mail Recipient";
    // The octal \016 is 14, the length of "Mail Recipient". This picks the overload for unsigned
    // char, which takes the length from the first byte.
    std::unique_ptr<char[]> value(GetPreference(key));
    ASSERT_TRUE(value);
    EXPECT_STREQ(value.get(), macRoman);

    // Values stored directly by their owners: not text reads as absent, text that
    // MacRoman cannot hold as "".
    CFRef<CFStringRef> bookmarks(
        CFStringCreateWithCString(nullptr, kPrefShowBookmarks, kCFStringEncodingUTF8));
    // Written past SetPreference, which takes only text, to get a boolean under the key.
    CFPreferencesSetAppValue(bookmarks, kCFBooleanTrue, kCFPreferencesCurrentApplication);
    EXPECT_EQ(Get(kPrefShowBookmarks), "<absent>");
    CFRef<CFStringRef> terms(
        CFStringCreateWithCString(nullptr, kPrefLastGoogleImageSearchTerms, kCFStringEncodingUTF8));
    CFRef<CFStringRef> japanese(CFStringCreateWithCString(nullptr, "日本", kCFStringEncodingUTF8));
    CFPreferencesSetAppValue(terms, japanese.Get(), kCFPreferencesCurrentApplication);
    EXPECT_EQ(Get(kPrefLastGoogleImageSearchTerms), "");
}

TEST(Preferences, AnotherProcessReadsWhatOneWrote)
{
    testing_support::Sandbox sandbox;
    SetPreference("42", kPrefNetworkTimeout);
    SetPreference("Caf\x8E", kPrefUsername);
    // The tool prints the value without a line end, so the output equals the stored text exactly.
    EXPECT_EQ(RunTool({"get", kPrefNetworkTimeout}), "42");
    EXPECT_EQ(RunTool({"get", kPrefUsername}), "Caf\x8E");
    EXPECT_EQ(RunTool({"get", kPrefMailServer}), "<absent>");

    // A successful set prints nothing, and a failed or unstarted child would give one of RunTool's
    // markers, so "" proves the save.
    ASSERT_EQ(RunTool({"set", kPrefMailServer, "smtp.example.org"}), "");
    // This process sees another's save at its next synchronisation, and keeps its own values.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    EXPECT_EQ(Get(kPrefMailServer), "smtp.example.org");
    EXPECT_EQ(GetNetworkTimeout(), 42);
}

TEST(Preferences, DamagedFileGivesDefaultsAndIsKeptAside)
{
    testing_support::Sandbox sandbox;
    // An output stream does not create missing folders, so the parent must exist before the file
    // is written.
    fs::create_directories(fs::path(PreferencesFile()).parent_path());
    const std::string damaged = "\x01\x02 not a property list";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the first getter reads it.
    std::ofstream(PreferencesFile()) << damaged;
    // Capturing starts before the first read, because that read is what reports the damage.
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetNetworkTimeout(), 15);
    EXPECT_FALSE(GetAutoRedirect());
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find(PreferencesFile() + ".bad"), std::string::npos) << complaint;
    ASSERT_TRUE(fs::exists(PreferencesFile() + ".bad"));

    // Saving afterwards makes a good file and leaves the damaged one where it was put.
    SetPreference("true", kPrefAutoRedirect);
    EXPECT_TRUE(GetAutoRedirect());
    EXPECT_EQ(RunTool({"get", kPrefAutoRedirect}), "true");
    EXPECT_EQ(fs::file_size(PreferencesFile() + ".bad"), damaged.size());
}

// With the all-users switch the shared domain of this host is tried first; where
// it cannot be saved the value goes to the user's own domain.
TEST(Preferences, AllUsersSwitchFallsBackToTheUser)
{
    testing_support::Sandbox sandbox;
    const char* old = std::getenv("XDG_CONFIG_DIRS");
    // Copied because the later setenv calls may invalidate the pointer from getenv. Afterwards the
    // pointer is only tested for null, to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    // This folder does not exist yet; the save has to create it along with the levels below it.
    const fs::path shared = sandbox.Root() / "shared";
    ::setenv("XDG_CONFIG_DIRS", shared.c_str(), 1);
    SetPreference("everyone", kPrefDefaultConfiguration, true);
    EXPECT_TRUE(fs::is_directory(shared / "Quillfin/ByHost"));
    std::unique_ptr<char[]> value(GetPreference(kPrefDefaultConfiguration, true));
    EXPECT_STREQ(value.get(), "everyone");
    EXPECT_EQ(Get(kPrefDefaultConfiguration), "<absent>"); // not in the user's domain

    const fs::path blocker = sandbox.Root() / "blocker"; // a file where a folder must go
    std::ofstream(blocker) << "x";
    ::setenv("XDG_CONFIG_DIRS", blocker.c_str(), 1);
    SetPreference("mine", kPrefDefaultConfiguration, true);
    EXPECT_EQ(Get(kPrefDefaultConfiguration), "mine");
    // Reading with the switch also falls back, so the caller gets the value back without knowing
    // which domain took it.
    value.reset(GetPreference(kPrefDefaultConfiguration, true));
    EXPECT_STREQ(value.get(), "mine");
    EXPECT_FALSE(CFRef<CFPropertyListRef>(CFPreferencesCopyValue(
        CFSTR("Default Configuration"), kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
        kCFPreferencesCurrentHost))); // the failed change was taken back
    // The environment belongs to the whole process, so later tests would see the blocker path if
    // it were left set.
    if (old)
        ::setenv("XDG_CONFIG_DIRS", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_DIRS");
}
