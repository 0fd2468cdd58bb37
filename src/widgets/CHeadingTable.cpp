/*
 * Builds a button for each column and passes column changes on to the linked table.
 * FinishCreateSelf copies that table's columns, so the table must already be there to be found
 * through the superview. Later changes go to the linked table first and then to the heading. A
 * pressed button is heard by the radio group, which lets the others up, and by the heading, which
 * finds its column and broadcasts the selection. Sideways scrolling comes the other way, from the
 * linked table through LeaderScrolledTo.
 */
#include "CHeadingTable.h"

#include "CHeadingButton.h"
#include "CNoClickAttachment.h"
#include "LException.h"
#include "LStream.h"
#include "LTablePaneHostingGeometry.h"

#include <algorithm>
#include <vector>

// The radio group of the buttons: when one is pressed, the others go up.
class CHeadingTable::CRadioGroup : public LListener
{
public:
    // The group holds plain pointers and owns no button; one that dies is taken out in
    // ListenToMessage.
    void Add(CHeadingButton* inButton)
    {
        mButtons.push_back(inButton);
        inButton->AddListener(this);
    }
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == msg_BroadcasterDied)
        {
            // The dying object arrives as an LBroadcaster, whose address within a button may
            // differ from the button's own, so the pointer is converted before comparing.
            std::erase_if(mButtons, [&](CHeadingButton* button)
                          { return static_cast<LBroadcaster*>(button) == ioParam; });
            return;
        }
        // A button going up reports 0 and stops here, so the SetValue(0) calls below start no
        // further round.
        if (!ioParam || *static_cast<SInt32*>(ioParam) == 0)
            return;
        for (CHeadingButton* button : mButtons)
            if (button->GetValueMessage() != inMessage && button->GetValue() != 0)
                button->SetValue(0);
    }

private:
    std::vector<CHeadingButton*> mButtons;
};

namespace
{
// The first of the buttons' value messages: each button of a heading has its own,
// so the heading tells them apart.
constexpr MessageT kFirstButtonMessage = 0x48640001;
} // namespace

CHeadingTable::CHeadingTable(LStream* inStream) : LTableView(inStream)
{
    SInt32 linked = 0;
    SInt32 message = 0;
    SInt16 colWidth = 0;
    SInt16 textTraits = 0;
    UInt8 radio = 0;
    *inStream >> linked >> message >> colWidth >> textTraits >> radio;
    mLinkedTableID = linked;
    mSelectionMessage = message;
    mTextTraitsID = textTraits;
    mRadioBehaviour = radio != 0;
    mNextButtonMessage = kFirstButtonMessage;
    if (mRadioBehaviour)
        mRadioGroup = std::make_unique<CRadioGroup>();
    // A negative width becomes 0 before the cast, since -1 would turn into 65535 as a UInt16.
    SetTableGeometry(new LTablePaneHostingGeometry(this, UInt16(std::max<SInt16>(colWidth, 0)),
                                                   UInt16(mFrameSize.height)));
}

CHeadingTable::~CHeadingTable()
{
    // Without this the linked table would go on reporting its scrolling to a heading that is gone.
    if (mLinkedTable)
        mLinkedTable->SetScrollFollower(nullptr);
    // The buttons go with the view; the group first, so it hears nothing from them.
    mRadioGroup.reset();
}

void CHeadingTable::FinishCreateSelf()
{
    if (mLinkedTableID != PaneIDT_Undefined && mSuperView)
        mLinkedTable = mSuperView->FindPaneByIDAs<LTableView>(mLinkedTableID);
    if (mLinkedTable && mLinkedTable->GetTableGeometry())
    {
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        mLinkedTable->GetTableSize(rows, cols);
        for (TableIndexT col = 1; col <= cols; ++col)
        {
            // These two calls change the heading alone; this class's InsertCols would add the
            // columns to the linked table a second time.
            InsertHeadingCols(1, col - 1, false);
            LTableView::SetColWidth(mLinkedTable->GetColWidth(col), col, col);
        }
    }
    if (mLinkedTable)
        mLinkedTable->SetScrollFollower(this);
    // Comes last because the filler starts where the columns made above end.
    CreateDummyButton();
}

LPane* CHeadingTable::GetColumnHeaderPane(TableIndexT inCol) const
{
    return GetColumnButton(inCol);
}

CHeadingButton* CHeadingTable::GetColumnButton(TableIndexT inColumn) const
{
    auto* geometry = dynamic_cast<LTablePaneHostingGeometry*>(mTableGeometry);
    return geometry ? dynamic_cast<CHeadingButton*>(geometry->GetCellPane(STableCell(1, inColumn))) : nullptr;
}

void CHeadingTable::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                               UInt32 inDataSize, Boolean inRefresh)
{
    // Limited before either table sees it, so both insert at the same place: with 3 columns, 99
    // becomes 3.
    inAfterCol = std::min(inAfterCol, mCols);
    if (mLinkedTable)
        mLinkedTable->InsertCols(inHowMany, inAfterCol, inDataPtr, inDataSize, inRefresh);
    InsertHeadingCols(inHowMany, inAfterCol, inRefresh);
}

void CHeadingTable::InsertHeadingCols(UInt32 inHowMany, TableIndexT inAfterCol, Boolean inRefresh)
{
    LTableView::InsertCols(inHowMany, inAfterCol, nullptr, 0, inRefresh);
    // The buttons sit in the cells of row 1, so that row must exist before the loop makes them.
    if (mRows != 1)
    {
        LTableView::RemoveRows(mRows, 1, false);
        LTableView::InsertRows(1, 0, nullptr, 0, false);
    }
    for (TableIndexT col = inAfterCol + 1; col <= inAfterCol + inHowMany; ++col)
        CreateHeadingButton(col);
}

void CHeadingTable::CreateHeadingButton(TableIndexT inColumn)
{
    Rect cell;
    GetLocalCellRect(STableCell(1, inColumn), cell);
    SPoint32 image;
    // A pane inside the view is placed in image coordinates; with the local corner, a button made
    // while scrolled would be off by the scroll distance.
    LocalToImagePoint(Point{cell.top, cell.left}, image);
    SPaneInfo info;
    info.left = image.h;
    info.top = image.v;
    info.width = RectWidth(cell);
    info.height = mFrameSize.height;
    info.bindings = SBooleanRect{true, true, true, true};
    info.superView = this;
    // The counter is not wound back when columns go, so a new button does not take over a removed
    // one's message.
    auto* button = new CHeadingButton(info, mNextButtonMessage++, mTextTraitsID);
    if (auto* geometry = dynamic_cast<LTablePaneHostingGeometry*>(mTableGeometry))
        geometry->SetCellPane(STableCell(1, inColumn), button);
    if (mRadioGroup)
        mRadioGroup->Add(button);
    else
        CNoClickAttachment::AttachTo(button);
    button->AddListener(this);
}

void CHeadingTable::CreateDummyButton()
{
    UInt32 width = 0;
    UInt32 height = 0;
    if (mTableGeometry)
        mTableGeometry->GetTableDimensions(width, height);
    SPaneInfo info;
    info.left = SInt32(width);
    info.top = 0;
    // Wide enough to reach the right edge from any column end inside the frame: with a 300-pixel
    // frame and 200 pixels of columns it runs from 200 to 510.
    info.width = SInt16(mFrameSize.width + 10);
    info.height = mFrameSize.height;
    info.bindings = SBooleanRect{false, true, false, true};
    info.superView = this;
    mDummyButton = new CHeadingButton(info, msg_Nothing, mTextTraitsID);
    CNoClickAttachment::AttachTo(mDummyButton);
}

void CHeadingTable::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh)
{
    if (mLinkedTable)
        mLinkedTable->RemoveCols(inHowMany, inFromCol, inRefresh);
    LTableView::RemoveCols(inHowMany, inFromCol, inRefresh);
    // With column 4 of 4 selected, removing one column leaves 3, and the selection becomes 0
    // without a broadcast.
    if (mSelectedColumn > mCols)
        mSelectedColumn = 0;
    if (mCols == 0 && mRadioBehaviour)
        mRadioGroup = std::make_unique<CRadioGroup>();
}

void CHeadingTable::SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol)
{
    if (mLinkedTable)
        mLinkedTable->SetColWidth(inWidth, inFromCol, inToCol);
    LTableView::SetColWidth(inWidth, inFromCol, inToCol);
}

void CHeadingTable::AdjustImageSize(Boolean inRefresh)
{
    // Tested before the geometry, so a deferred adjustment does not throw when there is none.
    if (mDeferAdjustment)
        return;
    if (!mTableGeometry)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "AdjustImageSize", __FILE__, __LINE__);
    LTableView::AdjustImageSize(inRefresh);
    if (mLinkedTable)
    {
        SPoint32 linked;
        mLinkedTable->GetScrollPosition(linked);
        ScrollImageTo(linked.h, mScrollPosition.v, inRefresh);
    }
}

Boolean CHeadingTable::GetLocalCellRect(const STableCell& inCell, Rect& outRect) const
{
    if (!mTableGeometry)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "GetLocalCellRect", __FILE__, __LINE__);
    return LTableView::GetLocalCellRect(inCell, outRect);
}

void CHeadingTable::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    // Resizing comes first because the row height is taken from the new frame. It then goes
    // straight to the geometry, as this class's own SetRowHeight does nothing.
    LTableView::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    // The buttons stay on their cells, as high as the frame.
    if (mTableGeometry && mRows)
        mTableGeometry->SetRowHeight(UInt16(mFrameSize.height), 1, mRows);
    if (mDummyButton)
        mDummyButton->ResizeFrameBy(inWidthDelta, 0, inRefresh);
}

void CHeadingTable::ScrollImageTo(SInt32 inLeft, SInt32 inTop, Boolean inRefresh)
{
    // Worked out before the base call changes mScrollPosition. Scrolling from 0 to 40 shifts the
    // image 40 to the left, so moving the filler 40 to the right within it cancels the shift.
    const SInt32 moved = inLeft - mScrollPosition.h;
    LTableView::ScrollImageTo(inLeft, inTop, inRefresh);
    // The filler keeps its place in the frame.
    if (mDummyButton && moved)
        mDummyButton->MoveBy(moved, 0, inRefresh);
}

void CHeadingTable::LeaderScrolledTo(SInt32 inLeft, Boolean inRefresh)
{
    if (inLeft != mScrollPosition.h)
        ScrollImageTo(inLeft, mScrollPosition.v, inRefresh);
}

void CHeadingTable::SetColumnHeading(TableIndexT inColumn, ConstStr255Param inTitle, SInt16 inAlignment,
                                     SInt16 inOffset)
{
    CHeadingButton* button = GetColumnButton(inColumn);
    if (!button)
        return;
    button->SetTextOffset(inOffset);
    button->SetTextAlignment(inAlignment);
    button->SetDescriptor(inTitle);
}

void CHeadingTable::SetValue(SInt32 inValue)
{
    if (!mRadioBehaviour)
        return;
    // With 3 columns, 7 becomes 3 and 0 becomes 1; the result is 0 only when there are no columns.
    const SInt32 value = mCols == 0 ? 0 : std::clamp<SInt32>(inValue, 1, SInt32(mCols));
    if (value == SInt32(mSelectedColumn))
        return;
    if (CHeadingButton* button = GetColumnButton(TableIndexT(value)))
        button->SetValue(1); // its broadcast selects the column and broadcasts the selection
    mSelectedColumn = TableIndexT(value);
    BroadcastSelection();
}

void CHeadingTable::BroadcastSelection()
{
    if (mSelectionMessage == msg_Nothing)
        return;
    SInt32 column = SInt32(mSelectedColumn);
    BroadcastMessage(mSelectionMessage, &column);
}

void CHeadingTable::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // A dying broadcaster sends itself rather than a value, so the message is tested before
    // ioParam is read as a number. A value of 0 is a button going up, which selects nothing.
    if (inMessage == msg_BroadcasterDied || !ioParam || *static_cast<SInt32*>(ioParam) == 0)
        return;
    // Inserting or removing columns renumbers the others, so the column is looked up by its
    // button's message, not worked out from it.
    for (TableIndexT col = 1; col <= mCols; ++col)
    {
        if (CHeadingButton* button = GetColumnButton(col); button && button->GetValueMessage() == inMessage)
        {
            mSelectedColumn = col;
            BroadcastSelection();
            return;
        }
    }
}

void CHeadingTable::Draw(LCanvas&)
{
    // The buttons draw themselves; the filler covers the rest of the bar.
}
