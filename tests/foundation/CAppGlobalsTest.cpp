/*
 * Builds the program's settings object in a sandboxed home and checks what its constructor reads,
 * what waits for a later reload, and what its destructor writes to the log. Tests store
 * preferences first and then construct the object or call one of its read methods, because its
 * fields do not follow a preference by themselves. Passwords and icons come through the installed
 * desktop services, which one test replaces with a scripted set. The remaining tests cover recent
 * items, user agents and text files beside the application.
 */
#include "CAppGlobals.h"

#include "CEntityTable.h"
#include "CFPreferences.h"
#include "CLogFile.h"
#include "CMenuController.h"
#include "CRecentItems.h"
#include "CTextBuffer.h"
#include "DesktopServices.h"
#include "FileText.h"
#include "Icons.h"
#include "InstallDesktopServices.h"
#include "Preferences.h"
#include "RecordingMenu.h"
#include "StoredPreferences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using testing_support::RecordingMenu;
using testing_support::RemovePreference;

// Stores the value and lets it go.
void StoreValue(const char* inKey, CFPropertyListRef inValue)
{
    // The caller's reference is used up here, so a caller can pass a newly created value directly
    // and must not release it again.
    testing_support::StorePreference(inKey, inValue);
    CFRelease(inValue);
}

// The caller owns the returned string and has to release it or hand it to StoreValue.
CFStringRef Text(const char* inText)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, inText, kCFStringEncodingUTF8);
}

// The item must be a string, because the cast is not checked.
std::string ArrayText(CFArrayRef inArray, CFIndex inIndex)
{
    char text[512];
    CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(inArray, inIndex)), text, sizeof text,
                       kCFStringEncodingUTF8);
    return text;
}

// mSupport is computed from mSandbox, so the sandbox has to stay declared before it. The services
// are installed in SetUp, before a test constructs its settings object, since the constructor
// loads the icons through them.
class CAppGlobalsTest : public ::testing::Test
{
protected:
    // As the program, with the desktop's services (the icons, the keyring).
    void SetUp() override { InstallDesktopServices(); }
    void TearDown() override { SetDesktopServices(nullptr); }

    testing_support::Sandbox mSandbox;
    fs::path mSupport = mSandbox.Home() / ".local/share/Varnock Software/Quillfin";
};
} // namespace

TEST_F(CAppGlobalsTest, BuildsEverythingAndLogsItsLife)
{
    {
        // The inner scope ends the object's life before the log is read a second time, so that the
        // stopping line is there to be found.
        CAppGlobals globals;
        EXPECT_TRUE(fs::is_directory(mSupport));
        const std::string started = testing_support::FileText(mSupport / "Quillfin.log");
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // log begins with the line.
        EXPECT_EQ(started.rfind("Quillfin starting logging at ", 0), 0u) << started;
        EXPECT_EQ(started.find("stopping"), std::string::npos);
        globals.WriteLogLine("a line of the run");

        ASSERT_NE(globals.mEntityTable, nullptr);
        EXPECT_STREQ(globals.mEntityTable->FindEntity('&'), "&amp;");
        ASSERT_NE(globals.mCharCodeMap.Find('\x8E'), nullptr); // MacRoman e-acute
        // The two maps are inverses: byte 8E leads to the escape %E9, and code E9 leads back to
        // byte 8E.
        EXPECT_STREQ(globals.mCharCodeMap.Find('\x8E')->mValue.c_str(), "%E9");
        ASSERT_NE(globals.mCodeCharMap.Find(0xE9), nullptr);
        EXPECT_EQ(globals.mCodeCharMap.Find(0xE9)->mValue, '\x8E');
        const auto* jpeg = globals.mExtensionMap.Find(CFixedString256(".jpg"));
        ASSERT_NE(jpeg, nullptr);
        EXPECT_EQ(CFixedString256(jpeg->mValue.MIMEType()).c_str(), std::string("image/jpeg"));

        for (IconRef icon :
             {globals.mPreferencesIcon, globals.mFolderIcon, globals.mInternetLocationIcon,
              globals.mSearchIcon, globals.mGrabIcon, globals.mGrabQuicklyIcon, globals.mDownloadOneIcon,
              globals.mPictureFrameIcon, globals.mPauseIcon, globals.mApplicationIcon})
        {
            ASSERT_NE(icon, nullptr);
            EXPECT_TRUE(fs::is_regular_file(IconRefPath(icon))) << IconRefPath(icon);
        }
        EXPECT_EQ(fs::path(IconRefPath(globals.mGrabQuicklyIcon)).filename(), "GrabQuickly.png");

        ASSERT_NE(globals.mRecentItems, nullptr);
        EXPECT_EQ(CFArrayGetCount(globals.mRecentItems->Items()), 0);
        EXPECT_EQ(globals.mNetworkTimeout, GetNetworkTimeout());
        EXPECT_TRUE(globals.mDisplayHelpTags);
        EXPECT_TRUE(globals.mCreateAliases);
        EXPECT_EQ(globals.mMailServerPort, 25);
        EXPECT_EQ(globals.mMailPeriod, 0); // read by the first reload
        EXPECT_TRUE(globals.mMailServer.IsEmpty());
        ASSERT_FALSE(globals.mApplicationFolderPath.IsEmpty());
        // The folder path ends with a slash, so a file name can be appended to it directly.
        EXPECT_EQ(globals.mApplicationFolderPath.c_str()[globals.mApplicationFolderPath.Length() - 1], '/');
    }
    const std::string log = testing_support::FileText(mSupport / "Quillfin.log");
    // The searched text spans two lines, which shows that lines end with a carriage return and
    // that the stopping line directly follows the last one written.
    EXPECT_NE(log.find("\ra line of the run\rQuillfin stopping logging at "), std::string::npos) << log;
}

TEST_F(CAppGlobalsTest, ALogSwappedInByACallerStaysTheCallers)
{
    // Declared outside the inner scope, so this log outlives the settings object and can be
    // examined afterwards.
    CLogFile own;
    ASSERT_EQ(own.Open((mSandbox.Root() / "own.log").c_str()), noErr);
    {
        CAppGlobals globals;
        CLogFile* built = globals.mLogFile;
        globals.mLogFile = &own;
        globals.WriteLogLine("to the caller's log");
        // The object's own log is put back before the destructor runs, so the stopping line goes
        // there and the caller's log is not touched.
        globals.mLogFile = built;
    }
    EXPECT_TRUE(own.IsOpen());
    own.Close();
    EXPECT_NE(testing_support::FileText(mSandbox.Root() / "own.log").find("to the caller's log\r"),
              std::string::npos);
    // The built log still gets its closing line, although another one was in use in between.
    EXPECT_NE(testing_support::FileText(mSupport / "Quillfin.log").find("stopping"), std::string::npos);
}

TEST_F(CAppGlobalsTest, SwitchesUseTheFalseRule)
{
    struct Case
    {
        const char* value; // null: absent
        bool on;
    };
    // Only the exact text "false" turns a switch off; "False" and an absent value leave it on. The
    // absent case has to come first, because the later ones leave their values stored.
    for (const Case& c : {Case{nullptr, true}, Case{"false", false}, Case{"False", true}, Case{"true", true}})
    {
        SCOPED_TRACE(c.value ? c.value : "absent");
        if (c.value)
        {
            SetPreference(c.value, kPrefDisplayHelpTags);
            SetPreference(c.value, kPrefCreateAliases);
        }
        // A new object is built for each case, since the switches are read during construction.
        CAppGlobals globals;
        EXPECT_EQ(globals.mDisplayHelpTags, c.on);
        EXPECT_EQ(globals.mCreateAliases, c.on);
    }
}

TEST_F(CAppGlobalsTest, MailSettingsFollowThePreferences)
{
    struct PortCase
    {
        const char* value;
        SInt32 port;
    };
    CAppGlobals globals;
    // Ports from 1 to 65535 are taken as they are. Empty text, words, zero, negative numbers and
    // 70000 all fall back to 25.
    for (const PortCase& c :
         {PortCase{"587", 587}, PortCase{"", 25}, PortCase{"70000", 25}, PortCase{"0", 25},
          PortCase{"-25", 25}, PortCase{"65535", 65535}, PortCase{"1", 1}, PortCase{"smtp", 25}})
    {
        SCOPED_TRACE(c.value);
        SetPreference(c.value, kPrefMailServerPort);
        EXPECT_EQ(globals.ReadMailServerPort(), c.port);
    }

    SetPreference("smtp.example.com", kPrefMailServer);
    SetPreference("8025", kPrefMailServerPort);
    SetPreference("me@example.com", kPrefMailRecipient);
    SetPreference("45", kPrefMailPeriod);
    // One call brings in the server, port, recipient and period stored above, on an object that
    // was built before any of them existed.
    globals.ReloadMailSettings();
    EXPECT_STREQ(globals.mMailServer.c_str(), "smtp.example.com");
    EXPECT_EQ(globals.mMailServerPort, 8025);
    EXPECT_STREQ(globals.mMailRecipient.c_str(), "me@example.com");
    EXPECT_EQ(globals.mMailPeriod, 45);

    // Settings the user removed are not used any more.
    RemovePreference(kPrefMailServer);
    RemovePreference(kPrefMailServerPort);
    // The recipient is stored as empty text while the others are removed, and both ways must clear
    // the old setting.
    SetPreference("", kPrefMailRecipient);
    RemovePreference(kPrefMailPeriod);
    globals.ReloadMailSettings();
    EXPECT_TRUE(globals.mMailServer.IsEmpty());
    EXPECT_EQ(globals.mMailServerPort, 25);
    EXPECT_TRUE(globals.mMailRecipient.IsEmpty());
    // Without a stored value the reload sets a period of 20, unlike the 0 that stands before the
    // first reload.
    EXPECT_EQ(globals.mMailPeriod, 20);
    // The read methods also report by their result that there is no setting.
    EXPECT_FALSE(globals.ReadMailServer());
    EXPECT_FALSE(globals.ReadMailRecipient());

    // Both fields are filled first, so finding them empty afterwards shows that the old login was
    // cleared and not merely left unread.
    globals.mMailUserName.Assign("someone");
    globals.mMailPassword.Assign("stale secret");
    globals.ReadMailLogin(); // no "Username": no login at all
    EXPECT_TRUE(globals.mMailUserName.IsEmpty());
    EXPECT_TRUE(globals.mMailPassword.IsEmpty());
}

// The keyring's answers as the services give them, and what the settings object asked.
class ScriptedKeyring : public CDesktopServices
{
public:
    OSStatus mStatus = errSecSuccess;
    std::vector<std::string> mAsked;
    int mIconLoads = 0;

    // The password is written only on success. On another status the output keeps what it held, so
    // whether an old password is cleared or kept is the settings object's decision.
    OSStatus FindPassword(const char* inServer, const char* inUser, CFixedString256& outPassword,
                          std::string*) override
    {
        mAsked.push_back(std::string(inServer) + " " + inUser);
        if (mStatus == errSecSuccess)
            outPassword.Assign("from the keyring");
        return mStatus;
    }
    void LoadIcons(CAppGlobals&) override { ++mIconLoads; }
};

TEST_F(CAppGlobalsTest, TheMailPasswordAndTheIconsComeThroughTheDesktopServices)
{
    SetPreference("mail.example.org", kPrefMailServer);
    SetPreference("someone", kPrefUsername);
    ScriptedKeyring keyring;
    // The scripted services must be in place before the object is constructed, because the
    // constructor asks them for the icons once.
    SetDesktopServices(&keyring);
    struct Case
    {
        OSStatus status;
        const char* password; // after a password read before of "earlier"
    };
    const Case kCases[] = {
        {errSecSuccess, "from the keyring"},
        {errSecItemNotFound, ""},        // this account has none: never send another account's
        {errSecNotAvailable, "earlier"}, // no keyring: the password read before stays
    };
    CAppGlobals globals;
    EXPECT_EQ(keyring.mIconLoads, 1);
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.status);
        keyring.mStatus = test.status;
        // The record is emptied for each case, so the comparison below also proves that one login
        // read asks the keyring exactly once.
        keyring.mAsked.clear();
        // A known old password tells the three outcomes apart: replaced on success, emptied when
        // the account has none, and kept when no keyring can be reached.
        globals.mMailPassword.Assign("earlier");
        globals.ReadMailLogin();
        EXPECT_EQ(keyring.mAsked, std::vector<std::string>{"mail.example.org someone"});
        EXPECT_STREQ(globals.mMailPassword.c_str(), test.password);
    }

    // Without the desktop's services no keyring is asked and no icon is loaded.
    SetDesktopServices(nullptr);
    // A second object is needed here, as the first one had its icons requested when it was built.
    CAppGlobals bare;
    EXPECT_EQ(bare.mGrabIcon, nullptr);
    EXPECT_EQ(bare.mApplicationIcon, nullptr);
    CFixedString256 password;
    // The services that stand in after a null was set report that no keyring is available, which
    // is the status that keeps an earlier password.
    EXPECT_EQ(GetDesktopServices().FindPassword("mail.example.org", "someone", password), errSecNotAvailable);
}

TEST_F(CAppGlobalsTest, TheConstructorReadsTheMailServerButNotTheRecipient)
{
    SetPreference("mail.example.org", kPrefMailServer);
    SetPreference("2525", kPrefMailServerPort);
    SetPreference("me@example.org", kPrefMailRecipient);
    CAppGlobals globals;
    EXPECT_STREQ(globals.mMailServer.c_str(), "mail.example.org");
    EXPECT_EQ(globals.mMailServerPort, 2525);
    // The recipient is stored but stays empty after construction, as does the period at 0. A
    // caller that needs them has to run ReloadMailSettings first.
    EXPECT_TRUE(globals.mMailRecipient.IsEmpty());
    EXPECT_EQ(globals.mMailPeriod, 0);
}

TEST_F(CAppGlobalsTest, RecentItemsKeepAtMostTheirRoom)
{
    // A capacity of 0 sets no limit on the array, so all 12 items can be stored, two more than the
    // list has room for.
    CFMutableArrayRef stored = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < 12; ++i)
    {
        CFStringRef item = Text(("http://example.com/" + std::to_string(i)).c_str());
        CFArrayAppendValue(stored, item);
        // The array retains what is appended, so the reference made here can be released at once.
        CFRelease(item);
    }
    StoreValue("Recent Items", stored);
    {
        CAppGlobals globals;
        ASSERT_NE(globals.mRecentItems, nullptr);
        EXPECT_EQ(CFArrayGetCount(globals.mRecentItems->Items()), 10);
        // The first ten items are kept in their order: index 9 holds number 9, and numbers 10 and
        // 11 are dropped.
        EXPECT_EQ(ArrayText(globals.mRecentItems->Items(), 9), "http://example.com/9");
    }
    StoreValue("Recent Items", Text("not a list"));
    CRecentItems items(CFSTR("Recent Items"), 10);
    // A stored value of the wrong type counts as an empty list.
    EXPECT_EQ(CFArrayGetCount(items.Items()), 0);
}

TEST_F(CAppGlobalsTest, UserAgentsComeFromThePreferenceElseTheShippedDefaults)
{
    CAppGlobals globals;
    // A null menu is accepted, so the lists can be loaded without one to fill.
    EXPECT_EQ(globals.LoadUserAgents(nullptr), noErr);

    RecordingMenu menu;
    ASSERT_EQ(globals.LoadUserAgents(&menu), noErr);
    ASSERT_GE(menu.mItems.size(), 3u);
    EXPECT_EQ(menu.mItems[0], "Quillfin");
    EXPECT_EQ(menu.mItems[1], "meta:-");
    EXPECT_EQ(menu.mCurrent, 2);
    ASSERT_NE(globals.mUserAgentNames, nullptr);
    const CFIndex shipped = CFArrayGetCount(globals.mUserAgentNames);
    // Two rows stand before the agents, so agent i is found at menu row i + 2, and the menu is
    // always two longer than the name list.
    EXPECT_EQ(std::size_t(shipped) + 2, menu.mItems.size());
    EXPECT_EQ(CFArrayGetCount(globals.mUserAgentStrings), shipped);
    for (CFIndex i = 0; i < shipped; ++i)
        EXPECT_EQ(menu.mItems[std::size_t(i) + 2], ArrayText(globals.mUserAgentNames, i));

    // The user's own list, names shown literally and kept in order with their agents.
    CFMutableDictionaryRef agents = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The parenthesis and the dash have a special meaning in menu item text. The name must
    // therefore arrive without the "meta:" mark that the recording menu puts on the divider.
    CFStringRef name = Text("(My -agent)"), agent = Text("Agent/1.0");
    CFDictionarySetValue(agents, name, agent);
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &shipped);
    CFDictionarySetValue(agents, agent, number); // not an agent text: left out
    CFRelease(number);
    CFRelease(name);
    CFRelease(agent);
    StoreValue("User Agents", agents);
    ASSERT_EQ(globals.LoadUserAgents(&menu), noErr);
    // The same menu is filled again, and exactly three rows show that the shipped agents were
    // removed first and that the entry with a number was skipped.
    EXPECT_EQ(menu.mItems, (std::vector<std::string>{"Quillfin", "meta:-", "(My -agent)"}));
    // The entry left out of the names is missing here too, so the two arrays still match index by
    // index.
    ASSERT_EQ(CFArrayGetCount(globals.mUserAgentStrings), 1);
    EXPECT_EQ(ArrayText(globals.mUserAgentStrings, 0), "Agent/1.0");

    // A preference that is not a dictionary brings the defaults back.
    CFMutableArrayRef notADictionary = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    // The stored value is an empty array, which has the wrong type for this preference.
    StoreValue("User Agents", notADictionary);
    ASSERT_EQ(globals.LoadUserAgents(&menu), noErr);
    EXPECT_EQ(CFArrayGetCount(globals.mUserAgentNames), shipped);
}

TEST_F(CAppGlobalsTest, FilesBesideTheApplication)
{
    CAppGlobals globals;
    // The folder is pointed at the sandbox, with the closing slash that the path building relies
    // on.
    globals.mApplicationFolderPath.Assign((mSandbox.Root().string() + "/").c_str());
    std::ofstream(mSandbox.Root() / "Read Me.txt") << "Read me\rplease";
    CURLString path;
    ASSERT_TRUE(globals.ApplicationFolderFilePath("Read Me.txt", path));
    EXPECT_EQ(std::string(path.c_str()), (mSandbox.Root() / "Read Me.txt").string());

    CTextBuffer text("");
    globals.LoadApplicationFolderText("Read Me.txt", text);
    // The carriage return in the file comes through unchanged.
    EXPECT_STREQ(text.c_str(), "Read me\rplease");
    std::ofstream(mSandbox.Root() / "Empty.txt").close(); // an empty file
    for (const char* name : {"Missing.txt", "Empty.txt"})
    {
        SCOPED_TRACE(name);
        globals.LoadApplicationFolderText(name, text);
        // A missing file and an empty one give the same message, with the full path in it. It
        // replaces the text loaded before, so the caller has something to show in either case.
        EXPECT_EQ(std::string(text.c_str()), " The file: \r" + (mSandbox.Root() / name).string() +
                                                 " \reither does not exist or was empty.");
    }
    // The name alone is already kMaxURLLength characters long, so the folder and name together do
    // not fit. The call reports failure and empties the path, which still held the result of the
    // earlier call.
    EXPECT_FALSE(globals.ApplicationFolderFilePath(std::string(kMaxURLLength, 'x').c_str(), path));
    EXPECT_TRUE(path.IsEmpty());
}
