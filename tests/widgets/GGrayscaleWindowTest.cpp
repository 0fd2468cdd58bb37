// The base window: its state preference, help tags, panels and command status.

#include "GGrayscaleWindow.h"
#include "CFPreferences.h"
#include "CLiveResizeAttachment.h"
#include "LException.h"
#include "LPlaceHolder.h"
#include "Preferences.h"
#include "UReanimator.h"

#include "PaneTestSupport.h"
#include "StoredPreferences.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Checks how the base window keeps its bounds and zoom in a text preference, finds help tags under
// the mouse, swaps panels in a place holder and clears a command's status. Open builds windows
// from descriptions, and the restore test also builds some straight from an SWindowInfo. Building
// a window reads its preference and destroying it writes the preference, so the store is state
// shared by windows and tests: a key has to be set or removed before the window that reads it is
// built.
constexpr ResIDT kGrayWindow = 100;
constexpr ResIDT kFixedWindow = 101;
constexpr ResIDT kFirstPanel = 2101;
constexpr ResIDT kSecondPanel = 2102;

// A derived window with a table of tags, as the program's windows have.
class TaggedWindow : public GGrayscaleWindow
{
public:
    explicit TaggedWindow(LStream* inStream) : GGrayscaleWindow(inStream) {}

    // Panes 7 and 8 do have a text, so when no tag shows over the hidden or the disabled pane, the
    // pane's state is the reason and not a missing tag.
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override
    {
        switch (inPaneID)
        {
        case FOUR_CHAR_CODE("HELP"):
            ioText += "Starts the grab";
            return true;
        case 7:
        case 8:
            ioText += "Never shown";
            return true;
        default:
            return false;
        }
    }
};

std::string StoredState(const char* inKey)
{
    // The caller owns the array GetPreference returns. Null becomes a marker text, which keeps an
    // absent key apart from one stored as an empty string.
    std::unique_ptr<char[]> value(GetPreference(inKey));
    return value ? value.get() : "(absent)";
}

using testing_support::RemovePreference;

class GrayscaleWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        // Registered under the base class's ID, so a description that names the base window builds
        // a TaggedWindow. This has to come before the first Open.
        URegistrar::RegisterClassAs<TaggedWindow>(GGrayscaleWindow::class_ID);
        URegistrar::RegisterClass_<CLiveResizeAttachment>();
        LWindow::SetScreenBounds(MakeRect(0, 0, 1280, 1024));
        // Each test's windows open where their descriptions put them.
        RemovePreference("Grabber");
    }

    std::unique_ptr<GGrayscaleWindow> Open(ResIDT inResID = kGrayWindow)
    {
        return std::unique_ptr<GGrayscaleWindow>(
            dynamic_cast<GGrayscaleWindow*>(LWindow::CreateWindow(inResID, nullptr)));
    }
};
} // namespace

TEST_F(GrayscaleWindow, SavesItsStateUnderItsFirstTitleWhenDestroyed)
{
    struct Case
    {
        const char* name;
        Rect bounds;
        bool zoom;
        const char* stored;
    };
    // The stored text is left, top, then the rectangle as top, left, bottom, right, then the zoom
    // flag. Bounds with left -20, top 30, right 380, bottom 330 give "-20 30 30 -20 330 380
    // false". A zoomed window stores its zoomed frame: from 40, 60 it reaches 840, 660, which is
    // 800 by 600.
    const Case cases[] = {
        {"as described", MakeRect(40, 60, 640, 460), false, "40 60 60 40 460 640 false"},
        {"moved and resized", MakeRect(-20, 30, 380, 330), false, "-20 30 30 -20 330 380 false"},
        {"zoomed", MakeRect(40, 60, 640, 460), true, "40 60 60 40 660 840 true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RemovePreference("Grabber");
        auto window = Open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetStateKey(), "Grabber");
        window->DoSetBounds(c.bounds);
        if (c.zoom)
        {
            EXPECT_EQ(window->DoSetZoom(true), noErr);
        }
        window->SetDescriptorText("Grabber: www.example.com"); // a later title changes no key
        // The state is written on destruction, so the window must go before the preference is
        // read.
        window.reset();
        EXPECT_EQ(StoredState("Grabber"), c.stored);
        EXPECT_EQ(StoredState("Grabber: www.example.com"), "(absent)");
    }

    // Two windows with one key share the preference: the last one destroyed wins.
    auto first = Open();
    auto second = Open();
    first->DoSetBounds(MakeRect(1, 2, 301, 202));
    second->DoSetBounds(MakeRect(5, 6, 305, 206));
    // The second window was moved last but is destroyed first, so the expected text shows that the
    // order of destruction decides, not the order of the moves.
    second.reset();
    first.reset();
    EXPECT_EQ(StoredState("Grabber"), "1 2 2 1 202 301 false");
}

TEST_F(GrayscaleWindow, RestoresAStoredStateWhenBuilt)
{
    struct Case
    {
        const char* name;
        const char* stored; // nullptr: absent
        Rect bounds;
        bool zoomed;
    };
    const Rect described = MakeRect(40, 60, 640, 460);
    // A zoomed state keeps only the stored top left: 100, 120 with the standard size of 800 by 600
    // ends at 900, 720, not at the stored 600, 420. Text that can't be used leaves the described
    // bounds whole, with no field taken over: 70000 is above the 16-bit limit of 32767, and 120
    // 100 120 100 has neither height nor width.
    const Case cases[] = {
        {"absent", nullptr, described, false},
        {"moved and sized", "100 120 120 100 420 600 false", MakeRect(100, 120, 600, 420), false},
        {"zoomed", "100 120 120 100 420 600 true", MakeRect(100, 120, 900, 720), true},
        {"extra spaces", "100  120 120 100 420 600 false ", MakeRect(100, 120, 600, 420), false},
        {"fewer than seven fields", "100 120 120 100", described, false},
        {"not numbers", "a b c d e f false", described, false},
        {"beyond 16 bits", "100 120 120 100 420 70000 false", described, false},
        {"a rectangle of no size", "100 120 120 100 120 100 false", described, false},
        {"empty", "", described, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string title = "Restore";
        // The window of the previous turn stored its own state under this same title when it was
        // destroyed, so each case sets or removes the key first.
        if (c.stored)
            SetPreference(c.stored, title.c_str());
        else
            RemovePreference(title.c_str());
        SWindowInfo info;
        info.title = title;
        info.bounds = described;
        info.attributes |= windAttr_Zoomable;
        info.standardSize = SDimension16{800, 600};
        GGrayscaleWindow window(info);
        // CreateWindow is not used here, so the test makes the finishing call itself.
        window.FinishCreate();
        Rect bounds;
        window.GetGlobalBounds(bounds);
        EXPECT_EQ(bounds, c.bounds);
        EXPECT_EQ(window.IsZoomed(), c.zoomed);
        SDimension16 frame;
        window.GetFrameSize(frame);
        EXPECT_EQ(frame, (SDimension16{RectWidth(bounds), RectHeight(bounds)})) << "the panes follow";
    }

    // A window without a zoom box restores its bounds; the zoom is refused quietly.
    SetPreference("10 20 20 10 220 310 true", "Fixed");
    auto fixed = Open(kFixedWindow);
    ASSERT_NE(fixed, nullptr);
    Rect bounds;
    fixed->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds, MakeRect(10, 20, 310, 220));
    RemovePreference("Fixed");
}

TEST_F(GrayscaleWindow, ShowsTheTagOfAVisibleEnabledPaneWhileTagsAreOn)
{
    auto window = Open();
    ASSERT_NE(window, nullptr);
    window->Show();
    // The tagged caption is at 320, 10 in the window, whose content is at 40, 60.
    const Point overTagged{SInt16(60 + 15), SInt16(40 + 330)};
    struct Case
    {
        const char* name;
        const char* setting; // "Display Help Tags"; nullptr: absent
        Point where;
        bool shown;
    };
    // Only the exact text "false" turns tags off; an absent key or "no" leaves them on. The last
    // four cases have tags on, so there the pane alone decides.
    const Case cases[] = {
        {"absent", nullptr, overTagged, true},
        {"true", "true", overTagged, true},
        {"any other value", "no", overTagged, true},
        {"false", "false", overTagged, false},
        {"hidden pane", "true", Point{SInt16(60 + 45), SInt16(40 + 330)}, false},
        {"disabled pane", "true", Point{SInt16(60 + 75), SInt16(40 + 330)}, false},
        {"pane without a tag", "true", Point{SInt16(60 + 370), SInt16(40 + 540)}, false},
        {"outside every pane", "true", Point{SInt16(60 + 300), SInt16(40 + 400)}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.setting)
            SetPreference(c.setting, kPrefDisplayHelpTags);
        else
            RemovePreference(kPrefDisplayHelpTags);
        SHelpContent content;
        EXPECT_EQ(window->FindHelpTag(c.where, content), c.shown);
        if (c.shown)
        {
            EXPECT_EQ(content.text, "Starts the grab");
            EXPECT_EQ(content.hotRect, MakeRect(40 + 320, 60 + 10, 40 + 520, 60 + 30)) << "global";
        }
    }
    // Starts as the opposite of the expected answer, so the check below passes only if the
    // callback writes to it.
    SInt16 provided = kHMContentProvided;
    SHelpContent content;
    SetPreference("false", kPrefDisplayHelpTags);
    EXPECT_EQ(window->GetHelpContentCallback()(window.get(), overTagged, kHMSupplyContent, provided, content),
              noErr);
    EXPECT_EQ(provided, kHMContentNotProvidedDontPropagate);
    // SetUp clears only the "Grabber" key, so this setting would stay off for the tests that
    // follow.
    SetPreference("true", kPrefDisplayHelpTags);
}

TEST_F(GrayscaleWindow, SwapsPanelsBuiltFromDescriptions)
{
    auto window = Open();
    ASSERT_NE(window, nullptr);
    auto* holder = window->FindPaneByIDAs<LPlaceHolder>(GGrayscaleWindow::kPanelPlaceHolderID);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(window->GetCurrentPanel(), nullptr);

    window->InstallSamplePanel(kFirstPanel);
    LPane* first = window->GetCurrentPanel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPaneID(), PaneIDT(FOUR_CHAR_CODE("PAN1")));
    EXPECT_EQ(holder->GetOccupant(), first);

    window->InstallSamplePanel(kSecondPanel);
    EXPECT_EQ(window->GetCurrentPanel()->GetPaneID(), PaneIDT(FOUR_CHAR_CODE("PAN2")));
    EXPECT_EQ(window->FindPaneByID(FOUR_CHAR_CODE("PAN1")), nullptr) << "the first panel was deleted";
    EXPECT_EQ(holder->GetSubPanes().size(), 1u);

    struct Case
    {
        const char* name;
        std::function<void()> act;
        const char* opener;
    };
    // Both calls must throw with the old panel still current, so InstallSamplePanel can't give up
    // the old panel before the new one is known to exist.
    const Case cases[] = {
        {"panel without a description", [&] { window->InstallSamplePanel(2199); }, "InstallSamplePanel"},
        {"current panel that is no pane", [&] { window->SetupCurrentPanel(FOUR_CHAR_CODE("NONE")); },
         "SetupCurrentPanel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.act();
            ADD_FAILURE() << "no exception";
        }
        catch (const LException& e)
        {
            EXPECT_EQ(e.GetErrorCode(), SInt32(FOUR_CHAR_CODE("nilP")));
            EXPECT_STREQ(e.GetFunction(), c.opener);
        }
        EXPECT_EQ(window->GetCurrentPanel()->GetPaneID(), PaneIDT(FOUR_CHAR_CODE("PAN2")))
            << "the previous panel stays";
    }
    // The current panel can be a pane already in the window; nothing is built from a description
    // here.
    window->SetupCurrentPanel(FOUR_CHAR_CODE("HELP"));
    EXPECT_EQ(window->GetCurrentPanel(), window->FindPaneByID(FOUR_CHAR_CODE("HELP")));

    // Without a panel area nothing happens.
    auto fixed = Open(kFixedWindow);
    fixed->InstallSamplePanel(kFirstPanel);
    // The same unknown ID threw in the window above; with no place holder the call returns before
    // the pane matters.
    fixed->SetupCurrentPanel(FOUR_CHAR_CODE("NONE"));
    EXPECT_EQ(fixed->GetCurrentPanel(), nullptr);
}

TEST_F(GrayscaleWindow, ClearsTheCommandStatusBeforeTheWindowAnswers)
{
    auto window = Open();
    // Each value starts as the opposite of a cleared status, so the checks fail if
    // FindCommandStatus leaves one untouched.
    Boolean enabled = true;
    Boolean usesMark = true;
    UInt16 mark = 42;
    Str255 name = {0};
    window->FindCommandStatus(FOUR_CHAR_CODE("Grab"), enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(usesMark);
    EXPECT_EQ(mark, 0);
    EXPECT_TRUE(window->IsAppearanceLook());
}
