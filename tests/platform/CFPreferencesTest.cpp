/*
 * Checks the preferences functions against real property-list files below a temporary home folder.
 * A test first makes a Sandbox, then asks PreferencesDomainPath where a domain's file lies so that
 * it can look at, seed or spoil that file. Values set through the API stay in memory, readable at
 * once, until a synchronise call merges them with the file and writes it. Reading a domain loads
 * its file, and one that can't be used is moved aside instead of failing the caller.
 */
#include "CFPreferences.h"

#include "FileText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Returns a new reference that the caller owns, so each use here goes straight into a CFRef, which
// releases it.
CFStringRef Text(const char* inUTF8)
{
    return CFStringCreateWithCString(nullptr, inUTF8, kCFStringEncodingUTF8);
}

// Works the path out afresh on each call, since it depends on the home folder of the sandbox then
// in force. Call it only after the Sandbox exists.
std::string AppFile()
{
    return PreferencesDomainPath(kCFPreferencesCurrentApplication, kCFPreferencesCurrentUser,
                                 kCFPreferencesAnyHost);
}
} // namespace

TEST(CFPreferences, DomainFilesLiveInTheXDGConfigFolder)
{
    testing_support::Sandbox sandbox;
    const std::string config = (sandbox.Home() / ".config").string();
    // The constant for the current application stands for the bundle identifier here, so the file
    // takes that name; the adjacent literals join into one string.
    EXPECT_EQ(AppFile(), config + "/Quillfin/" QUILLFIN_BUNDLE_IDENTIFIER ".plist");
    CFRef<CFStringRef> other(Text("org.example.other"));
    EXPECT_EQ(PreferencesDomainPath(other, kCFPreferencesCurrentUser, kCFPreferencesAnyHost),
              config + "/Quillfin/org.example.other.plist");
    // A domain limited to this host goes into a ByHost folder, apart from the any-host file of the
    // same name.
    EXPECT_NE(
        PreferencesDomainPath(other, kCFPreferencesCurrentUser, kCFPreferencesCurrentHost).find("/ByHost/"),
        std::string::npos);
    // The domain name becomes part of a file name, so one that climbs out of the folder with "../"
    // gets no path at all.
    CFRef<CFStringRef> escaping(Text("../../evil"));
    EXPECT_EQ(PreferencesDomainPath(escaping, kCFPreferencesCurrentUser, kCFPreferencesAnyHost), "");
}

TEST(CFPreferences, ValuesSurviveSynchronisationAndRemoval)
{
    testing_support::Sandbox sandbox;
    CFRef<CFStringRef> key(Text("Recent Items")), other(Text("Show Bookmarks"));
    // These callbacks make the array retain its values and compare them with CFEqual, which the
    // comparison after reading back relies on.
    CFRef<CFMutableArrayRef> items(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFRef<CFStringRef> url(Text("http://127.0.0.1/"));
    CFArrayAppendValue(items, url.Get());
    CFPreferencesSetAppValue(key, items.Get(), kCFPreferencesCurrentApplication);
    CFPreferencesSetAppValue(other, kCFBooleanTrue, kCFPreferencesCurrentApplication);
    EXPECT_FALSE(fs::exists(AppFile())); // nothing written before synchronising
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    ASSERT_TRUE(fs::exists(AppFile()));
    // The folder did not exist before, so synchronising made it, open to its owner only (0700).
    // The mask leaves out bits such as set-group-ID that a parent folder can pass on.
    EXPECT_EQ(fs::status(fs::path(AppFile()).parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);

    // A null value means removal. The key was already saved, so the next synchronise has to take
    // it out of the file while leaving "Recent Items" alone.
    CFPreferencesSetAppValue(other, nullptr, kCFPreferencesCurrentApplication);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    CFRef<CFPropertyListRef> back(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    EXPECT_TRUE(CFEqual(back.Get(), items.Get()));
    EXPECT_FALSE(
        CFRef<CFPropertyListRef>(CFPreferencesCopyAppValue(other, kCFPreferencesCurrentApplication)));

    // What another process saved meanwhile is picked up and kept.
    std::string saved = testing_support::FileText(AppFile());
    // The last closing tag belongs to the outermost dictionary, so text put before it becomes a
    // top-level key even if a value holds dictionaries of its own.
    const auto end = saved.rfind("</dict>");
    ASSERT_NE(end, std::string::npos);
    saved.insert(end, "<key>Written Elsewhere</key><string>yes</string>");
    // The temporary stream closes at the end of this statement, so the edited text is in the file
    // before the next synchronise reads it.
    std::ofstream(AppFile()) << saved;
    CFRef<CFStringRef> elsewhere(Text("Written Elsewhere")), mine(Text("Mine"));
    // This change is still pending when the file has already changed underneath. Writing back only
    // the values in memory would lose "Written Elsewhere"; writing back only the file would lose
    // "Mine".
    CFPreferencesSetAppValue(mine, kCFBooleanFalse, kCFPreferencesCurrentApplication);
    ASSERT_TRUE(CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication));
    EXPECT_TRUE(
        CFRef<CFPropertyListRef>(CFPreferencesCopyAppValue(elsewhere, kCFPreferencesCurrentApplication)));
    EXPECT_TRUE(CFRef<CFPropertyListRef>(CFPreferencesCopyAppValue(mine, kCFPreferencesCurrentApplication)));
}

TEST(CFPreferences, DamagedFileIsKeptAsideAndDefaultsApply)
{
    testing_support::Sandbox sandbox;
    // An ofstream does not create folders, and without this one the damaged file would silently
    // not be written.
    fs::create_directories(fs::path(AppFile()).parent_path());
    std::ofstream(AppFile()) << "<plist><dict><key>cut";
    CFRef<CFStringRef> key(Text("Network Timeout"));
    // Each capture must be ended by GetCapturedStderr before another starts, as googletest allows
    // one at a time.
    testing::internal::CaptureStderr();
    // This first read loads the file, fails to parse it, complains on stderr and moves it to a
    // ".bad" name; the caller just sees a missing value.
    EXPECT_FALSE(CFRef<CFPropertyListRef>(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication)));
    const std::string complaint = testing::internal::GetCapturedStderr();
    EXPECT_NE(complaint.find("damaged"), std::string::npos) << complaint;
    EXPECT_FALSE(fs::exists(AppFile()));
    std::ifstream aside(AppFile() + ".bad");
    std::string kept;
    std::getline(aside, kept);
    EXPECT_EQ(kept, "<plist><dict><key>cut");

    // A file that is a property list but not a dictionary counts as damaged too.
    CFRef<CFStringRef> other(Text("org.example.array"));
    const std::string otherFile =
        PreferencesDomainPath(other, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    std::ofstream(otherFile) << "<plist version=\"1.0\"><array/></plist>";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CFRef<CFPropertyListRef>(CFPreferencesCopyAppValue(key, other)));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(otherFile + ".bad"));

    // A binary list whose key holds U+0000 (a dictionary {"a\0b": "x"}) is set
    // aside like any damage, never an abort inside the reader.
    const std::string nulKey("bplist00\xD1\x01\x02\x63\0a\0\0\0b\x51x\x08\x0B\x12"
                             "\0\0\0\0\0\0\x01\x01\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x14",
                             52);
    CFRef<CFStringRef> third(Text("org.example.nulkey"));
    const std::string thirdFile =
        PreferencesDomainPath(third, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    std::ofstream(thirdFile, std::ios::binary) << nulKey;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CFRef<CFPropertyListRef>(CFPreferencesCopyAppValue(key, third)));
    testing::internal::GetCapturedStderr();
    // Comparing std::string objects counts embedded NUL bytes, so this shows the file was kept
    // whole and not cut at the first one.
    EXPECT_EQ(testing_support::FileText(thirdFile + ".bad"), nulKey);
}

TEST(CFPreferences, UnwritableDomainReportsFailureAndKeepsTheChange)
{
    testing_support::Sandbox sandbox;
    // A file where the domain's folder should be makes every save fail, root or not.
    const fs::path blocker = sandbox.Root() / "blocked";
    std::ofstream(blocker) << "x";
    // Copied into a string because setenv may invalidate the pointer getenv returned; afterwards
    // the pointer only tells whether the variable was set.
    const char* oldDirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string saved = oldDirs ? oldDirs : "";
    ::setenv("XDG_CONFIG_DIRS", blocker.c_str(), 1);
    CFRef<CFStringRef> key(Text("Shared"));
    CFRef<CFStringRef> value(Text("v"));
    CFPreferencesSetValue(key, value.Get(), kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                          kCFPreferencesCurrentHost);
    // The expectations here are EXPECT and not ASSERT, so a failure still reaches the lines that
    // restore the environment.
    EXPECT_FALSE(CFPreferencesSynchronize(kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                                          kCFPreferencesCurrentHost));
    // The failed save must not drop the value: it stays readable, so a later synchronise can try
    // again.
    CFRef<CFPropertyListRef> pending(CFPreferencesCopyValue(
        key, kCFPreferencesCurrentApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
    EXPECT_TRUE(CFEqual(pending.Get(), value.Get()));
    // The environment belongs to the whole process and later tests see it, so an unset variable is
    // unset again and not left as an empty one.
    if (oldDirs)
        ::setenv("XDG_CONFIG_DIRS", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_DIRS");
}
