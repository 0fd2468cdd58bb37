// The link button: what its click broadcasts and its listener opens, the drag of
// its link with Shift, its pressed and inactive looks.

#include "CURLPushButton.h"
#include "DragManager.h"
#include "LDragAndDrop.h"
#include "LListener.h"
#include "LWindow.h"

#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr MessageT kLinkMessage = FOUR_CHAR_CODE("WWW ");

struct Opener : LListener
{
    std::vector<std::string> mOpened;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == kLinkMessage && ioParam && *static_cast<SInt32*>(ioParam) == 0)
            mOpened.push_back(mButton->GetURLText());
    }
    CURLPushButton* mButton = nullptr;
};

class URLPushButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SWindowInfo info;
        info.bounds = MakeRect(100, 100, 400, 200);
        mWindow = std::make_unique<LWindow>(info);
        mWindow->Show();
        SPaneInfo pane;
        pane.left = 10;
        pane.top = 10;
        pane.width = 200;
        pane.height = 18;
        pane.superView = mWindow.get();
        mButton = new CURLPushButton(pane, kLinkMessage, "Our site", "");
        mOpener.mButton = mButton;
        mButton->AddListener(&mOpener);
    }
    void TearDown() override { SetDragTracker(nullptr); }

    void Press(UInt16 inModifiers = 0)
    {
        SMouseDownEvent mouse;
        mouse.macEvent.what = mouseDown;
        mouse.macEvent.modifiers = inModifiers;
        mouse.wherePort = Point{15, 20};
        mButton->Click(mouse);
    }

    std::unique_ptr<LWindow> mWindow;
    CURLPushButton* mButton = nullptr;
    Opener mOpener;
};
} // namespace

TEST_F(URLPushButton, AClickReleasedInsideBroadcastsAndTheListenerOpensTheLink)
{
    // An empty link: the title is the link.
    Press();
    EXPECT_TRUE(mButton->IsShowingPressed());
    mButton->EndHotSpotTracking(true);
    EXPECT_FALSE(mButton->IsShowingPressed());
    EXPECT_EQ(mOpener.mOpened, (std::vector<std::string>{"Our site"}));

    // Out and back in while pressed; released outside: nothing.
    mButton->SetURLText("https://www.example.org/");
    Press();
    mButton->TrackHotSpot(false);
    EXPECT_FALSE(mButton->IsShowingPressed());
    mButton->TrackHotSpot(true);
    EXPECT_TRUE(mButton->IsShowingPressed());
    mButton->EndHotSpotTracking(false);
    EXPECT_EQ(mOpener.mOpened.size(), 1u);

    // Its value stays 0 whatever is asked, and setting it broadcasts nothing.
    mButton->SetValue(5);
    EXPECT_EQ(mButton->GetValue(), 0);
    EXPECT_EQ(mOpener.mOpened.size(), 1u);
}

TEST_F(URLPushButton, AShiftClickDragsTheLinkWithoutItsAngleBracketsAndSendsNothing)
{
    std::string dragged;
    SetDragTracker(
        [&](DragReference inDrag)
        {
            SInt64 size = 0;
            GetFlavorDataSize(inDrag, 1, kDragFlavorTypeText, &size);
            dragged.assign(std::size_t(size), '\0');
            GetFlavorData(inDrag, 1, kDragFlavorTypeText, dragged.data(), &size, 0);
            LDragAndDrop::DropOutside(inDrag, "");
            return noErr;
        });
    const struct
    {
        std::string link;
        std::string dragged;
    } cases[] = {
        {"<abc>", "abc"},
        {"<>", "<>"},
        {"<a>", "a"},
        {"<abc", "<abc"},
        {"mailto:x@example.org", "mailto:x@example.org"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.link);
        mButton->SetURLText(c.link);
        Press(shiftKey);
        EXPECT_EQ(dragged, c.dragged);
        EXPECT_FALSE(mButton->IsTrackingHotSpot());
    }
    EXPECT_TRUE(mOpener.mOpened.empty());

    // Not draggable: a shift-click is a click.
    mButton->SetDraggable(false);
    dragged.clear();
    Press(shiftKey);
    mButton->EndHotSpotTracking(true);
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(mOpener.mOpened.size(), 1u);
}

TEST_F(URLPushButton, ItDrawsItsTitleAsALinkPressedAndInactive)
{
    const RGBColor link = GetTextTraits(CURLPushButton::kLinkTextTraits).color;
    const auto halfway = [](const RGBColor& c)
    {
        return RGBColor{UInt16((c.red + 65535) / 2), UInt16((c.green + 65535) / 2),
                        UInt16((c.blue + 65535) / 2)};
    };
    const RGBColor inverse{UInt16(65535 - link.red), UInt16(65535 - link.green), UInt16(65535 - link.blue)};
    const struct
    {
        const char* name;
        bool active;
        bool pressed;
        std::function<void()> setUp;
        bool drawn;
        RGBColor color;
        bool filled; // the frame in black behind the title
    } cases[] = {
        {"normal", true, false, [] {}, true, link, false},
        {"pressed", true, true, [] {}, true, RGBColor{0, 65535, 65535}, false},
        {"inactive", false, false, [] {}, true, halfway(link), false},
        {"pressed without a pressed colour", true, true, [&] { mButton->SetUsePressedColor(false); }, false,
         RGBColor{}, false},
        {"pressed and inverting", true, true, [&] { mButton->SetInvertOnPress(true); }, true, inverse, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.active ? mWindow->Activate() : mWindow->Deactivate();
        c.setUp();
        if (c.pressed)
            Press();
        testing_support::RecordingCanvas canvas;
        mButton->Draw(canvas);
        const auto texts = canvas.Calls("text");
        ASSERT_EQ(texts.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(canvas.Calls("fill").size(), c.filled ? 1u : 0u);
        if (c.drawn)
        {
            EXPECT_EQ(texts[0].text, "Our site");
            EXPECT_EQ(texts[0].style.color, c.color);
            EXPECT_EQ(texts[0].style.face & kFaceUnderline, kFaceUnderline);
            // Flush left, its baseline inside the frame (local 10, 10 to 210, 28).
            EXPECT_EQ(texts[0].point.h, 10);
            EXPECT_GT(texts[0].point.v, 10);
            EXPECT_LE(texts[0].point.v, 28);
        }
        mButton->EndHotSpotTracking(false);
        mButton->SetUsePressedColor(true);
        mButton->SetInvertOnPress(false);
    }
    EXPECT_EQ(mButton->GetCursorAt(Point{15, 20}), kThemePointingHandCursor);
}
