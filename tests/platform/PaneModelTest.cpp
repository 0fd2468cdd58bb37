// The pane models without a display: building from descriptions, lookup, hit
// testing, coordinates, bindings, states, placeholders and clicks.

#include "LAttachment.h"
#include "LCaption.h"
#include "LDataStream.h"
#include "LException.h"
#include "LListener.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LView.h"
#include "LWindow.h"
#include "UReanimator.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr ResIDT kTestWindow = 1;
constexpr ResIDT kTestPanel = 3;
constexpr PaneIDT kView = 3;
constexpr PaneIDT kPlaceHolder = 4;

// Shared by both logging classes and longer-lived than the windows, so a test must clear it before
// it builds the window it wants to observe.
std::vector<std::string> gFinishLog;

// Records when it finishes being built.
class LoggingCaption : public LCaption
{
public:
    explicit LoggingCaption(LStream* inStream) : LCaption(inStream) {}

protected:
    void FinishCreateSelf() override { gFinishLog.push_back(std::to_string(GetPaneID())); }
};

// Logs a fixed word in place of its pane ID, which is a four-character code and would show up as a
// long number.
class LoggingWindow : public LWindow
{
public:
    explicit LoggingWindow(LStream* inStream) : LWindow(inStream) {}

protected:
    void FinishCreateSelf() override { gFinishLog.push_back("window"); }
};

// Gives each test a freshly built window, so panes that one test moves, hides or scrolls do not
// disturb the next. The fixture owns the window, and the tests borrow the panes they look up in
// it.
class PaneModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before CreateWindow, which builds the window from one of these descriptions.
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        mWindow.reset(LWindow::CreateWindow(kTestWindow, nullptr));
        ASSERT_NE(mWindow, nullptr);
    }

    // Gives null for an ID the window does not hold, so a test that is not sure of the pane must
    // check before using it.
    template <class T = LPane> T* Pane(PaneIDT inID) { return mWindow->FindPaneByIDAs<T>(inID); }

    std::unique_ptr<LWindow> mWindow;
};

using testing_support::KeepClick;
using testing_support::Listener;
} // namespace

TEST_F(PaneModel, BuildsAWindowWithEverythingItsDescriptionHolds)
{
    EXPECT_EQ(mWindow->GetDescriptorText(), "Pane test");
    EXPECT_EQ(mWindow->GetPaneID(), PaneIDT(FOUR_CHAR_CODE("WIND")));
    Rect bounds;
    mWindow->GetGlobalBounds(bounds);
    // The order is left, top, right, bottom, so the window is 400 wide and 300 high with its
    // corner at 100, 80. Later tests build their global coordinates on that corner.
    EXPECT_EQ(bounds, MakeRect(100, 80, 500, 380));
    EXPECT_FALSE(mWindow->IsVisible()) << "hidden until shown";
    EXPECT_TRUE(mWindow->HasAttribute(windAttr_Resizable));

    ASSERT_NE(Pane<LCaption>(1), nullptr);
    EXPECT_EQ(Pane(1)->GetDescriptorText(), "Hello");
    ASSERT_NE(Pane<LPushButton>(2), nullptr);
    EXPECT_EQ(Pane(2)->GetDescriptorText(), "OK");
    EXPECT_EQ(Pane<LPushButton>(2)->GetValueMessage(), 900);
    ASSERT_NE(Pane<LView>(kView), nullptr);
    ASSERT_NE(Pane<LPlaceHolder>(kPlaceHolder), nullptr);
    EXPECT_EQ(Pane<LPlaceHolder>(kPlaceHolder)->GetOccupantAlignment(), kAlignAbsoluteCenter);
    // The nesting the coordinate tests rely on: caption 321 lies in view 32, which lies in view 3,
    // which lies in the window.
    EXPECT_EQ(Pane(321)->GetSuperView(), Pane(32));
    EXPECT_EQ(Pane(32)->GetSuperView(), Pane(kView));
    EXPECT_EQ(Pane(kView)->GetSuperView(), mWindow.get());
    EXPECT_EQ(Pane(321)->GetContainingWindow(), mWindow.get());
    EXPECT_EQ(Pane(5)->GetVisibleState(), ETriState::Off);
    SDimension32 image;
    Pane<LView>(kView)->GetImageSize(image);
    EXPECT_EQ(image, (SDimension32{400, 600}));
}

TEST_F(PaneModel, PanesFinishAfterEverythingIsBuiltInnermostFirst)
{
    // Puts the logging classes in place of the usual ones under the same class IDs, so the
    // unchanged description now builds them. The fixture's own window was built earlier and logs
    // nothing, hence the second window below.
    URegistrar::RegisterClassAs<LoggingCaption>(LCaption::class_ID);
    URegistrar::RegisterClassAs<LoggingWindow>(LWindow::class_ID);
    gFinishLog.clear();
    std::unique_ptr<LWindow> window(LWindow::CreateWindow(kTestWindow, nullptr));
    ASSERT_NE(window, nullptr);
    // Only captions and the window log, so views 3 and 32, the button and the placeholder leave no
    // entry. The window comes last, after all the captions inside it.
    EXPECT_EQ(gFinishLog, (std::vector<std::string>{"1", "31", "321", "5", "window"}));
}

TEST_F(PaneModel, FindsPanesByIDAndByPoint)
{
    mWindow->Show(); // the panes of a hidden window are hit by nothing
    for (PaneIDT id : {1, 2, 3, 31, 32, 321, 4, 5})
        EXPECT_NE(Pane(id), nullptr) << id;
    EXPECT_EQ(Pane(999), nullptr);
    EXPECT_EQ(mWindow->FindPaneByID(FOUR_CHAR_CODE("WIND")), mWindow.get());

    struct Case
    {
        const char* name;
        SInt32 h, v;    // port coordinates
        PaneIDT expect; // 0: no pane
    };
    // The edges follow from the frames: caption 1 is 200 by 20 at 10, 10, so its last pixel is
    // 209, 29. The deep caption starts at 20 + 50 + 5 = 75 across and 50 + 50 + 5 = 105 down, and
    // is 50 by 20.
    const Case cases[] = {
        {"top caption", 15, 15, 1},
        {"button bound to the corner", 310, 270, 2},
        {"view where no subpane is", 25, 55, 3},
        {"caption inside the view", 35, 65, 31},
        {"caption two views deep", 76, 106, 321},
        {"nested view's empty part", 140, 160, 32},
        {"hidden caption", 15, 275, 0},
        {"window's empty part", 230, 230, 0},
        {"outside the window", 500, 500, 0},
        // A frame holds its top left pixel and ends before its right and bottom edges.
        {"top caption's top left pixel", 10, 10, 1},
        {"left of the top caption", 9, 15, 0},
        {"above the top caption", 15, 9, 0},
        {"top caption's bottom right pixel", 209, 29, 1},
        {"right of the top caption", 210, 15, 0},
        {"below the top caption", 15, 30, 0},
        {"view's top left pixel", 20, 50, 3},
        {"view's bottom right pixel", 219, 199, 3},
        {"right of the view", 220, 100, 0},
        {"below the view", 100, 200, 0},
        {"deep caption's top left pixel", 75, 105, 321},
        {"deep caption's bottom right pixel", 124, 124, 321},
        {"right of the deep caption", 125, 110, 32},
        {"below the deep caption", 80, 125, 32},
    };
    const auto expectHits = [&](const auto& inCases)
    {
        for (const Case& c : inCases)
        {
            SCOPED_TRACE(c.name);
            LPane* hit = mWindow->FindDeepSubPaneContaining(c.h, c.v);
            EXPECT_EQ(hit ? hit->GetPaneID() : 0, c.expect);
        }
    };
    expectHits(cases);

    // Overlapping siblings: the one added later lies on top and takes the point.
    // The button goes under the view (added after it) and half over the window's
    // empty part; a caption added last lies over the top caption.
    Pane(2)->MoveBy(100 - 300, 40 - 260, false); // now 100, 40 to 180, 68
    // Covers 150 to 249 across and 5 to 24 down, so it lies over the right part of caption 1 and
    // reaches past its end at 209.
    auto* over = new LCaption(SPaneInfo{6, 150, 5, 100, 20, true, true, {}, 0, nullptr}, "over");
    over->PutInside(mWindow.get());
    // The button now spans 40 to 67 down while the view starts at 50. So 110, 45 meets the button
    // alone, 110, 62 falls on caption 31, which spans 60 to 79, and 175, 65 falls on the bare
    // view.
    const Case overlaps[] = {
        {"button where no other pane is", 110, 45, 2},
        {"button under the view's inner caption", 110, 62, 31},
        {"button under the view's empty part", 175, 65, 3},
        {"caption over the top caption", 160, 15, 6},
        {"top caption beside the one over it", 140, 15, 1},
        {"caption over the top caption, past its end", 240, 15, 6},
    };
    expectHits(overlaps);
    // With this caption gone and the button moved back, the scrolling checks below start from the
    // layout of the description again.
    delete over;
    Pane(2)->MoveBy(300 - 100, 260 - 40, false);

    // Scrolled, the view's subpanes move with its image and are cut at its frame.
    Pane<LView>(kView)->ScrollImageBy(0, 40, false);
    // Caption 31 has moved up to 20 to 39, above the view's top edge at 50, so the point 35, 25
    // belongs to caption 1. The deep caption now spans 65 to 84 and is still inside the frame.
    LPane* hit = mWindow->FindDeepSubPaneContaining(35, 65 - 40);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetPaneID(), 1) << "the inner caption scrolled out of its view";
    hit = mWindow->FindDeepSubPaneContaining(76, 106 - 40);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetPaneID(), 321);
}

TEST_F(PaneModel, ConvertsBetweenPortLocalImageAndGlobalCoordinates)
{
    LPane* deep = Pane(321);
    Rect port;
    deep->CalcPortFrameRect(port);
    EXPECT_EQ(port, MakeRect(75, 105, 125, 125));
    Rect local;
    EXPECT_TRUE(deep->CalcLocalFrameRect(local));
    EXPECT_EQ(local, MakeRect(5, 5, 55, 25)) << "in its view's image";

    // A Point takes the vertical coordinate first, so this is 75 across and 105 down, the top left
    // corner of the deep caption. SPoint32 takes the horizontal one first.
    Point point{105, 75};
    deep->PortToLocalPoint(point);
    EXPECT_EQ(point, (Point{5, 5}));
    deep->LocalToPortPoint(point);
    EXPECT_EQ(point, (Point{105, 75}));
    deep->PortToGlobalPoint(point);
    EXPECT_EQ(point, (Point{185, 175})) << "the window's content is at 100, 80";
    deep->GlobalToPortPoint(point);
    EXPECT_EQ(point, (Point{105, 75}));
    // A rectangle goes corner by corner: the local frame and the port frame land
    // on the same place of the screen.
    EXPECT_EQ(deep->LocalToGlobalRect(local), MakeRect(175, 185, 225, 205));
    EXPECT_EQ(deep->PortToGlobalRect(port), MakeRect(175, 185, 225, 205));

    // A view scrolled far into a large image: local coordinates stay 16-bit.
    auto* view = Pane<LView>(kView);
    // An image 100000 high and a scroll of 60000 both lie beyond 32767, the largest 16-bit
    // coordinate, so a plain conversion would overflow.
    view->ResizeImageTo(400, 100000, false);
    view->ScrollImageTo(0, 60000, false);
    EXPECT_EQ(view->GetImagePortLocation(), (SPoint32{20, 50 - 60000}));
    Point localPt;
    view->ImageToLocalPoint(SPoint32{10, 60010}, localPt);
    EXPECT_EQ(localPt, (Point{10, 10}));
    SPoint32 imagePt;
    view->LocalToImagePoint(localPt, imagePt);
    EXPECT_EQ(imagePt, (SPoint32{10, 60010}));
    EXPECT_TRUE(view->ImagePointIsInFrame(10, 60010));
    EXPECT_FALSE(view->ImagePointIsInFrame(10, 59999));
    // The vertical part comes first: 50 is the view's top and 20 its left edge in the window, so
    // the point lies 10 inside both.
    Point portPt{SInt16(50 + 10), SInt16(20 + 10)};
    view->PortToLocalPoint(portPt);
    EXPECT_EQ(portPt, (Point{10, 10}));
    Rect frame;
    EXPECT_TRUE(view->CalcLocalFrameRect(frame));
    EXPECT_FALSE(Pane(31)->CalcLocalFrameRect(frame)) << "60,000 pixels above the frame";
}

TEST_F(PaneModel, ScrollingIsPinnedToTheImage)
{
    auto* view = Pane<LView>(kView); // frame 200 by 150, image 400 by 600
    // Sideways the scroll stops at 400 - 200 = 200, and upwards at 0. The answer is true because
    // the image did move in one direction.
    EXPECT_TRUE(view->ScrollPinnedImageBy(1000, -5, false));
    SPoint32 scroll;
    view->GetScrollPosition(scroll);
    EXPECT_EQ(scroll, (SPoint32{200, 0}));
    // Already at the right end, so nothing moves and the answer is false.
    EXPECT_FALSE(view->ScrollPinnedImageBy(10, 0, false));
    // With this set, shrinking the image pulls the scroll back: 300 - 200 leaves at most 100, so
    // the old position of 200 becomes 100.
    view->SetReconcileOverhang(true);
    view->ResizeImageTo(300, 600, false);
    view->GetScrollPosition(scroll);
    EXPECT_EQ(scroll, (SPoint32{100, 0})) << "no space shown past the image";
}

TEST_F(PaneModel, BoundSidesFollowTheWindowsSize)
{
    mWindow->DoSetBounds(MakeRect(100, 80, 600, 430)); // 100 wider, 50 taller
    struct Case
    {
        PaneIDT id;
        SPoint32 location;
        SDimension16 size;
    };
    // The expected values add the window's growth to the described ones: the button goes from 300,
    // 260 to 400, 310, and the view grows from 200 by 150 to 300 by 200.
    const Case cases[] = {
        {1, {10, 10}, {200, 20}},              // not bound: stays
        {2, {400, 310}, {80, 28}},             // bound right and bottom: moves
        {kView, {20, 50}, {300, 200}},         // bound on all sides: grows
        {kPlaceHolder, {340, 50}, {140, 100}}, // bound right: moves sideways
        {31, {10, 10}, {100, 20}},             // inside the view, not bound
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Pane(c.id)->GetLocationInSuperImage(), c.location);
        SDimension16 size;
        Pane(c.id)->GetFrameSize(size);
        EXPECT_EQ(size, c.size);
    }
    SDimension32 image;
    Pane<LView>(kView)->GetImageSize(image);
    EXPECT_EQ(image, (SDimension32{400, 600})) << "a larger image keeps its size";
    mWindow->GetImageSize(image);
    EXPECT_EQ(image, (SDimension32{500, 350})) << "the window's image is its frame";
}

TEST_F(PaneModel, StatesFollowTheSuperviewAndComeBackWithIt)
{
    mWindow->Show();
    LPane* view = Pane(kView);
    LPane* inner = Pane(31);
    LPane* deep = Pane(321);
    EXPECT_TRUE(deep->IsVisible());
    // Hidden on its own before the view is, so the test can tell a pane that is off from one that
    // is only waiting for its superview.
    inner->Hide();
    view->Hide();
    // Latent means that the pane itself is still switched on but something around it is not. It
    // comes back by itself when the view is shown.
    EXPECT_EQ(deep->GetVisibleState(), ETriState::Latent);
    EXPECT_EQ(inner->GetVisibleState(), ETriState::Off);
    view->Show();
    EXPECT_TRUE(deep->IsVisible());
    EXPECT_FALSE(inner->IsVisible()) << "hidden by itself, it stays hidden";

    view->Disable();
    EXPECT_EQ(deep->GetEnabledState(), ETriState::Latent);
    // Enabling a pane inside a disabled view does not take effect at once; the pane becomes
    // enabled together with the view.
    deep->Enable();
    EXPECT_FALSE(deep->IsEnabled()) << "enabled only with its superview";
    view->Enable();
    EXPECT_TRUE(deep->IsEnabled());

    EXPECT_TRUE(mWindow->IsActive()) << "the only window shown is the active one";
    EXPECT_TRUE(deep->IsActive());
    mWindow->Hide();
    EXPECT_FALSE(mWindow->IsActive());
    EXPECT_EQ(deep->GetActiveState(), ETriState::Latent);

    // A pane put inside a hidden view takes the view's state.
    auto* caption = new LCaption(SPaneInfo{}, "moved");
    // The window was hidden above, so view 32 is itself not visible and the new caption cannot be
    // more than latent.
    caption->PutInside(Pane<LView>(32));
    EXPECT_EQ(caption->GetVisibleState(), ETriState::Latent);
}

TEST_F(PaneModel, PlaceHolderAlignsItsOccupantAndGivesItBack)
{
    auto* holder = Pane<LPlaceHolder>(kPlaceHolder); // 140 by 100
    LPane* caption = Pane(1);                        // 200 by 20 at 10, 10 in the window
    struct Case
    {
        SInt16 alignment;
        SPoint32 location;
        SDimension16 size;
    };
    // The caption is wider than the placeholder, so some offsets are negative: centred, (140 -
    // 200) / 2 = -30 and (100 - 20) / 2 = 40; at the bottom right, 140 - 200 = -60 and 100 - 20 =
    // 80.
    const Case cases[] = {
        {LPlaceHolder::kUseOwnAlignment, {-30, 40}, {200, 20}}, // its own: centred
        {kAlignTopLeft, {0, 0}, {200, 20}},
        {kAlignBottomRight, {-60, 80}, {200, 20}},
        {kAlignCenterTop, {-30, 0}, {200, 20}},
        {kAlignNone, {0, 0}, {140, 100}}, // fills the placeholder
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alignment);
        holder->InstallOccupant(caption, c.alignment);
        EXPECT_EQ(holder->GetOccupant(), caption);
        EXPECT_EQ(caption->GetSuperView(), holder);
        EXPECT_EQ(caption->GetLocationInSuperImage(), c.location);
        SDimension16 size;
        caption->GetFrameSize(size);
        EXPECT_EQ(size, c.size);
        // Removal undoes the whole installation: the caption returns to its former superview,
        // place and size. Each case thus starts from the same state, even after kAlignNone has
        // resized the caption.
        EXPECT_EQ(holder->RemoveOccupant(), caption);
        EXPECT_EQ(caption->GetSuperView(), mWindow.get());
        EXPECT_EQ(caption->GetLocationInSuperImage(), (SPoint32{10, 10}));
        caption->GetFrameSize(size);
        EXPECT_EQ(size, (SDimension16{200, 20}));
    }

    // A view built for the placeholder goes with it.
    auto* panel = UReanimator::CreateView<LView>(kTestPanel, holder, mWindow.get());
    ASSERT_NE(panel, nullptr);
    // With no alignment given, the placeholder's own centring applies. The expected 40, 30 is
    // where a 60 by 40 panel comes to lie within 140 by 100.
    holder->InstallOccupant(panel);
    EXPECT_EQ(panel->GetLocationInSuperImage(), (SPoint32{40, 30}));
    EXPECT_EQ(panel->FindPaneByID(1)->GetDescriptorText(), "Panel");
}

TEST_F(PaneModel, ClicksReachThePaneUnderThemThroughItsAttachments)
{
    mWindow->Show();
    Listener listener;
    Pane<LPushButton>(2)->AddListener(&listener);
    // Vertical first: 310 across and 270 down, inside the button at 300, 260. The click reaches
    // the listener as 900, the button's value message.
    mWindow->ClickInContent(Point{270, 310});
    EXPECT_EQ(listener.mHeard, (std::vector<MessageT>{900}));

    auto* keep = new KeepClick;
    Pane(321)->AddAttachment(keep);
    mWindow->ClickInContent(Point{110, 80});
    EXPECT_EQ(keep->mClicks, 1);
    // A pane's local coordinates are those of its superview's image. View 32 has its corner at 70
    // across and 100 down, so the click at 80, 110 becomes 10, 10 and not an offset from the
    // caption's own corner.
    EXPECT_EQ(keep->mWhereLocal, (Point{10, 10})) << "in the caption's local coordinates";

    // A disabled button takes no click; its clicks go nowhere else either.
    Pane(2)->Disable();
    mWindow->ClickInContent(Point{270, 310});
    // Still the one message from the first click.
    EXPECT_EQ(listener.mHeard.size(), 1u);
}

TEST(Reanimator, NoWindowFromAMissingOrUnbuildableDescription)
{
    testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    // An unknown ID is answered with null, not an exception, so callers must check the result or
    // go through CreateWindowOrThrow as below.
    EXPECT_EQ(LWindow::CreateWindow(99, nullptr), nullptr);
    EXPECT_EQ(UReanimator::CreateView<LView>(99, nullptr, nullptr), nullptr);
    // A view asked for as a placeholder: nothing stays built.
    EXPECT_EQ(UReanimator::CreateView<LPlaceHolder>(kTestPanel, nullptr, nullptr), nullptr);

    // A class without a creator: the reanimator fails and deletes what it built.
    URegistrar::RegisterClass(LCaption::class_ID, nullptr);
    EXPECT_EQ(LWindow::CreateWindow(kTestWindow, nullptr), nullptr);
    // Sets the descriptions up anew after the null creator. Were that still registered, the second
    // case below would fail for want of a caption and not because the window is no dialog.
    testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);

    struct Case
    {
        const char* name;
        ResIDT id;
    };
    for (const Case& c : {Case{"missing", 99}, Case{"not a dialog", kTestWindow}})
    {
        SCOPED_TRACE(c.name);
        // Caught by hand, since the test also looks at the exception's code and at the function
        // name, which comes from the caller's last argument.
        try
        {
            CreateWindowOrThrow<LDialogBox>(c.id, nullptr, "ShowAboutBox");
            ADD_FAILURE() << "no exception";
        }
        catch (const LException& e)
        {
            EXPECT_EQ(e.GetErrorCode(), SInt32(FOUR_CHAR_CODE("nilP")));
            EXPECT_STREQ(e.GetFunction(), "ShowAboutBox");
        }
    }
}

TEST(Reanimator, RefusesADamagedDescriptionAndKeepsNothing)
{
    testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    // A copy, so the damage done below never touches the description that other tests build from.
    const std::vector<UInt8> good = *UReanimator::FindDescription(kTestWindow);
    struct Case
    {
        const char* name;
        std::vector<UInt8> bytes;
    };
    std::vector<UInt8> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    std::vector<UInt8> version = good;
    version[5] = 2;
    std::vector<UInt8> longer = good; // the window's data length one more than its class reads
    longer[13] = UInt8(longer[13] + 1);
    const Case cases[] = {
        {"cut in half", cut},
        {"another version", version},
        {"data longer than its class reads", longer},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LDataStream stream(c.bytes);
        // ReadObjects lets the exception through, unlike CreateWindow, which answers a failed
        // build with null in the test above.
        EXPECT_THROW(UReanimator::ReadObjects(stream, nullptr, nullptr), LException);
    }
    // The window list is shared by the whole program, so a half-built window left behind by any of
    // the three cases would still be in it.
    EXPECT_TRUE(LWindow::GetWindowList().empty()) << "what was built was deleted";
}
