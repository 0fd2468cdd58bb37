#pragma once
// Where a table view's cells lie in its image: a geometry knows each row's height
// and each column's width and answers the cell bounds and the cell under a point.
// The table owns its geometry and tells it about inserted and removed rows and
// columns. LTableMultiGeometry keeps a size per row and per column.

#include "PaneTypes.h"
#include "TableTypes.h"

#include <vector>

class LTableView;

class LTableGeometry
{
public:
    explicit LTableGeometry(LTableView* inTableView) : mTableView(inTableView) {}
    virtual ~LTableGeometry() = default;
    LTableGeometry(const LTableGeometry&) = delete;
    LTableGeometry& operator=(const LTableGeometry&) = delete;

    // The cell's rectangle in the table's image (32-bit: tables grow past 16 bits).
    virtual void GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop,
                                    SInt32& outRight, SInt32& outBottom) const = 0;
    // The row holding the image's vertical coordinate, the column holding its
    // horizontal one; 0 when none does.
    virtual TableIndexT GetRowHitBy(SInt32 inImageV) const = 0;
    virtual TableIndexT GetColHitBy(SInt32 inImageH) const = 0;
    // The cell holding the image point; false (and a null cell) when none does.
    bool GetCellHitBy(const SPoint32& inImagePt, STableCell& outCell) const;
    // The size of all the cells together.
    virtual void GetTableDimensions(UInt32& outWidth, UInt32& outHeight) const = 0;

    virtual UInt16 GetRowHeight(TableIndexT inRow) const = 0;
    virtual void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow) = 0;
    virtual UInt16 GetColWidth(TableIndexT inCol) const = 0;
    virtual void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) = 0;

    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) = 0;
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) = 0;
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol) = 0;
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) = 0;

    LTableView* GetTableView() const { return mTableView; }

protected:
    LTableView* mTableView;
};

class LTableMultiGeometry : public LTableGeometry
{
public:
    LTableMultiGeometry(LTableView* inTableView, UInt16 inColWidth, UInt16 inRowHeight);

    void GetImageCellBounds(const STableCell& inCell, SInt32& outLeft, SInt32& outTop, SInt32& outRight,
                            SInt32& outBottom) const override;
    TableIndexT GetRowHitBy(SInt32 inImageV) const override;
    TableIndexT GetColHitBy(SInt32 inImageH) const override;
    void GetTableDimensions(UInt32& outWidth, UInt32& outHeight) const override;

    UInt16 GetRowHeight(TableIndexT inRow) const override;
    void SetRowHeight(UInt16 inHeight, TableIndexT inFromRow, TableIndexT inToRow) override;
    UInt16 GetColWidth(TableIndexT inCol) const override;
    void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) override;

    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) override;

    UInt16 GetDefaultRowHeight() const { return mDefaultRowHeight; }
    UInt16 GetDefaultColWidth() const { return mDefaultColWidth; }

protected:
    // The image edge before row or column inIndex (1-based; count + 1 gives the far edge).
    SInt32 RowTop(TableIndexT inRow) const;
    SInt32 ColLeft(TableIndexT inCol) const;

    UInt16 mDefaultColWidth;
    UInt16 mDefaultRowHeight;
    std::vector<UInt16> mRowHeights;
    std::vector<UInt16> mColWidths;
};
