// The drag-and-drop table, headless: its rows from the description, the insertion
// point under the mouse, and drags run by a scripted tracker: moves and copies
// inside the window (the option key at mouse-down or mouse-up), drops into
// another window, to the trash and out, long texts, and acceptance by flavour.

#include "TableWindowFixture.h"

#include "DragManager.h"
#include "Folders.h"
#include "LDragAndDrop.h"
#include "RecordingCanvas.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testing_support::RecordingCanvas;

namespace
{
std::vector<std::string> Rows(const CDragAndDropTable& inTable)
{
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    inTable.GetTableSize(rows, cols);
    std::vector<std::string> texts;
    for (TableIndexT row = 1; row <= rows; ++row)
        texts.push_back(inTable.GetCellText(STableCell(row, 1)));
    return texts;
}

using Strings = std::vector<std::string>;

class DragAndDropTableTest : public testing_support::TableWindowFixture
{
protected:
    void SetUp() override
    {
        TableWindowFixture::SetUp();
        mTable = Pane<CDragAndDropTable>(1);
        mOther = Pane<CDragAndDropTable>(2);
        ASSERT_NE(mTable, nullptr);
        UMouseTracking::SetSource(&mMouse);
    }
    // A fresh window.
    void Rebuild()
    {
        mWindow.reset(LWindow::CreateWindow(testing_support::kTablesWindow, nullptr));
        mWindow->Show();
        mTable = Pane<CDragAndDropTable>(1);
        mOther = Pane<CDragAndDropTable>(2);
    }
    void TearDown() override
    {
        SetDragTracker(nullptr);
        TableWindowFixture::TearDown();
    }

    // A global point nearest to boundary inBoundary of a table (5 pixels above it,
    // so the last boundary lies inside the frame), at its left + 20.
    static Point Boundary(CDragAndDropTable* inTable, SInt32 inBoundary)
    {
        Rect frame;
        inTable->CalcPortFrameRect(frame);
        Point point{SInt16(frame.top + std::max(0, inBoundary * 20 - 5)), SInt16(frame.left + 20)};
        inTable->PortToGlobalPoint(point);
        return point;
    }

    // Presses on row inRow of the table, moves the mouse (a drag starts) and lets
    // inScript run the drag.
    void DragRow(TableIndexT inRow, UInt16 inModifiers, std::function<OSErr(DragReference)> inScript)
    {
        SetDragTracker(std::move(inScript));
        Rect frame;
        mTable->CalcPortFrameRect(frame);
        const SInt16 h = SInt16(frame.left + 30);
        const SInt16 v = SInt16(frame.top + (inRow - 1) * 20 + 10);
        mMouse.MoveTo(h, SInt16(v + 6));
        Press(mWindow.get(), h, v, inModifiers);
    }

    CScriptedMouse mMouse;
    CDragAndDropTable* mTable = nullptr;
    CDragAndDropTable* mOther = nullptr;
};
} // namespace

TEST(CDragAndDropTableInsertion, NearestBoundaryHalfWayGoesLater)
{
    const struct
    {
        SInt32 v;
        SInt32 point;
    } cases[] = {{-5, 0}, {0, 0},  {9, 0},  {10, 1},  {20, 1}, {29, 1},
                 {30, 2}, {89, 4}, {90, 5}, {100, 5}, {500, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(CalcDropInsertionPoint(c.v, 20, 5), c.point);
    }
    EXPECT_EQ(CalcDropInsertionPoint(7, 20, 0), 0); // no rows
}

TEST_F(DragAndDropTableTest, RowsComeFromTheDescription)
{
    EXPECT_EQ(Rows(*mTable), (Strings{"one", "two", "three", "four", "five"}));
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    mOther->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 0u); // no texts: one column and no rows
    EXPECT_EQ(cols, 1u);
}

TEST_F(DragAndDropTableTest, DragsInsideTheWindowMoveOrCopy)
{
    struct Case
    {
        const char* name;
        TableIndexT row;
        SInt32 boundary;
        UInt16 downModifiers;
        UInt16 upModifiers;
        Strings rows;
        TableIndexT selected;
    };
    const Case cases[] = {
        {"row 2 to boundary 4 moves it to 4th", 2, 4, 0, 0, {"one", "three", "four", "two", "five"}, 4},
        {"onto the boundary below itself: nothing", 2, 2, 0, 0, {"one", "two", "three", "four", "five"}, 2},
        {"onto the boundary above itself: nothing moves",
         2,
         1,
         0,
         0,
         {"one", "two", "three", "four", "five"},
         2},
        {"row 4 to the top", 4, 0, 0, 0, {"four", "one", "two", "three", "five"}, 1},
        {"row 1 to the end", 1, 5, 0, 0, {"two", "three", "four", "five", "one"}, 5},
        {"option at mouse-down copies",
         2,
         4,
         optionKey,
         0,
         {"one", "two", "three", "four", "two", "five"},
         5},
        {"option at mouse-up copies", 2, 0, 0, optionKey, {"two", "one", "two", "three", "four", "five"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rebuild();
        DragRow(c.row, c.downModifiers,
                [&](DragReference inDrag)
                {
                    LDragAndDrop::DragMovedTo(inDrag, mWindow.get(), Boundary(mTable, c.boundary));
                    EXPECT_EQ(mTable->GetDropRow(), c.boundary);
                    SetDragModifiers(inDrag, SInt16(c.upModifiers), SInt16(c.downModifiers),
                                     SInt16(c.upModifiers));
                    return LDragAndDrop::DropAt(inDrag, mWindow.get(), Boundary(mTable, c.boundary));
                });
        EXPECT_EQ(Rows(*mTable), c.rows);
        EXPECT_EQ(mTable->GetSelectedCell(), STableCell(c.selected, 1));
        EXPECT_EQ(mTable->GetDropRow(), -1); // the leave came after the drop
    }
}

TEST_F(DragAndDropTableTest, DropsElsewhereCopyAndTheTrashRemoves)
{
    // Into the other table of the same window: it moves its own selection (none): the text arrives.
    DragRow(3, 0,
            [&](DragReference inDrag)
            { return LDragAndDrop::DropAt(inDrag, mWindow.get(), Boundary(mOther, 0)); });
    EXPECT_EQ(Rows(*mOther), (Strings{"three"}));
    EXPECT_EQ(Rows(*mTable), (Strings{"one", "two", "three", "four", "five"}));

    // Into another window: a copy.
    std::unique_ptr<LWindow> second(LWindow::CreateWindow(testing_support::kTablesWindow, nullptr));
    second->DoSetPosition(Point{700, 800});
    second->Show();
    auto* far = second->FindPaneByIDAs<CDragAndDropTable>(1);
    DragRow(5, 0,
            [&](DragReference inDrag)
            { return LDragAndDrop::DropAt(inDrag, second.get(), Boundary(far, 1)); });
    EXPECT_EQ(Rows(*far), (Strings{"one", "five", "two", "three", "four", "five"}));
    EXPECT_EQ(Rows(*mTable), (Strings{"one", "two", "three", "four", "five"}));

    // Out to another program: the row stays; to the trash: it goes.
    DragRow(2, 0,
            [&](DragReference inDrag)
            {
                LDragAndDrop::DropOutside(inDrag, "");
                return OSErr(noErr);
            });
    EXPECT_EQ(Rows(*mTable), (Strings{"one", "two", "three", "four", "five"}));
    DragRow(2, 0,
            [&](DragReference inDrag)
            {
                LDragAndDrop::DropOutside(inDrag, FolderPath(kTrashFolderType));
                return OSErr(noErr);
            });
    EXPECT_EQ(Rows(*mTable), (Strings{"one", "three", "four", "five"}));

    // A click that does not move the mouse only selects.
    SetDragTracker(
        [](DragReference) -> OSErr
        {
            ADD_FAILURE() << "no drag";
            return userCanceledErr;
        });
    Rect frame;
    mTable->CalcPortFrameRect(frame);
    mMouse.ReleaseAt(SInt16(frame.left + 30), SInt16(frame.top + 30));
    Press(mWindow.get(), SInt16(frame.left + 30), SInt16(frame.top + 30));
    EXPECT_EQ(mTable->GetSelectedCell(), STableCell(2, 1));
}

TEST_F(DragAndDropTableTest, ForeignDropsLongTextsFlavoursAndTheLine)
{
    const auto drop = [&](FlavorType inFlavor, const std::string& inData, SInt32 inBoundary)
    {
        DragReference drag = nullptr;
        NewDrag(&drag);
        AddDragItemFlavor(drag, 1, inFlavor, inData.data(), SInt64(inData.size()), 0);
        const OSErr result = LDragAndDrop::DropAt(drag, mWindow.get(), Boundary(mTable, inBoundary));
        DisposeDrag(drag);
        return result;
    };
    const std::string longText(300, 'x');
    EXPECT_EQ(drop(kDragFlavorTypeText, longText, 1), noErr);
    EXPECT_EQ(Rows(*mTable)[1], std::string(255, 'x'));
    EXPECT_EQ(mTable->GetSelectedCell(), STableCell(2, 1));

    EXPECT_EQ(drop(kDragFlavorTypeHFS, "/tmp", 1), dragNotAcceptedErr);
    mTable->Disable();
    EXPECT_EQ(drop(kDragFlavorTypeText, "no", 1), dragNotAcceptedErr);
    mTable->Enable();
    EXPECT_EQ(Rows(*mTable).size(), 6u);

    // While a drag is over the table the line shows at the insertion point.
    DragReference drag = nullptr;
    NewDrag(&drag);
    AddDragItemFlavor(drag, 1, kDragFlavorTypeText, "t", 1, 0);
    LDragAndDrop::DragMovedTo(drag, mWindow.get(), Boundary(mTable, 3));
    EXPECT_EQ(mTable->GetDropRow(), 3);
    EXPECT_TRUE(mTable->IsDropHilited()); // a foreign drag has left its sender's window
    RecordingCanvas canvas;
    mTable->DrawOverlay(canvas);
    const auto bars = canvas.Calls("xor");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].rect, MakeRect(0, 59, 200, 60)); // 1 pixel above boundary 3, across the column
    LDragAndDrop::DragMovedTo(drag, nullptr, Point{});
    EXPECT_EQ(mTable->GetDropRow(), -1);
    EXPECT_FALSE(mTable->IsDropHilited());
    DisposeDrag(drag);
}
