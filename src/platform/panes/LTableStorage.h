#pragma once
// The data of a table view's cells. LTableArrayStorage keeps each cell's bytes:
// a fixed number per cell when made with a size, any number per cell when made
// with 0. The table owns its storage and tells it about inserted and removed rows
// and columns; new cells get the data the insertion names (or nothing).

#include "TableTypes.h"

#include <vector>

class LTableView;

class LTableStorage
{
public:
    explicit LTableStorage(LTableView* inTableView) : mTableView(inTableView) {}
    virtual ~LTableStorage() = default;
    LTableStorage(const LTableStorage&) = delete;
    LTableStorage& operator=(const LTableStorage&) = delete;

    virtual void SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize) = 0;
    // Copies at most ioDataSize bytes into outDataPtr and sets ioDataSize to the
    // cell's size; a null outDataPtr only asks the size.
    virtual void GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const = 0;

    virtual void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                            UInt32 inDataSize) = 0;
    virtual void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) = 0;
    virtual void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                            UInt32 inDataSize) = 0;
    virtual void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) = 0;

protected:
    LTableView* mTableView;
};

class LTableArrayStorage : public LTableStorage
{
public:
    // inDataSize 0: cells of any size.
    LTableArrayStorage(LTableView* inTableView, UInt32 inDataSize);

    void SetCellData(const STableCell& inCell, const void* inDataPtr, UInt32 inDataSize) override;
    void GetCellData(const STableCell& inCell, void* outDataPtr, UInt32& ioDataSize) const override;
    void InsertRows(UInt32 inHowMany, TableIndexT inAfterRow, const void* inDataPtr,
                    UInt32 inDataSize) override;
    void RemoveRows(UInt32 inHowMany, TableIndexT inFromRow) override;
    void InsertCols(UInt32 inHowMany, TableIndexT inAfterCol, const void* inDataPtr,
                    UInt32 inDataSize) override;
    void RemoveCols(UInt32 inHowMany, TableIndexT inFromCol) override;

private:
    using Bytes = std::vector<UInt8>;
    Bytes MakeCell(const void* inDataPtr, UInt32 inDataSize) const;

    UInt32 mDataSize;
    TableIndexT mCols = 0;
    std::vector<std::vector<Bytes>> mRows; // [row][col]
};
