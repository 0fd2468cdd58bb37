#pragma once
// A heading whose columns the user resizes by dragging the boundary between two
// buttons. Each column has a minimum and a maximum width (0xFFFF: none), and
// every width set is clamped to them (the linked table's column follows). A drag
// is run by the enclosing CResizerTrackerView: within 1 pixel of a boundary
// (and just right of the last column) a click starts it, the cursor shows it, and
// the column's width changes once when the mouse is released, or at every step
// with live resizing. A column whose minimum equals its maximum is never resized;
// its zero-width form passes the drag to the nearest resizable column on its left.

#include "CHeadingTable.h"
#include "CResizerTrackerView.h"

#include <vector>

class CResizableHeading : public CHeadingTable, public CResizerTrackerView::CResizerTarget
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("RzHd");
    static constexpr UInt16 kNoMaximum = 0xFFFF;

    // The heading's fields, then the resize cursor ID (16), the default minimum
    // width (16), resizing enabled (8) and live resizing (8).
    explicit CResizableHeading(LStream* inStream);

    void Click(SMouseDownEvent& ioMouseDown) override;
    SInt16 GetCursorAt(Point inPortPt) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr = nullptr,
                    UInt32 inDataSize = 0, Boolean inRefresh = true) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol, Boolean inRefresh = true) override;
    // Clamps each column's width to its limits; the next column of the range gets
    // the width clamped for the previous one.
    void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) override;

    // The column whose boundary is under the port point (0 for none) and the strip
    // of 3 pixels around that boundary (local coordinates).
    TableIndexT FindResizeColumn(Point inPortPt, Rect& outStrip);
    // Where the resized column's right edge may go: the heading and the linked
    // table, from the column's left edge plus its minimum to its maximum (port coordinates).
    void CalcResizeLimit(LRegion& outRegion);
    // The resized column's width changes by the horizontal distance between the
    // points; false when nothing changed.
    bool ResizeColumnBy(Point inFrom, Point inTo);

    void SetColumnLimits(TableIndexT inColumn, UInt16 inMinWidth, UInt16 inMaxWidth);
    UInt16 GetMinColWidth(TableIndexT inColumn) const;
    UInt16 GetMaxColWidth(TableIndexT inColumn) const;
    TableIndexT GetResizeColumn() const { return mResizeColumn; }
    void SetResizing(bool inEnabled, bool inLive)
    {
        mResizingEnabled = inEnabled;
        mLiveResizing = inLive;
    }

    // ---- the tracker's target
    virtual void BeginResize(Point inStart);
    virtual void TrackResize(Point inPrevious, Point inCurrent, const LRegion& inLimit);
    virtual void EndResize(Point inEnd);
    void ResizerBegin(Point inStart) override { BeginResize(inStart); }
    void ResizerMove(Point inPrevious, Point inCurrent, const LRegion& inLimit) override
    {
        TrackResize(inPrevious, inCurrent, inLimit);
    }
    void ResizerEnd(Point inEnd) override { EndResize(inEnd); }

protected:
    void InsertHeadingCols(UInt32 inHowMany, TableIndexT inAfterCol, Boolean inRefresh) override;

private:
    Point mStartPoint;
    SInt16 mResizeCursorID = 0;
    std::vector<UInt16> mMinColWidths;
    std::vector<UInt16> mMaxColWidths;
    UInt16 mDefaultMinWidth = 0;
    TableIndexT mResizeColumn = 0;
    bool mResizingEnabled = true;
    bool mLiveResizing = false;
};
