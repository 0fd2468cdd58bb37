// The About box, the text prompt and the help tags' delay at start-up.

#include "CAboutBox.h"
#include "CAppGlobals.h"
#include "CDDTextField.h"
#include "CFPreferences.h"
#include "CQuillfinApp.h"
#include "CURLPushButton.h"
#include "CoreFoundation.h"
#include "HelpTagDelay.h"
#include "LException.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "PromptDialog.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "UReanimator.h"
#include "WindowEvents.h"
#include "WindowResources.h"

#include "StoredPreferences.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace
{
// Republishes StartUp as public, so that a test can run the start-up without running the whole
// program.
class StartingApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
};

using testing_support::RemovePreference;

// Gives each test freshly registered classes, the program's window descriptions and a sandbox; the
// sandbox is a member, so it exists before SetUp and outlives TearDown.
class ProgramWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        URegistrar::UnregisterAll();
        RegisterClasses();
        InstallWindowResources();
    }
    // The script is kept outside the test and captures the test's locals by reference, so it has
    // to go before those references can be used again.
    void TearDown() override { SetModalScript(nullptr); }

    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(ProgramWindows, TheAboutBoxShowsTheVersionAndCopyrightAndOpensItsLinks)
{
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    CAppGlobals globals;
    globals.mShortVersion = "2.5.1";
    // The settings object is a local, so the global points to it just while the box is built.
    // Clearing it before the first ASSERT means that an early return leaves no dangling pointer.
    gAppGlobals = &globals;
    std::unique_ptr<CAboutBox> box(ShowAboutBox(nullptr));
    gAppGlobals = nullptr;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->FindPaneByID(CAboutBox::kVersionCaptionID)->GetDescriptorText(), "Version: 2.5.1");
    EXPECT_EQ(box->FindPaneByID(FOUR_CHAR_CODE("COPY"))->GetDescriptorText(), kQuillfinCopyright);
    EXPECT_TRUE(box->IsConnectionStarted());

    for (PaneIDT id : {CAboutBox::kWebButtonID, CAboutBox::kMailButtonID})
    {
        SCOPED_TRACE(id);
        auto* link = box->FindPaneByIDAs<CURLPushButton>(id);
        ASSERT_NE(link, nullptr);
        link->SimulateHotSpotClick(kControlButtonPart);
        // Waiting inside the loop ties each recorded launch to the click just made, and the
        // expected URL is read from the button itself.
        EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", link->GetURLText()}));
    }
    // A search that starts from the end at position 0 can match at the very start or not at all,
    // so 0 means that the URL begins with mailto:.
    EXPECT_EQ(box->FindPaneByIDAs<CURLPushButton>(CAboutBox::kMailButtonID)->GetURLText().rfind("mailto:", 0),
              0u);

    // Without a version in the settings the caption reads "Version: " alone.
    std::unique_ptr<CAboutBox> bare(ShowAboutBox(nullptr));
    // gAppGlobals is null by now, so the caption is built without any settings object.
    EXPECT_EQ(bare->FindPaneByID(CAboutBox::kVersionCaptionID)->GetDescriptorText(), "Version: ");

    // No window from the description: the class library's exception naming the opener.
    UReanimator::SetDescriptionLookup([](ResIDT) { return std::optional<std::vector<UInt8>>(); });
    try
    {
        ShowAboutBox(nullptr);
        // Reached when nothing was thrown; without it a silent return would pass the test.
        ADD_FAILURE() << "no exception";
    }
    catch (const LException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), SInt32(FOUR_CHAR_CODE("nilP")));
        EXPECT_STREQ(e.GetFunction(), "ShowAboutBox");
    }
}

TEST_F(ProgramWindows, ThePromptAnswersWithTheTextEnteredOrNothing)
{
    // Nobody to answer (no display, no script): nothing.
    EXPECT_EQ(RunPromptDialog(CFSTR("Enter a URL:"), CFSTR("http://"), nullptr), nullptr);

    // The result tells two kinds of nothing apart: nullopt expects a null reference, as after
    // Cancel, while an empty string expects a real string with no characters, as after OK on a
    // cleared field.
    const struct
    {
        const char* name;
        const char* typed; // null: left as it is
        MessageT button;
        std::optional<std::string> result;
    } cases[] = {
        {"OK with the default", nullptr, msg_PromptOK, "http://"},
        {"OK with a URL typed over it", "example.org/a", msg_PromptOK, "example.org/a"},
        {"OK with an empty field", "", msg_PromptOK, ""},
        {"Cancel", "example.org", msg_PromptCancel, std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string prompt;
        std::string shown;
        SetModalScript(
            [&](LWindow* inPrompt)
            {
                prompt = inPrompt->FindPaneByID(1)->GetDescriptorText();
                auto* field = inPrompt->FindPaneByIDAs<CDDTextField>(2);
                // A failed ASSERT leaves just this lambda, not the test around it, and the button
                // below is then not clicked.
                ASSERT_NE(field, nullptr);
                shown = field->GetText();
                EXPECT_TRUE(field->IsTarget());
                // Null skips the typing and keeps the default; an empty text is still inserted and
                // so clears the selected default.
                if (c.typed)
                    field->UserInsertText(c.typed); // over the selected default text
                inPrompt->FindPaneByIDAs<LPushButton>(c.button)->SimulateHotSpotClick(kControlButtonPart);
            });
        CFStringRef result = RunPromptDialog(CFSTR("Enter a URL:"), CFSTR("http://"), nullptr);
        EXPECT_EQ(prompt, "Enter a URL:");
        EXPECT_EQ(shown, "http://");
        if (c.result)
        {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(ProgramTextFromCFString(result), *c.result);
            // The caller owns the string the prompt returns and releases it.
            CFRelease(result);
        }
        else
        {
            EXPECT_EQ(result, nullptr);
        }
    }
}

TEST_F(ProgramWindows, TheStartUpSetsTheHelpTagDelayFromThePreference)
{
    const struct
    {
        const char* stored; // null: absent
        // The preference holds seconds and the result is in milliseconds, so "3" gives 3000. An
        // absent value gives the default of 2000, while text that is no number, an empty text and
        // a negative number give 0.
        SInt32 milliseconds;
    } cases[] = {{nullptr, 2000}, {"3", 3000}, {"0", 0}, {"abc", 0}, {"", 0}, {"-4", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        if (c.stored)
            SetPreference(c.stored, kPrefTagDelay);
        else
            RemovePreference(kPrefTagDelay);
        EXPECT_EQ(TagDelayFromPreferences(), c.milliseconds);
    }
    SetPreference("5", kPrefTagDelay);
    // A value that differs from the expected one goes in first, so the 5000 read below must come
    // from the start-up.
    HMSetTagDelay(1);
    {
        StartingApp app;
        app.StartUp();
        EXPECT_EQ(HMGetTagDelay(), 5000);
    }
    RemovePreference(kPrefTagDelay);
}
