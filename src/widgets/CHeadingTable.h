#pragma once
// Column headings: a one-row table of heading buttons, one per column, above
// another table (its linked table) whose columns it keeps in step: inserting or
// removing heading columns and setting their widths does the same to the linked
// table first. With radio behaviour the buttons form a radio group (one selected
// column, broadcast as the selection message with the column number); without
// it they ignore clicks. A filler button fills the bar right of the columns.
// The heading scrolls sideways with its linked table.

#include "LBroadcaster.h"
#include "LListener.h"
#include "LTableView.h"

#include <memory>

class CHeadingButton;

class CHeadingTable : public LTableView, public LBroadcaster, public LListener, public LTableScrollFollower
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("HdTb");

    // The table view's fields, then the linked table's pane ID (32; -1 none), the
    // selection message (32; 0 none), the default column width (16), the buttons'
    // text traits (16) and radio behaviour (8).
    explicit CHeadingTable(LStream* inStream);
    ~CHeadingTable() override;

    // The selected column (0 when none).
    SInt32 GetValue() const override { return SInt32(mSelectedColumn); }
    // Radio behaviour only: selects the column (clamped to the columns).
    void SetValue(SInt32 inValue) override;

    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr = nullptr,
                    UInt32 inDataSize = 0, Boolean inRefresh = true) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh = true) override;
    void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) override;
    // The row height always equals the frame height.
    void SetRowHeight(UInt16, TableIndexT, TableIndexT) override {}
    void AdjustImageSize(Boolean inRefresh) override;
    // The cell's bounds in local coordinates, also outside the frame. Throws 'nilP'
    // without a geometry.
    Boolean GetLocalCellRect(const STableCell& inCell, Rect& outRect) const override;
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void ScrollImageTo(SInt32 inLeft, SInt32 inTop, Boolean inRefresh) override;

    // Sets the column's button's text offset, text alignment and title.
    void SetColumnHeading(TableIndexT inColumn, ConstStr255Param inTitle, SInt16 inAlignment,
                          SInt16 inOffset);
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    // Broadcasts the selection message (when not 0) with the selected column.
    void BroadcastSelection();

    LTableView* GetLinkedTable() const { return mLinkedTable; }
    CHeadingButton* GetColumnButton(TableIndexT inColumn) const;
    CHeadingButton* GetDummyButton() const { return mDummyButton; }
    bool HasRadioBehaviour() const { return mRadioBehaviour; }

    void Draw(LCanvas& inCanvas) override;
    bool ShowsScrollBars() const override { return false; }
    void LeaderScrolledTo(SInt32 inLeft, Boolean inRefresh) override;
    void LeaderGone() override { mLinkedTable = nullptr; }
    // The linked table's column headers are this heading's buttons.
    LPane* GetColumnHeaderPane(TableIndexT inCol) const override;
    // To assistive technology the heading is its buttons, not a table of its own.
    bool IsAccessibleTable() const override { return false; }

protected:
    void FinishCreateSelf() override;
    // Columns of the heading alone (the linked table is not touched), one row
    // kept, a button made for each new column.
    virtual void InsertHeadingCols(UInt32 inHowMany, TableIndexT inAfterCol, Boolean inRefresh);
    virtual void CreateHeadingButton(TableIndexT inColumn);
    virtual void CreateDummyButton();

    class CRadioGroup;

    LTableView* mLinkedTable = nullptr;
    PaneIDT mLinkedTableID = PaneIDT_Undefined;
    std::unique_ptr<CRadioGroup> mRadioGroup;
    CHeadingButton* mDummyButton = nullptr;
    MessageT mSelectionMessage = msg_Nothing;
    TableIndexT mSelectedColumn = 0;
    SInt16 mTextTraitsID = 0;
    bool mRadioBehaviour = false;

private:
    MessageT mNextButtonMessage;
};
