// Drags without a display: items and flavours, the tracker that runs a drag,
// attributes and modifiers, and the drop areas' tracking and receipt in order.

#include "DragManager.h"
#include "LCaption.h"
#include "LDragAndDrop.h"
#include "LDragTask.h"
#include "LException.h"
#include "LWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A drop area on a caption that logs what it is told.
class LoggingArea : public LCaption, public LDragAndDrop
{
public:
    // The object is both the pane and its own drop area, so it hands itself to LDragAndDrop as the
    // pane.
    LoggingArea(LView* inSuper, FlavorType inAccepted)
        : LCaption(Info(inSuper), "area"), LDragAndDrop(this), mAccepted(inAccepted)
    {
    }

    static SPaneInfo Info(LView* inSuper)
    {
        // The frame is 10, 10 with a size of 100 by 40 inside the superview. In a window placed at
        // 400, 100 that covers global 410 to 510 across and 110 to 150 down, which is why the
        // tests' points fall inside or outside it.
        SPaneInfo info;
        info.paneID = 7;
        info.left = 10;
        info.top = 10;
        info.width = 100;
        info.height = 40;
        info.superView = inSuper;
        return info;
    }

    Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem) override
    {
        // An item is acceptable when it carries the accepted flavour. The flags are asked for just
        // to learn whether the call succeeds; their value is dropped.
        FlavorFlags flags = 0;
        return GetFlavorFlags(inDrag, inItem, mAccepted, &flags) == noErr;
    }
    void BeginDropTracking(DragReference inDrag, Boolean inHasLeft) override
    {
        // Logged before the base class runs, so whatever the base call logs in its turn comes
        // after this entry.
        mLog.push_back(inHasLeft ? "begin left" : "begin");
        LDragAndDrop::BeginDropTracking(inDrag, inHasLeft);
    }
    void EndDropTracking(DragReference inDrag) override
    {
        mLog.push_back("end");
        LDragAndDrop::EndDropTracking(inDrag);
    }
    // Logs without calling the base class, unlike the overrides around it.
    void TrackDropPosition(DragReference) override { mLog.push_back("track"); }
    void ShowDropHilite(DragReference inDrag) override
    {
        mLog.push_back("hilite");
        LDragAndDrop::ShowDropHilite(inDrag);
    }
    void ReceiveDragItem(DragReference inDrag, DragAttributes inAttributes, ItemReference inItem,
                         Rect&) override
    {
        // Thrown before anything is logged, so a failed receipt leaves no "receive" entry; the
        // code in the exception is what the drop is expected to return.
        if (mThrow)
            throw LException(cantGetFlavorErr, "ReceiveDragItem");
        SInt64 size = 0;
        // The size is asked for first so that the buffer holds exactly the flavour's bytes: "one"
        // gives 3.
        GetFlavorDataSize(inDrag, inItem, mAccepted, &size);
        std::string data(std::size_t(size), '\0');
        GetFlavorData(inDrag, inItem, mAccepted, data.data(), &size, 0);
        mLog.push_back("receive " + std::to_string(inItem) + " " + data +
                       ((inAttributes & kDragInsideSenderWindow) ? " inside" : " outside"));
    }

    // Tests change this between drags to make the same area refuse or accept a text.
    FlavorType mAccepted;
    bool mThrow = false;
    std::vector<std::string> mLog;
};

// Windows at 0 and at 400 are 300 wide, so they never overlap and a point belongs to one of them
// at most.
SWindowInfo WindowAt(SInt16 inLeft)
{
    SWindowInfo info;
    info.bounds = MakeRect(inLeft, 100, inLeft + 300, 300);
    return info;
}

// Two windows of one application and an area in the second. A test builds a task with TextDrag,
// installs a tracker that plays the mouse, and runs it with DoDrag; the area's log then shows what
// it was told, and in which order.
class DragModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mSender = std::make_unique<LWindow>(WindowAt(0));
        mTarget = std::make_unique<LWindow>(WindowAt(400));
        mSender->Show();
        mTarget->Show();
        mArea = new LoggingArea(mTarget.get(), kDragFlavorTypeText);
    }
    // The tracker outlives the call that set it, while its lambda refers to the fixture and to
    // locals of that call. Clearing it keeps a later test from running one whose captures are
    // gone.
    void TearDown() override { SetDragTracker(nullptr); }

    // A drag of texts, one item each, from the sender window.
    std::unique_ptr<LDragTask> TextDrag(const std::vector<std::string>& inTexts, UInt16 inModifiers = 0)
    {
        EventRecord press;
        press.what = mouseDown;
        press.modifiers = inModifiers;
        auto task = std::make_unique<LDragTask>(press);
        // Item references count from 1, in the order of the texts; the logs show them as "receive
        // 1", "receive 2".
        ItemReference item = 1;
        for (const std::string& text : inTexts)
            task->AddFlavor(item++, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0,
                            MakeRect(10, 110, 60, 130));
        // The inside-sender and has-left attributes are judged against this pane's window.
        task->SetSourcePane(mSender.get());
        return task;
    }

    // Over the sender, then onto the area (global 450, 130), dropped there.
    OSErr DragToArea(LDragTask& inTask, SInt16 inUpModifiers = 0)
    {
        // Set before DoDrag, which runs the tracker and returns its result. So the error of DropAt
        // below comes back to the test unchanged.
        SetDragTracker(
            [&](DragReference inDrag)
            {
                // Points are global with the vertical part first: {120, 20} is 20 across and 120
                // down, inside the sender window.
                LDragAndDrop::DragMovedTo(inDrag, mSender.get(), Point{120, 20});
                LDragAndDrop::DragMovedTo(inDrag, mTarget.get(), Point{105, 405});
                LDragAndDrop::DragMovedTo(inDrag, mTarget.get(), Point{130, 450});
                // SetDragModifiers takes all three values at once, so the mouse-down ones are read
                // and written back; otherwise the check that they came from the press would fail.
                SInt16 down = 0;
                GetDragModifiers(inDrag, nullptr, &down, nullptr);
                SetDragModifiers(inDrag, inUpModifiers, down, inUpModifiers);
                return LDragAndDrop::DropAt(inDrag, mTarget.get(), Point{130, 450});
            });
        return inTask.DoDrag();
    }

    std::unique_ptr<LWindow> mSender;
    std::unique_ptr<LWindow> mTarget;
    LoggingArea* mArea = nullptr; // the target window's
};
} // namespace

TEST_F(DragModel, AnAcceptableDropIsTrackedReceivedItemByItemThenLeft)
{
    auto task = TextDrag({"one", "two"}, optionKey);
    EXPECT_EQ(DragToArea(*task), noErr);
    // The first point of the target window (420) lies outside the area.
    EXPECT_EQ(mArea->mLog,
              (std::vector<std::string>{"begin left", "hilite", "track", "track", "receive 1 one outside",
                                        "receive 2 two outside", "end"}));
    EXPECT_FALSE(mArea->IsDropHilited());

    // The reference stays usable after DoDrag because the task is still alive. The drop was in
    // another window of the same application, so the application bit is set and the sender window
    // bit is not.
    DragAttributes attributes = 0;
    GetDragAttributes(task->GetDragReference(), &attributes);
    EXPECT_EQ(attributes, kDragHasLeftSenderWindow | kDragInsideSenderApplication);
    SInt16 down = 0;
    SInt16 up = 0;
    GetDragModifiers(task->GetDragReference(), nullptr, &down, &up);
    EXPECT_EQ(down, optionKey) << "the mouse-down modifiers come from the event";
    EXPECT_EQ(up, 0);
}

TEST_F(DragModel, RefusedDropsAndFailedReceiptsReportTheirError)
{
    // An area that takes only files refuses a text: no hilite, no receipt.
    mArea->mAccepted = kDragFlavorTypeHFS;
    // The refused area still gets its begin and end, but no "track" between them although the
    // mouse moves over it.
    auto task = TextDrag({"text"});
    EXPECT_EQ(DragToArea(*task), dragNotAcceptedErr);
    EXPECT_EQ(mArea->mLog, (std::vector<std::string>{"begin left", "end"}));

    // An item whose receipt fails ends the drop with that error; the area is left.
    mArea->mAccepted = kDragFlavorTypeText;
    mArea->mThrow = true;
    mArea->mLog.clear();
    auto failing = TextDrag({"text"});
    EXPECT_EQ(DragToArea(*failing), cantGetFlavorErr);
    EXPECT_EQ(mArea->mLog.back(), "end");

    // Without a tracker (no toolkit, no script) a drag ends at once, cancelled.
    SetDragTracker(nullptr);
    auto cancelled = TextDrag({"text"});
    EXPECT_EQ(cancelled->DoDrag(), userCanceledErr);
}

TEST_F(DragModel, ADragInsideItsSenderWindowIsNotHilitedUntilItHasLeft)
{
    // This area sits in the sender window at 0, 100, so it covers 10 to 110 across and 110 to 150
    // down, and the point {130, 50} is inside it each time.
    auto* home = new LoggingArea(mSender.get(), kDragFlavorTypeText);
    auto task = TextDrag({"row"});
    std::vector<DragAttributes> seen;
    SetDragTracker(
        [&](DragReference inDrag)
        {
            DragAttributes attributes = 0;
            // A null window stands for the mouse being over no window of the application. The cast
            // gives the three entries one type, which the braced list needs.
            for (LWindow* window : {mSender.get(), static_cast<LWindow*>(nullptr), mSender.get()})
            {
                LDragAndDrop::DragMovedTo(inDrag, window, Point{130, 50});
                GetDragAttributes(inDrag, &attributes);
                seen.push_back(attributes);
            }
            return LDragAndDrop::DropAt(inDrag, mSender.get(), Point{130, 50});
        });
    EXPECT_EQ(task->DoDrag(), noErr);
    // The has-left bit, once set by the step outside, stays set on the return, while the two
    // inside bits follow the mouse.
    EXPECT_EQ(seen, (std::vector<DragAttributes>{
                        kDragInsideSenderApplication | kDragInsideSenderWindow, kDragHasLeftSenderWindow,
                        kDragHasLeftSenderWindow | kDragInsideSenderApplication | kDragInsideSenderWindow}));
    // First over it without having left: no hilite; back after leaving: hilite.
    EXPECT_EQ(home->mLog, (std::vector<std::string>{"begin", "track", "end", "begin left", "hilite", "track",
                                                    "track", "receive 1 row inside", "end"}));
}

TEST_F(DragModel, FlavoursAreReadInPiecesAndMissingPartsAreNamed)
{
    // The task is kept in a variable because the drag reference taken from it is used until the
    // end of the test.
    auto task = TextDrag({"abcdef"});
    DragReference drag = task->GetDragReference();
    char buffer[8] = {};
    // The size goes in as the room wanted and comes out as the bytes given: 4 asked at offset 3 of
    // a 6-byte text gives 3.
    SInt64 size = 4;
    EXPECT_EQ(GetFlavorData(drag, 1, kDragFlavorTypeText, buffer, &size, 3), noErr);
    EXPECT_EQ(size, 3) << "only what is left after the offset";
    EXPECT_EQ(std::string(buffer, 3), "def");

    FlavorFlags flags = 0;
    SInt64 length = 0;
    // Each case keeps its call in a function so that it runs inside the loop, under its own trace
    // name. The last one passes the address of a local as a drag, which must be answered with an
    // error.
    const struct
    {
        const char* name;
        std::function<OSErr()> call;
        OSErr expected;
    } cases[] = {
        {"no such item", [&] { return GetFlavorDataSize(drag, 9, kDragFlavorTypeText, &length); },
         badDragItemErr},
        {"no such flavour", [&] { return GetFlavorFlags(drag, 1, kDragFlavorTypeHFS, &flags); },
         badDragFlavorErr},
        {"flavour twice", [&] { return AddDragItemFlavor(drag, 1, kDragFlavorTypeText, "x", 1, 0); },
         duplicateFlavorErr},
        {"a drag that went", [&] { return GetFlavorDataSize(DragReference(&flags), 1, 0, &length); },
         badDragRefErr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
}

TEST_F(DragModel, AnAreaThatGoesDuringADragIsForgottenAndADropOutsideKeepsItsFolder)
{
    auto task = TextDrag({"text"});
    SetDragTracker(
        [&](DragReference inDrag)
        {
            // This move makes the area the one being tracked; without it the deletion below would
            // prove nothing.
            LDragAndDrop::DragMovedTo(inDrag, mTarget.get(), Point{130, 450});
            // The area goes while the drag is over it. The next move would call into freed memory
            // if the drag still remembered it.
            delete mArea;
            mArea = nullptr;
            LDragAndDrop::DragMovedTo(inDrag, mTarget.get(), Point{131, 451});
            LDragAndDrop::DropOutside(inDrag, "/some/folder");
            return noErr;
        });
    EXPECT_EQ(task->DoDrag(), noErr);
    std::string location;
    GetDropLocation(task->GetDragReference(), location);
    EXPECT_EQ(location, "/some/folder");
    DragAttributes attributes = 0;
    GetDragAttributes(task->GetDragReference(), &attributes);
    // The last move was over a window of the application, yet dropping outside leaves neither
    // inside bit set.
    EXPECT_EQ(attributes, kDragHasLeftSenderWindow);
}
