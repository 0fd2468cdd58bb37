/*
 * Shows the configuration names as rows of a single column and reports what the user does with
 * them. The names read last are kept in mNames and the rows are rebuilt from that list, so row n
 * shows the nth name. Selection changes and double clicks go out as broadcasts, and the listener
 * decides what they mean.
 */
#include "CConfigurationTable.h"

#include "ConfigurationFiles.h"

CConfigurationTable::CConfigurationTable(LStream* inStream) : CDragAndDropTable(inStream) {}

CConfigurationTable::~CConfigurationTable()
{
    mNames.Clear();
}

void CConfigurationTable::FinishCreateSelf()
{
    if (mCols == 0)
        InsertCols(1, 0, nullptr);
    (void)LoadConfigurationNames();
    ShowNames();
    SelectCell(STableCell(1, 1));
}

OSErr CConfigurationTable::LoadConfigurationNames()
{
    return ListConfigurationNames(mNames);
}

void CConfigurationTable::ShowNames()
{
    if (mRows > 0)
        RemoveRows(mRows, 1);
    for (const CFixedString256& name : mNames)
    {
        // Inserting after the last row keeps the order of mNames; by the next line mRows has grown
        // and names the new row.
        InsertRows(1, mRows, nullptr);
        SetCellText(STableCell(mRows, 1), name.c_str());
    }
    Refresh();
}

OSErr CConfigurationTable::RebuildRows(const std::string& inSelectName, TableIndexT inSelectRow)
{
    const OSErr err = LoadConfigurationNames();
    ShowNames();
    TableIndexT row = 0;
    TableIndexT index = 0;
    for (const CFixedString256& name : mNames)
    {
        ++index;
        if (!inSelectName.empty() && inSelectName == name.c_str())
            row = index;
    }
    // The fallback must fit the rebuilt table: after row 3 of 3 is deleted only two rows remain,
    // so 3 is out of range and nothing is selected.
    if (row == 0 && inSelectRow >= 1 && inSelectRow <= mRows)
        row = inSelectRow;
    SelectCell(row ? STableCell(row, 1) : STableCell());
    // Removing the rows may have taken the selection already, unheard.
    BroadcastMessage(msg_SelectionChanged);
    return err;
}

std::string CConfigurationTable::GetSelectedName() const
{
    const STableCell selected = GetSelectedCell();
    return IsValidCell(selected) ? GetCellText(selected) : std::string();
}

void CConfigurationTable::SelectCell(const STableCell& inCell)
{
    const STableCell before = GetSelectedCell();
    CDragAndDropTable::SelectCell(inCell);
    // Selecting the same cell again stays silent.
    if (!(GetSelectedCell() == before))
        BroadcastMessage(msg_SelectionChanged);
}

Boolean CConfigurationTable::AcceptsDragItem(DragReference, ItemReference)
{
    return false;
}

void CConfigurationTable::ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown)
{
    if (inMouseDown.clickCount == 2)
    {
        // Selected before the broadcast, so a listener that calls GetSelectedName gets the row
        // that was clicked.
        SelectCell(inCell);
        STableCell cell = inCell;
        BroadcastMessage(msg_DoubleClick, &cell);
        return;
    }
    const TableIndexT rows = mRows;
    CDragAndDropTable::ClickRow(inCell, inMouseDown);
    // A row dragged to the trash: the file is still there, and so is its row.
    if (mRows != rows)
        ShowNames();
}
