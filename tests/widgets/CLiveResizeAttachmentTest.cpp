// The live-resize attachment: a resizable window lays its panes out and redraws
// at every step of a resize; moves and windows without a size box are left alone.

#include "CLiveResizeAttachment.h"
#include "CFPreferences.h"
#include "GGrayscaleWindow.h"
#include "LPaneObserver.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr ResIDT kGrayWindow = 100;
constexpr ResIDT kFixedWindow = 101;

// Counts the redraws asked for at once.
class RedrawCounter : public LPaneObserver
{
public:
    int mImmediate = 0;
    void PaneChanged(LPane*) override {}
    void PaneDeleted(LPane*) override {}
    void UpdateNow() override { ++mImmediate; }
};

class LiveResize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        URegistrar::RegisterClass_<GGrayscaleWindow>();
        URegistrar::RegisterClass_<CLiveResizeAttachment>();
        LPane::SetObserver(&mCounter);
        // The window opens where its description puts it, whatever other tests saved.
        CFPreferencesSetAppValue(CFSTR("Grabber"), nullptr, kCFPreferencesCurrentApplication);
    }
    void TearDown() override { LPane::SetObserver(nullptr); }

    RedrawCounter mCounter;
};
} // namespace

TEST_F(LiveResize, AResizableWindowLaysOutAtEveryStepAndIgnoresMoves)
{
    std::unique_ptr<LWindow> window(LWindow::CreateWindow(kGrayWindow, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->HasAttribute(windAttr_LiveResize)) << "installed when the window finished";
    LPane* button = window->FindPaneByID(9); // bound to the bottom-right corner

    // A move: the handler takes it and lays nothing out.
    window->PlatformBoundsChanged(MakeRect(50, 70, 650, 470), kWindowBoundsChangeUserDrag);
    EXPECT_EQ(mCounter.mImmediate, 0);
    EXPECT_EQ(button->GetLocationInSuperImage(), (SPoint32{500, 360}));

    // Each step of a resize: laid out and redrawn at once.
    window->PlatformBoundsChanged(MakeRect(50, 70, 700, 500), kWindowBoundsChangeUserResize);
    window->PlatformBoundsChanged(MakeRect(50, 70, 720, 520), kWindowBoundsChangeUserResize);
    EXPECT_EQ(mCounter.mImmediate, 2);
    EXPECT_EQ(button->GetLocationInSuperImage(), (SPoint32{570, 410}));
    SDimension16 frame;
    window->GetFrameSize(frame);
    EXPECT_EQ(frame, (SDimension16{670, 450}));
}

TEST_F(LiveResize, AWindowWithoutASizeBoxGetsNoHandlers)
{
    std::unique_ptr<LWindow> window(LWindow::CreateWindow(kFixedWindow, nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->HasAttribute(windAttr_LiveResize));
    window->PlatformBoundsChanged(MakeRect(100, 100, 500, 300), kWindowBoundsChangeUserResize);
    EXPECT_EQ(mCounter.mImmediate, 0) << "the window's own handling, no immediate redraw";
    SDimension16 frame;
    window->GetFrameSize(frame);
    EXPECT_EQ(frame, (SDimension16{400, 200}));
}

TEST_F(LiveResize, HandlersGoWithTheWindowOrWithTheAttachment)
{
    SWindowInfo info;
    info.attributes |= windAttr_Resizable;
    // Made for a window: it runs at once; the window then owns it.
    auto* window = new LWindow(info);
    // Installed before the attachment's, so it runs after them.
    bool installedAtClose = true;
    LWindowEventHandler probe;
    CLiveResizeAttachment* attachment = nullptr;
    probe.Install(window, kEventWindowClosed,
                  [&](SWindowEvent&)
                  {
                      installedAtClose = attachment->IsInstalled();
                      return eventNotHandledErr;
                  });
    attachment = new CLiveResizeAttachment(window);
    window->AddAttachment(attachment);
    EXPECT_TRUE(attachment->IsInstalled());
    EXPECT_EQ(attachment->GetWindow(), window);
    // Closing removes the handlers while the window still stands; the attachment's
    // own end, with the window's, finds nothing left to remove.
    delete window;
    EXPECT_FALSE(installedAtClose);

    // An attachment destroyed first takes its handlers out of the window.
    LWindow other(info);
    auto* early = new CLiveResizeAttachment(&other);
    EXPECT_TRUE(early->IsInstalled());
    delete early;
    other.PlatformBoundsChanged(MakeRect(0, 0, 500, 500), kWindowBoundsChangeUserResize);
    EXPECT_EQ(mCounter.mImmediate, 0);
    SDimension16 frame;
    other.GetFrameSize(frame);
    EXPECT_EQ(frame, (SDimension16{500, 500}));
}
