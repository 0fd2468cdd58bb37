/*
 * Lets the user edit a configuration's delimiter pairs in a table, with a dialog for the texts of
 * one pair. FillControls copies the pairs from the edited configuration into the table and
 * StoreControls writes them back. In between, New, Delete and Edit change only the rows, so their
 * effect reaches the configuration when StoreControls runs.
 */
#include "CDelimitersPanel.h"

#include "CConfiguration.h"
#include "CDelimitersTable.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LWindow.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"

#include <algorithm>

namespace
{
// Runs the pair dialog with the row's texts; true with the fields' texts on OK.
bool RunPairDialog(ResIDT inDialog, LCommander* inSuper, CDelimitersTable::Row& ioRow)
{
    if (!CanRunModalWindows())
        return false;
    LWindow* window = LWindow::CreateWindow(inDialog, inSuper);
    if (!window)
        return false;
    auto* start = window->FindPaneByIDAs<LEditText>(CDelimitersPanel::kStartField);
    auto* end = window->FindPaneByIDAs<LEditText>(CDelimitersPanel::kEndField);
    if (start)
        start->SetText(ioRow.first);
    if (end)
        end->SetText(ioRow.second);
    StDialogHandler dialog(window, inSuper);
    if (start)
        LCommander::SwitchTarget(start);
    // ioRow has not been touched so far, so any answer but OK leaves the caller's texts as they
    // were.
    if (dialog.WaitForAnswer({msg_OK, msg_Cancel}) != msg_OK)
        return false;
    // A field the dialog lacks gives an empty text.
    ioRow = {start ? start->GetText() : std::string(), end ? end->GetText() : std::string()};
    return true;
}
} // namespace

CDelimitersPanel::CDelimitersPanel(LStream* inStream) : CEditConfigurationPanel(inStream) {}

void CDelimitersPanel::ListenToControls()
{
    ListenTo(3);
    ListenTo(4);
    ListenTo(5);
    // Stays null when the pane is not found; the methods that use the table test for that and do
    // nothing.
    mTable = FindPaneByIDAs<CDelimitersTable>(kTable);
}

void CDelimitersPanel::FillControls()
{
    if (const CConfiguration* edited = Edited(); edited && mTable)
        mTable->FillFrom(edited->delimiterList);
}

void CDelimitersPanel::StoreControls()
{
    if (CConfiguration* edited = Edited(); edited && mTable)
        mTable->StoreInto(edited->delimiterList);
}

void CDelimitersPanel::NewPair()
{
    CDelimitersTable::Row row;
    // Row 0 means before the first row, so a new pair becomes row 1.
    if (mTable && RunPairDialog(kNewDialog, this, row))
        mTable->InsertRow(0, row);
}

void CDelimitersPanel::DeletePair()
{
    if (!mTable)
        return;
    if (const TableIndexT row = mTable->GetSelectedRow())
    {
        mTable->RemoveRows(1, row);
        // The row in its place is selected, so rows can be deleted one after another.
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        mTable->GetTableSize(rows, cols);
        // row still holds the deleted number: after row 3 of 3 is removed, min(3, 2) selects row
        // 2, while removing row 1 of 3 selects the new row 1.
        if (rows > 0)
            mTable->SelectCell(STableCell(std::min(row, rows), 1));
        mTable->Refresh();
    }
}

void CDelimitersPanel::EditPair()
{
    if (!mTable)
        return;
    const TableIndexT selected = mTable->GetSelectedRow();
    if (selected == 0)
        return;
    // A copy, written back only after OK.
    CDelimitersTable::Row row = mTable->GetRow(selected);
    if (RunPairDialog(kEditDialog, this, row))
        mTable->SetRow(selected, row);
}

void CDelimitersPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case msg_New:
        NewPair();
        return;
    case msg_Delete:
        DeletePair();
        return;
    case msg_Edit:
        EditPair();
        return;
    default:
        CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
    }
}
