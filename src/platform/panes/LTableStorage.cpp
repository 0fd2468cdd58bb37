/*
 * Stores a table's cell data as one byte buffer per cell, grouped by row. A nonzero mDataSize
 * gives every cell that size; with 0 each cell is as long as the data it was given. The column
 * count is kept apart from the rows, so columns added to a table without rows still shape the rows
 * inserted later.
 */
#include "LTableStorage.h"

#include <algorithm>
#include <cstring>

LTableArrayStorage::LTableArrayStorage(LTableView* inTableView, UInt32 inDataSize)
    : LTableStorage(inTableView), mDataSize(inDataSize)
{
}

LTableArrayStorage::Bytes LTableArrayStorage::MakeCell(const void* inDataPtr, UInt32 inDataSize) const
{
    // A fixed-size cell always holds its size, zero-filled past what was given.
    Bytes bytes(mDataSize ? mDataSize : (inDataPtr ? inDataSize : 0), 0);
    // With a fixed size of 8, 4 given bytes are followed by 4 zeros, and of 12 only the first 8
    // are kept.
    if (inDataPtr)
        std::memcpy(bytes.data(), inDataPtr, std::min<std::size_t>(bytes.size(), inDataSize));
    return bytes;
}

void LTableArrayStorage::SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize)
{
    if (inCell.row < 1 || inCell.row > mRows.size() || inCell.col < 1 || inCell.col > mCols)
        return;
    mRows[inCell.row - 1][inCell.col - 1] = MakeCell(inDataPtr, inDataSize);
}

void LTableArrayStorage::GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const
{
    if (inCell.row < 1 || inCell.row > mRows.size() || inCell.col < 1 || inCell.col > mCols)
    {
        ioDataSize = 0;
        return;
    }
    const Bytes& bytes = mRows[inCell.row - 1][inCell.col - 1];
    // ioDataSize is the room in the caller's buffer on entry and the cell's full size on return:
    // room for 4 and a cell of 10 copies 4 bytes and returns 10. A null buffer just asks for the
    // size.
    if (outDataPtr)
        std::memcpy(outDataPtr, bytes.data(), std::min<std::size_t>(bytes.size(), ioDataSize));
    ioDataSize = UInt32(bytes.size());
}

void LTableArrayStorage::InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                                    UInt32 inDataSize)
{
    const std::size_t at = std::min<std::size_t>(inAfterRow, mRows.size());
    // One model row is built mCols wide and copied for each new row, so every cell owns its bytes.
    const std::vector<Bytes> row(mCols, MakeCell(inDataPtr, inDataSize));
    mRows.insert(mRows.begin() + std::ptrdiff_t(at), inHowMany, row);
}

void LTableArrayStorage::RemoveRows(UInt32 inHowMany, TableIndexT inFromRow)
{
    if (inFromRow < 1 || inFromRow > mRows.size())
        return;
    const std::size_t count = std::min<std::size_t>(inHowMany, mRows.size() - (inFromRow - 1));
    const auto first = mRows.begin() + std::ptrdiff_t(inFromRow - 1);
    mRows.erase(first, first + std::ptrdiff_t(count));
}

void LTableArrayStorage::InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                                    UInt32 inDataSize)
{
    const std::size_t at = std::min<std::size_t>(inAfterCol, mCols);
    const Bytes cell = MakeCell(inDataPtr, inDataSize);
    for (std::vector<Bytes>& row : mRows)
        row.insert(row.begin() + std::ptrdiff_t(at), inHowMany, cell);
    // Done outside the loop so that the count also grows when there are no rows.
    mCols += inHowMany;
}

void LTableArrayStorage::RemoveCols(UInt32 inHowMany, TableIndexT inFromCol)
{
    if (inFromCol < 1 || inFromCol > mCols)
        return;
    const std::size_t count = std::min<std::size_t>(inHowMany, mCols - (inFromCol - 1));
    for (std::vector<Bytes>& row : mRows)
    {
        const auto first = row.begin() + std::ptrdiff_t(inFromCol - 1);
        row.erase(first, first + std::ptrdiff_t(count));
    }
    // Subtracts the limited count, not inHowMany: removing 5 from column 2 of 3 takes away 2 and
    // leaves 1.
    mCols -= TableIndexT(count);
}
