// Resizable headings, headless: the linked table kept in step, the resize zones
// (1 pixel either side of a boundary), width clamping, drags run by the tracker
// view with a scripted mouse (live and at the end, the XOR bar, the limits, a
// strip too wide to move), and the radio and no-click buttons.

#include "TableWindowFixture.h"

#include "CHeadingButton.h"
#include "LListener.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
struct Listener : LListener
{
    std::vector<std::pair<MessageT, SInt32>> mHeard;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage != msg_BroadcasterDied)
            mHeard.emplace_back(inMessage, ioParam ? *static_cast<SInt32*>(ioParam) : -1);
    }
};

// A scripted mouse that lets the test look at each step before it is taken.
class WatchedMouse : public CScriptedMouse
{
public:
    std::function<void()> mBeforeStep;
    SMouseStep NextMouseStep() override
    {
        if (mBeforeStep)
            mBeforeStep();
        return CScriptedMouse::NextMouseStep();
    }
};

class ResizableHeadingTest : public testing_support::TableWindowFixture
{
protected:
    void SetUp() override
    {
        TableWindowFixture::SetUp();
        mHeading = Pane<CResizableHeading>(4);
        mOutline = Pane<CHierOutlineTable>(5);
        mTracker = Pane<CResizerTrackerView>(3);
        ASSERT_NE(mHeading, nullptr);
        ASSERT_EQ(mHeading->GetLinkedTable(), mOutline);
        // Columns 100, 60 and 80 wide: boundaries at port h 110, 170 and 250.
        mHeading->InsertCols(3, 0);
        mHeading->SetColWidth(100, 1, 1);
        mHeading->SetColWidth(60, 2, 2);
        mHeading->SetColWidth(80, 3, 3);
        UMouseTracking::SetSource(&mMouse);
    }

    std::vector<UInt16> Widths(LTableView* inTable) const
    {
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        inTable->GetTableSize(rows, cols);
        std::vector<UInt16> widths;
        for (TableIndexT col = 1; col <= cols; ++col)
            widths.push_back(inTable->GetColWidth(col));
        return widths;
    }

    WatchedMouse mMouse;
    CResizableHeading* mHeading = nullptr;
    CHierOutlineTable* mOutline = nullptr;
    CResizerTrackerView* mTracker = nullptr;
};

constexpr SInt16 kHeadingV = 140; // port v of the heading's middle
} // namespace

TEST_F(ResizableHeadingTest, TheLinkedTableFollowsAndTheHeadingScrollsWithIt)
{
    EXPECT_EQ(Widths(mOutline), (std::vector<UInt16>{100, 60, 80}));
    mHeading->InsertCols(1, 1);
    EXPECT_EQ(Widths(mHeading), (std::vector<UInt16>{100, 100, 60, 80}));
    EXPECT_EQ(Widths(mOutline), Widths(mHeading));
    mHeading->RemoveCols(1, 2);
    EXPECT_EQ(Widths(mOutline), (std::vector<UInt16>{100, 60, 80}));
    EXPECT_EQ(mHeading->GetMinColWidth(3), 20);
    EXPECT_EQ(mHeading->GetMinColWidth(4), 0); // one entry per column: no fourth

    // The buttons lie on their cells; the filler keeps its place in the frame.
    SPoint32 dummy = mHeading->GetDummyButton()->GetLocationInSuperImage();
    EXPECT_EQ(mHeading->GetColumnButton(2)->GetLocationInSuperImage(), (SPoint32{100, 0}));
    mOutline->ScrollImageTo(30, 0, false);
    SPoint32 scroll;
    mHeading->GetScrollPosition(scroll);
    EXPECT_EQ(scroll.h, 30);
    EXPECT_EQ(mHeading->GetDummyButton()->GetLocationInSuperImage().h, dummy.h + 30);
}

TEST_F(ResizableHeadingTest, ResizeZonesAreOnePixelEitherSideOfABoundary)
{
    const struct
    {
        SInt16 h;
        TableIndexT column;
    } cases[] = {
        {10, 0},  {11, 0},  {12, 0},  {108, 0}, {109, 1}, {110, 1}, {111, 1}, {112, 0}, {168, 0},
        {169, 2}, {170, 2}, {171, 2}, {172, 0}, {248, 0}, {249, 3}, {250, 3}, {251, 3}, {252, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.h);
        Rect strip;
        EXPECT_EQ(mHeading->FindResizeColumn(Point{kHeadingV, c.h}, strip), c.column);
        EXPECT_EQ(mHeading->GetCursorAt(Point{kHeadingV, c.h}) != 0, c.column != 0);
    }
    Rect strip;
    mHeading->FindResizeColumn(Point{kHeadingV, 109}, strip);
    EXPECT_EQ(strip, MakeRect(99, 0, 102, 20)); // 3 pixels around the boundary, local

    // A column of one fixed width is not resized; hidden, it passes the drag to its left.
    mHeading->SetColumnLimits(2, 60, 60);
    EXPECT_EQ(mHeading->FindResizeColumn(Point{kHeadingV, 170}, strip), 0u);
    EXPECT_EQ(mHeading->FindResizeColumn(Point{kHeadingV, 110}, strip), 1u);
    mHeading->SetColumnLimits(2, 0, 0);
    EXPECT_EQ(mHeading->GetColWidth(2), 0);
    EXPECT_EQ(mHeading->FindResizeColumn(Point{kHeadingV, 111}, strip), 1u);
    mHeading->SetColumnLimits(1, 100, 100);
    EXPECT_EQ(mHeading->FindResizeColumn(Point{kHeadingV, 111}, strip), 0u); // none resizable on the left
}

TEST_F(ResizableHeadingTest, WidthsAreClampedAndCarriedAlongARange)
{
    mHeading->SetColumnLimits(2, 40, 90);
    const struct
    {
        UInt16 width;
        TableIndexT from;
        TableIndexT to;
        std::vector<UInt16> widths;
    } cases[] = {
        {10, 2, 2, {100, 40, 80}},
        {200, 2, 2, {100, 90, 80}},
        {10, 1, 3, {20, 40, 40}}, // 10 → 20 (column 1's minimum) → 40 (column 2's) → 40
        {95, 1, 3, {95, 90, 90}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
        mHeading->SetColWidth(c.width, c.from, c.to);
        EXPECT_EQ(Widths(mHeading), c.widths);
        EXPECT_EQ(Widths(mOutline), c.widths);
    }
}

TEST_F(ResizableHeadingTest, DragsResizeAtTheEndOrLiveWithinTheLimits)
{
    struct Case
    {
        const char* name;
        bool live;
        std::vector<SInt16> moves;
        std::vector<UInt16> widthsSeen; // column 1 before each step
        std::vector<Rect> barsSeen;     // the XOR bar before each step (tracker's local coordinates)
        UInt16 finalWidth;
    };
    const Case cases[] = {
        {"at the end",
         false,
         {120, 130},
         {100, 100, 100},
         {MakeRect(99, 0, 102, 200), MakeRect(109, 0, 112, 200), MakeRect(119, 0, 122, 200)},
         120},
        {"live", true, {120, 130}, {100, 110, 120}, {Rect{}, Rect{}, Rect{}}, 120},
        // The strip stays in the limit: its left edge no further left than the
        // column's left edge plus its minimum (20), its right edge in the heading.
        {"far left", false, {-300}, {100, 100}, {MakeRect(99, 0, 102, 200), MakeRect(20, 0, 23, 200)}, 21},
        {"far right", true, {1000}, {100, 398}, {Rect{}, Rect{}}, 398},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mHeading->SetColWidth(100, 1, 1);
        mHeading->SetResizing(true, c.live);
        std::vector<UInt16> widths;
        std::vector<Rect> bars;
        mMouse.mBeforeStep = [&]
        {
            widths.push_back(mHeading->GetColWidth(1));
            bars.push_back(mTracker->GetXORRegion().Bounds());
        };
        for (SInt16 h : c.moves)
            mMouse.MoveTo(h, kHeadingV);
        mMouse.ReleaseAt(c.moves.back(), kHeadingV);
        Press(mWindow.get(), 110, kHeadingV);
        EXPECT_EQ(widths, c.widthsSeen);
        EXPECT_EQ(bars, c.barsSeen);
        EXPECT_EQ(mHeading->GetColWidth(1), c.finalWidth);
        EXPECT_EQ(mOutline->GetColWidth(1), c.finalWidth);
        EXPECT_TRUE(mTracker->GetXORRegion().IsEmpty());
        EXPECT_FALSE(mTracker->IsTracking());
        mMouse.mBeforeStep = nullptr;
    }

    // A strip as wide as what the limit leaves does not move: the drag does not start.
    mHeading->SetColumnLimits(1, 398, CResizableHeading::kNoMaximum);
    EXPECT_EQ(mHeading->GetColWidth(1), 398);
    bool asked = false;
    mMouse.mBeforeStep = [&] { asked = true; };
    mMouse.MoveTo(300, kHeadingV);
    Press(mWindow.get(), 408, kHeadingV);
    EXPECT_FALSE(asked);
    EXPECT_EQ(mHeading->GetColWidth(1), 398);
}

TEST_F(ResizableHeadingTest, RadioButtonsSelectAColumnAndOthersIgnoreClicks)
{
    Listener listener;
    auto* radio = Pane<CResizableHeading>(8);
    radio->AddListener(&listener);
    mHeading->AddListener(&listener);
    radio->InsertCols(3, 0);
    EXPECT_EQ(radio->GetLinkedTable(), nullptr);

    // A click on column 2 of the radio heading (port h 10 + 150).
    Press(mWindow.get(), 160, 360);
    EXPECT_EQ(radio->GetValue(), 2);
    EXPECT_EQ(radio->GetColumnButton(2)->GetValue(), 1);
    EXPECT_EQ(listener.mHeard, (std::vector<std::pair<MessageT, SInt32>>{{FOUR_CHAR_CODE("HSEL"), 2}}));
    listener.mHeard.clear();
    radio->SetValue(7); // clamped to the last column; the button's broadcast, then one more
    EXPECT_EQ(radio->GetValue(), 3);
    EXPECT_EQ(radio->GetColumnButton(2)->GetValue(), 0);
    EXPECT_EQ(radio->GetColumnButton(3)->GetValue(), 1);
    EXPECT_EQ(listener.mHeard, (std::vector<std::pair<MessageT, SInt32>>{{FOUR_CHAR_CODE("HSEL"), 3},
                                                                         {FOUR_CHAR_CODE("HSEL"), 3}}));
    listener.mHeard.clear();

    // Without a tracker around it, a click in a resize zone is an ordinary click;
    // the resize cursor still shows.
    EXPECT_NE(radio->GetCursorAt(Point{360, 110}), 0);
    Press(mWindow.get(), 110, 360);
    EXPECT_EQ(radio->GetValue(), 2);

    // Buttons without radio behaviour ignore clicks.
    Press(mWindow.get(), 140, kHeadingV);
    EXPECT_EQ(mHeading->GetValue(), 0);
    EXPECT_EQ(mHeading->GetColumnButton(2)->GetValue(), 0);
    radio->RemoveCols(3, 1);
    EXPECT_EQ(radio->GetValue(), 0);
}
