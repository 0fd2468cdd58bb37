#pragma once
// The plain types of the class library's tables: row and column numbers count
// from 1 (0 means none), and a cell is a row and a column.

#include "MacTypes.h"

#include <compare>

using TableIndexT = UInt32;

struct STableCell
{
    TableIndexT row = 0;
    TableIndexT col = 0;

    STableCell() = default;
    STableCell(TableIndexT inRow, TableIndexT inCol) : row(inRow), col(inCol) {}
    // The cell that is none (row or column 0).
    bool IsNullCell() const { return row == 0 || col == 0; }
    void SetCell(TableIndexT inRow, TableIndexT inCol)
    {
        row = inRow;
        col = inCol;
    }
    friend bool operator==(const STableCell&, const STableCell&) = default;
    friend auto operator<=>(const STableCell&, const STableCell&) = default;
};

// Default sizes of new rows and columns.
inline constexpr UInt16 kTableDefaultRowHeight = 20;
inline constexpr UInt16 kTableDefaultColWidth = 100;
