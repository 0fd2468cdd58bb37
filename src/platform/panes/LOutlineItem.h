#pragma once
// A row of an outline table: an item with a super item (none at the top level)
// and sub items, shown indented under it while it is expanded. An item that can
// expand shows a disclosure triangle; expanding builds its sub items (ExpandSelf,
// which inserts them through the table) and collapsing removes and deletes them,
// so an item's sub items exist only while it is open.
//
// What a cell shows comes from GetDrawContentsSelf (texts, icon, style, whether
// the selection shows); DrawRowAdornments draws behind the whole row. Clicks:
// a click on the triangle opens or closes the item (with the option key, the
// whole branch); otherwise the row is selected, and then a click that starts a
// drag runs nothing more, a click with a click count of 2 or more runs
// DoubleClick, and any other click runs SingleClick when the row is selected.

#include "LCanvas.h"
#include "TableTypes.h"

#include <string>
#include <vector>

class LOutlineTable;

// What one cell of an outline row shows.
struct SOutlineDrawContents
{
    Rect ioCellBounds;             // the cell; an item may narrow it (to move its content right)
    bool outShowSelection = false; // the selection's look is drawn over this cell
    bool outHasIcon = false;
    std::string outIconPath; // the icon's picture file
    std::string outTextString;
    STextStyle outTextTraits;
    bool outCanDoInPlaceEdit = false;
    // Where the drawing put the icon and the text (local coordinates).
    Rect prIconFrame;
    Rect prTextFrame;
};

class LOutlineItem
{
public:
    // Indentation per level and the room of the triangle, in pixels.
    static constexpr SInt16 kIndentWidth = 16;
    static constexpr SInt16 kTriangleWidth = 16;
    static constexpr SInt16 kIconSize = 16;

    LOutlineItem() = default;
    // Deletes the sub items.
    virtual ~LOutlineItem();
    LOutlineItem(const LOutlineItem&) = delete;
    LOutlineItem& operator=(const LOutlineItem&) = delete;

    LOutlineTable* GetOutlineTable() const { return mOutlineTable; }
    LOutlineItem* GetSuperItem() const { return mSuperItem; }
    const std::vector<LOutlineItem*>& GetSubItems() const { return mSubItems; }
    // 0 at the top level.
    UInt32 GetIndentDepth() const { return mIndentDepth; }

    // ---- expansion
    virtual Boolean CanExpand() const { return false; }
    Boolean IsExpanded() const { return mExpanded; }
    void Expand();
    void Collapse();
    // Expands this item and then each of its sub items in turn, recursively.
    void DeepExpand();
    void DeepCollapse();

    // ---- drawing
    // The contents the item shows in the cell (GetDrawContentsSelf), with the
    // cell's rectangle filled in.
    void GetDrawContents(const STableCell& inCell, const Rect& inCellRect, SOutlineDrawContents& ioContents);
    // Behind the whole row (all columns), before its cells.
    virtual void DrawRowAdornments(LCanvas& /*inCanvas*/, const Rect& /*inRowRect*/) {}
    // The cell: indentation and triangle in column 1, then the icon and the text.
    virtual void DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inCellRect);
    // The triangle's rectangle in a column-1 cell rectangle.
    Rect CalcTriangleRect(const Rect& inCellRect) const;
    // The cell's text for assistive technology: by default the text it draws.
    virtual std::string GetAccessibleText(const STableCell& inCell, const Rect& inCellRect);

    // ---- clicks
    virtual void ClickCell(const STableCell& inCell, const SMouseDownEvent& inMouseDown);

protected:
    friend class LOutlineTable;

    // Builds the sub items (inserted through the table); the default builds none.
    virtual void ExpandSelf() {}
    // Told before the sub items go; the default does nothing.
    virtual void CollapseSelf() {}
    virtual void GetDrawContentsSelf(const STableCell& /*inCell*/, SOutlineDrawContents& /*ioContents*/) {}
    // inHitText: the click lay on the cell's text (or right of its icon).
    virtual void SingleClick(const STableCell& /*inCell*/, const SMouseDownEvent& /*inMouseDown*/,
                             const SOutlineDrawContents& /*inContents*/, Boolean /*inHitText*/)
    {
    }
    virtual void DoubleClick(const STableCell& /*inCell*/, const SMouseDownEvent& /*inMouseDown*/,
                             const SOutlineDrawContents& /*inContents*/, Boolean /*inHitText*/)
    {
    }

    LOutlineTable* mOutlineTable = nullptr;
    LOutlineItem* mSuperItem = nullptr;
    std::vector<LOutlineItem*> mSubItems;
    UInt32 mIndentDepth = 0;
    bool mExpanded = false;
    // Where the item's row was last found (a hint; the table checks it).
    mutable TableIndexT mRowHint = 0;
};
