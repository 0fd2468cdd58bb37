#pragma once
// The outline tables' key attachment: up and down move the selection by row (as
// LTableKeySelector), right opens the selected row and left closes it (with the
// option key, the whole branch), or, on a closed row, selects its super item.

#include "LTableKeySelector.h"

class LOutlineTable;

class LOutlineKeySelector : public LTableKeySelector
{
public:
    explicit LOutlineKeySelector(LOutlineTable* inOutlineTable);

protected:
    bool HandleKey(UInt8 inCharCode, UInt16 inModifiers) override;

    LOutlineTable* mOutlineTable;
};
