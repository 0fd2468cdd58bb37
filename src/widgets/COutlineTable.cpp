/*
 * Sets up an outline table with row and keyboard selection and key scrolling. Its three columns
 * are made here, without cell data.
 */
#include "COutlineTable.h"

#include "LKeyScrollAttachment.h"
#include "LOutlineKeySelector.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"

COutlineTable::COutlineTable(LStream* inStream) : LOutlineTable(inStream)
{
    SetTableGeometry(new LTableMultiGeometry(this, 250, 20));
    SetTableSelector(new LOutlineRowSelector(this));
    InsertCols(3, 0, nullptr, 0, false);
    AddAttachment(new LOutlineKeySelector(this));
    AddAttachment(new LKeyScrollAttachment(this));
}
