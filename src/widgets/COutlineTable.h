#pragma once
// A three-column outline table that a window description can name ('Cout'): set
// up as the search-results outline (250-pixel columns, 20-pixel rows, row
// selection, the outline key selector and key scrolling) but holding no result
// tree and no rows; nothing inserts any, so it shows an empty outline.

#include "LCommander.h"
#include "LOutlineTable.h"

class COutlineTable : public LOutlineTable, public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Cout");

    explicit COutlineTable(LStream* inStream);
};
