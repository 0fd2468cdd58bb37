#pragma once
// For the headless table tests: an outline table of two columns, 150 by 20 a
// cell, that takes keys as a commander (and the pane tests' support beside it).

#include "Events.h"
#include "LCommander.h"
#include "LOutlineTable.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LWindow.h"

#include "PaneTestSupport.h"

namespace testing_support
{
class TestOutline : public LOutlineTable, public LCommander
{
public:
    explicit TestOutline(LWindow* inWindow)
        : LOutlineTable(SPaneInfo{9, 0, 0, 300, 200, true, true, {}, 0, inWindow}, SViewInfo{}),
          LCommander(inWindow)
    {
        SetTableGeometry(new LTableMultiGeometry(this, 150, 20));
        SetTableSelector(new LOutlineRowSelector(this));
        InsertCols(2, 0);
    }
};
} // namespace testing_support
