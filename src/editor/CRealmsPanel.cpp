/*
 * Edits the general login and the table of realm logins of the configuration. FillControls copies
 * both into the controls, and the New, Delete and Edit buttons then change the table alone; the
 * configuration's realm list follows when StoreControls runs. New and Edit share RunEntryDialog,
 * which passes a row's three cells through a modal dialog. Row numbers start at 1, and a selected
 * row of 0 means that none is selected.
 */
#include "CRealmsPanel.h"

#include "CConfiguration.h"
#include "CRealmsTable.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LWindow.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"

#include <algorithm>

namespace
{
struct SHelpTag
{
    PaneIDT pane;
    const char* text;
};

constexpr SHelpTag kHelpTags[] = {
    {1, "The username and password entered here will be used for all requests for authorization. Realm "
        "specific login should be specified below."},
    {CRealmsPanel::kTable, "Use the buttons on the right to create, delete and edit entries in this table."},
    {CRealmsPanel::kNew, "Create a new entry in the table."},
    {CRealmsPanel::kDelete, "Delete an entry in the table."},
    {CRealmsPanel::kEdit, "Edit an entry in the table."},
    {14, "You can enter the username and password for each specific realm you are authorized to access. Note "
         "that this requires you to know the name of the realm."},
    {CRealmsPanel::kUserName, "Enter the username to use when authorization is requested."},
    {CRealmsPanel::kPassword, "Enter the password to use when authorization is requested."},
};

// A missing dialog or field reads as empty text, so callers need no check of their own.
std::string FieldText(LWindow* inDialog, PaneIDT inPane)
{
    auto* field = inDialog ? inDialog->FindPaneByIDAs<LEditText>(inPane) : nullptr;
    return field ? field->GetText() : std::string();
}

void SetFieldText(LWindow* inDialog, PaneIDT inPane, const std::string& inText)
{
    if (auto* field = inDialog ? inDialog->FindPaneByIDAs<LEditText>(inPane) : nullptr)
        field->SetText(inText);
}

// Runs the entry dialog with the cells; true with the fields' texts on OK.
bool RunEntryDialog(ResIDT inDialog, LCommander* inSuper, CRealmsTable::Row& ioCells)
{
    // Checked before the window is created, so a refusal leaves nothing to tidy up.
    if (!CanRunModalWindows())
        return false;
    // The fields are filled before the dialog is presented.
    LWindow* window = LWindow::CreateWindow(inDialog, inSuper);
    if (!window)
        return false;
    // The cells are realm, user name and password, in that order; the reading below must keep to
    // it.
    SetFieldText(window, CRealmsPanel::kRealmField, ioCells[0]);
    SetFieldText(window, CRealmsPanel::kUserField, ioCells[1]);
    SetFieldText(window, CRealmsPanel::kPasswordField, ioCells[2]);
    StDialogHandler dialog(window, inSuper);
    if (auto* realm = window->FindPaneByIDAs<LEditText>(CRealmsPanel::kRealmField))
        LCommander::SwitchTarget(realm);
    if (dialog.WaitForAnswer({msg_OK, msg_Cancel}) != msg_OK)
        return false;
    // The texts are read while the dialog handler is still in scope. Any answer but OK has
    // returned by now, leaving ioCells as the caller passed them.
    ioCells = {FieldText(window, CRealmsPanel::kRealmField), FieldText(window, CRealmsPanel::kUserField),
               FieldText(window, CRealmsPanel::kPasswordField)};
    return true;
}
} // namespace

CRealmsPanel::CRealmsPanel(LStream* inStream) : CEditConfigurationPanel(inStream) {}

void CRealmsPanel::ListenToControls()
{
    ListenTo(kNew);
    ListenTo(kDelete);
    ListenTo(kEdit);
    // The other methods rely on this pointer and test it, so a layout without the table still
    // serves the two login fields.
    mTable = FindPaneByIDAs<CRealmsTable>(kTable);
    if (mTable)
        mTable->SetRealmsPanel(this);
}

void CRealmsPanel::FillControls()
{
    const CConfiguration* edited = Edited();
    if (!edited)
        return;
    if (mTable)
        mTable->FillFrom(edited->siteLogin.realmList);
    SetTextField(kUserName, edited->siteLogin.siteUsername.c_str());
    SetTextField(kPassword, edited->siteLogin.sitePassword.c_str());
}

// Writes table and login fields into the configuration; a control the layout lacks leaves its
// stored value unchanged.
void CRealmsPanel::StoreControls()
{
    CConfiguration* edited = Edited();
    if (!edited)
        return;
    if (mTable)
        mTable->StoreInto(edited->siteLogin.realmList);
    if (FindPaneByID(kUserName))
        edited->siteLogin.siteUsername.Assign(GetTextField(kUserName).c_str());
    if (FindPaneByID(kPassword))
        edited->siteLogin.sitePassword.Assign(GetTextField(kPassword).c_str());
}

void CRealmsPanel::NewEntry()
{
    // The dialog starts from a fresh row, and the table is touched only after OK.
    CRealmsTable::Row cells;
    if (mTable && RunEntryDialog(kNewDialog, this, cells))
        mTable->InsertRow(0, cells);
}

// Asks before removing the selected row; without a selection no question is put.
void CRealmsPanel::DeleteEntry()
{
    if (!mTable || mTable->GetSelectedRow() == 0 || !CanRunModalWindows())
        return;
    MessageT answer = msg_Nothing;
    {
        StDialogHandler dialog(kDeleteQuestion, this);
        answer = dialog.WaitForAnswer({msg_OK, msg_Cancel});
    }
    if (answer != msg_OK)
        return;
    // The selection is read again after the question, so the removal uses the row selected now,
    // and nothing is removed if there is none.
    if (const TableIndexT row = mTable->GetSelectedRow())
    {
        mTable->RemoveRows(1, row);
        // The row in its place is selected, so rows can be deleted one after another.
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        mTable->GetTableSize(rows, cols);
        // Deleting row 3 of 5 leaves 4 rows and selects 3, the row that moved up; deleting row 5
        // of 5 selects 4. Once the table is empty nothing is selected.
        if (rows > 0)
            mTable->SelectCell(STableCell(std::min(row, rows), 1));
        mTable->Refresh();
    }
}

void CRealmsPanel::EditEntry()
{
    if (!mTable)
        return;
    const TableIndexT row = mTable->GetSelectedRow();
    if (row == 0)
        return;
    // The dialog works on these cells and not on the table, so Cancel leaves the row as it was.
    CRealmsTable::Row cells = mTable->GetRow(row);
    if (RunEntryDialog(kEditDialog, this, cells))
        mTable->SetRow(row, cells);
}

// The buttons are found by pane ID in ListenToControls but told apart here by the messages they
// send, which are separate constants.
void CRealmsPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case msg_NewEntry:
        NewEntry();
        return;
    case msg_DeleteEntry:
        DeleteEntry();
        return;
    case msg_EditEntry:
        EditEntry();
        return;
    default:
        CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
    }
}

Boolean CRealmsPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    // The first matching pane wins and its text is appended to ioText; an unlisted pane leaves the
    // text unchanged.
    for (const SHelpTag& tag : kHelpTags)
        if (tag.pane == inPaneID)
        {
            ioText += tag.text;
            return true;
        }
    return false;
}
