// The preferences window without a display: what it shows with no settings and
// with stored ones, what each change stores, the digit fields, what closing
// stores, the "Default Configuration" popup and its rebuild, the tabs, and the
// batch imaging formats.

#include "CAppGlobals.h"
#include "CPreferencesWindow.h"
#include "EditorLinks.h"
#include "LEditText.h"
#include "LMenu.h"
#include "LPopupButton.h"
#include "LStaticText.h"
#include "LTabsControl.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "WindowResources.h"

#include "ScopedAppGlobals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string Stored(const char* inKey)
{
    std::unique_ptr<char[]> value(GetPreference(inKey));
    return value ? std::string(value.get()) : std::string("<absent>");
}

EventRecord Key(UInt8 inCharacter)
{
    EventRecord event{};
    event.what = keyDown;
    event.message = inCharacter;
    return event;
}

class PreferencesWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses();
        InstallWindowResources();
        mConfigurations = mSandbox.Root() / "Configurations";
        fs::create_directories(mConfigurations);
        gAppGlobals->mConfigurationsFolder = FSRef{mConfigurations.string()};
        gAppGlobals->mGrabbedFilesPath = (mSandbox.Root() / "Grabbed Files").c_str();
    }
    void TearDown() override { Close(); }

    CPreferencesWindow* Open()
    {
        CPreferencesWindow* window = OpenPreferencesWindow();
        EXPECT_EQ(window, CPreferencesWindow::GetInstance());
        return window;
    }
    void Close() { delete CPreferencesWindow::GetInstance(); }
    template <class T> T* Pane(PaneIDT inID)
    {
        return CPreferencesWindow::GetInstance()->FindPaneByIDAs<T>(inID);
    }
    SInt32 Value(PaneIDT inID) { return Pane<LControl>(inID)->GetValue(); }
    std::vector<std::string> Items(PaneIDT inPopup)
    {
        std::vector<std::string> items;
        for (const auto& item : Pane<LPopupButton>(inPopup)->GetMenu()->GetItems())
            items.push_back(item.text);
        return items;
    }

    testing_support::Sandbox mSandbox;
    testing_support::ScopedAppGlobals mGlobals;
    fs::path mConfigurations;
};

struct SSwitchCase
{
    PaneIDT pane;
    const char* key;
    bool absentOn;
};
constexpr SSwitchCase kSwitchCases[] = {
    {1028, "OnlySearchTextFiles", true},
    {1029, "AutoRedirect", false},
    {1034, "FixUnquotedAbsoluteSrcURLs", true},
    {1035, "RestoreBatch", true},
    {1042, "ClearBatchOnImport", true},
    {1043, "CreateGoogleDownloadFolder", true},
    {1013, "Flatten When Saving", true},
    {1005, "Display Help Tags", true},
    {1008, "Create Aliases", true},
    {1047, "IncludeSearchArguments", false},
    {1044, "Create Webarchive", false},
    {999, "Preview", false},
};
} // namespace

TEST_F(PreferencesWindow, WithoutSettingsTheDefaultsShowAndTheNetworkValuesAreStored)
{
    Open();
    for (const SSwitchCase& entry : kSwitchCases)
        EXPECT_EQ(Value(entry.pane), entry.absentOn ? 1 : 0) << entry.key;
    EXPECT_EQ(Value(1040), 5);                       // Google Pages
    EXPECT_EQ(Value(1000), 1);                       // Preview In
    EXPECT_FALSE(Pane<LControl>(1000)->IsEnabled()); // while Preview is off
    EXPECT_EQ(Value(1038), 0);                       // no imaging format chosen
    EXPECT_EQ(Value(1006), 2);                       // the tag delay
    EXPECT_EQ(Pane<LStaticText>(1007)->GetDescriptorText(), "2");
    EXPECT_EQ(Pane<LStaticText>(1009)->GetDescriptorText(), (mSandbox.Root() / "Grabbed Files").string());
    EXPECT_EQ(Stored("Network Timeout"), "15");
    EXPECT_EQ(Stored("Message Retries"), "0");
    EXPECT_EQ(Stored("Message Retries Interval"), "3");
    EXPECT_EQ(Pane<LEditText>(1025)->GetText(), "15");
    // Switches are not stored by opening.
    EXPECT_EQ(Stored("OnlySearchTextFiles"), "<absent>");
}

TEST_F(PreferencesWindow, StoredSwitchesShowOffOnlyForFalseAndChangesAreStoredAtOnce)
{
    SetPreference("yes", "AutoRedirect");
    SetPreference("false", "OnlySearchTextFiles");
    SetPreference("true", "Preview");
    SetPreference("3", "Google Pages");
    Open();
    EXPECT_EQ(Value(1029), 1);
    EXPECT_EQ(Value(1028), 0);
    EXPECT_TRUE(Pane<LControl>(1000)->IsEnabled());
    EXPECT_EQ(Value(1040), 3);

    Pane<LControl>(1029)->SetValue(0);
    EXPECT_EQ(Stored("AutoRedirect"), "false");
    EXPECT_FALSE(gAppGlobals->mAutoRedirect);
    Pane<LControl>(1028)->SetValue(1);
    EXPECT_EQ(Stored("OnlySearchTextFiles"), "true");
    Pane<LControl>(999)->SetValue(0);
    EXPECT_EQ(Stored("Preview"), "false");
    EXPECT_FALSE(Pane<LControl>(1000)->IsEnabled());
    Pane<LControl>(1040)->SetValue(7);
    EXPECT_EQ(Stored("Google Pages"), "7");
    Pane<LControl>(1006)->SetValue(4);
    EXPECT_EQ(Stored("Tag Delay"), "4");
    EXPECT_EQ(Pane<LStaticText>(1007)->GetDescriptorText(), "4");
    Pane<LEditText>(1048)->SetText("<body>");
    Pane<LEditText>(1048)->UserInsertText("x");
    EXPECT_EQ(Stored("StartPattern"), "<body>x");
    EXPECT_EQ(Stored("EndPattern"), "");
}

TEST_F(PreferencesWindow, DigitFieldsRefuseLeadingZerosAndOtherKeys)
{
    Open();
    const struct
    {
        PaneIDT field;
        const char* keys;
        const char* shown;
    } cases[] = {
        {1018, "0", ""},
        {1018, "80", "80"},
        {1022, "a5b", "5"},
        {1017, "0mail", "0mail"}, // the server field takes any text
    };
    for (const auto& entry : cases)
    {
        auto* field = Pane<LEditText>(entry.field);
        field->SetText("");
        for (const char* c = entry.keys; *c; ++c)
            field->ProcessKeyPress(Key(UInt8(*c)));
        EXPECT_EQ(field->GetText(), entry.shown) << entry.keys;
    }
    auto* port = Pane<LEditText>(1018);
    port->ProcessKeyPress(Key(char_Backspace));
    EXPECT_EQ(port->GetText(), "8");
}

TEST_F(PreferencesWindow, ClosingStoresTheFieldsTheTabAndTheSettingsObject)
{
    Open();
    Pane<LEditText>(1025)->SetText("");
    Pane<LEditText>(1026)->SetText("4");
    Pane<LEditText>(1017)->SetText("mail.example.org");
    Pane<LEditText>(1018)->SetText("587");
    CPreferencesWindow::GetInstance()->SelectTab(7);
    EXPECT_FALSE(Pane<LPane>(CPreferencesWindow::kFirstTabPaneID)->IsVisible());
    EXPECT_TRUE(Pane<LPane>(CPreferencesWindow::kFirstTabPaneID + 6)->IsVisible());
    // Changes in text fields wait for the close.
    EXPECT_EQ(Stored("Mail Server"), "<absent>");
    Close();
    EXPECT_EQ(Stored("Network Timeout"), "");
    EXPECT_EQ(gAppGlobals->mNetworkTimeout, 15);
    EXPECT_EQ(Stored("Message Retries"), "4");
    EXPECT_EQ(gAppGlobals->mMessageRetries, 4);
    EXPECT_EQ(gAppGlobals->mMessageRetriesInterval, 3);
    EXPECT_EQ(Stored("Mail Server"), "mail.example.org");
    EXPECT_EQ(Stored("Mail Server Port"), "587");
    EXPECT_EQ(Stored("Last Preference Pane"), "7");
    EXPECT_EQ(CPreferencesWindow::GetInstance(), nullptr);

    // Reopened on the tab left; ShowPreferencesWindow goes to the first.
    Open();
    EXPECT_EQ(CPreferencesWindow::GetInstance()->GetCurrentTab(), 7);
    EXPECT_EQ(Pane<LTabsControl>(CPreferencesWindow::kTabControlID)->GetValue(), 7);
    EXPECT_TRUE(Pane<LPane>(CPreferencesWindow::kFirstTabPaneID + 6)->IsVisible());
    EXPECT_EQ(Pane<LEditText>(1017)->GetText(), "mail.example.org");
    CPreferencesWindow* open = CPreferencesWindow::GetInstance();
    ShowPreferencesWindow();
    EXPECT_EQ(CPreferencesWindow::GetInstance(), open); // one window only
    EXPECT_EQ(open->GetCurrentTab(), 1);
    EXPECT_TRUE(Pane<LPane>(CPreferencesWindow::kFirstTabPaneID)->IsVisible());
    EXPECT_FALSE(Pane<LPane>(CPreferencesWindow::kFirstTabPaneID + 6)->IsVisible());
}

TEST_F(PreferencesWindow, TheDefaultConfigurationPopupListsTheFilesAndIsRebuiltOnUpdate)
{
    for (const char* name : {"b", "a", ".hidden"})
        std::ofstream(mConfigurations / name) << "x";
    fs::create_directories(mConfigurations / "folder");
    SetPreference("B", "Default Configuration");
    Open();
    EXPECT_EQ(Items(1014), (std::vector<std::string>{"Default", "-", "a", "b"}));
    EXPECT_EQ(Value(1014), 4); // matched ignoring case

    Pane<LPopupButton>(1014)->SetValue(3);
    EXPECT_EQ(Stored("Default Configuration"), "a");

    std::ofstream(mConfigurations / "c") << "x";
    UpdatePreferencesWindow();
    EXPECT_EQ(Items(1014), (std::vector<std::string>{"Default", "-", "a", "b", "c"}));
    EXPECT_EQ(Value(1014), 3);

    // Without any file: "Default" alone. The configurations window's notice rebuilds it too.
    for (const char* name : {"a", "b", "c"})
        fs::remove(mConfigurations / name);
    BroadcastConfigurationsChanged();
    EXPECT_EQ(Items(1014), (std::vector<std::string>{"Default"}));
}

TEST_F(PreferencesWindow, TheImagingFormatsEndWithWebArchiveAndPDF)
{
    Open();
    const std::vector<std::string> items = Items(1038);
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(items[items.size() - 2], "webarchive (Web Archive)");
    EXPECT_EQ(items.back(), "pdf (Portable Document Format)");
    EXPECT_EQ(items.front(), "png (PNG image)");
    Pane<LPopupButton>(1038)->SetValue(SInt32(items.size()));
    Close();
    Open();
    // "PDF" names the last item again (ignoring case).
    EXPECT_EQ(Value(1038), SInt32(items.size()));
}

TEST_F(PreferencesWindow, TabHelpTags)
{
    EXPECT_STREQ(CPreferencesWindow::TabHelpTag(2),
                 "Configure Quillfin to automatically check for updates when the program launches.");
    EXPECT_STREQ(CPreferencesWindow::TabHelpTag(8), "Specify settings for grabbing.");
    EXPECT_STREQ(CPreferencesWindow::TabHelpTag(0), "Uh oh!");
    EXPECT_STREQ(CPreferencesWindow::TabHelpTag(9), "Uh oh!");
}
