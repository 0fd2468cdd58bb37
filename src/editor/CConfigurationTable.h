#pragma once
// The list of the configurations window ('FIGT'): one row per configuration
// file of the "Configurations" folder, by name, in the order a user reads them.
// The rows always show the folder: the window rebuilds them from it after each
// of its commands, and a row dragged to the trash comes back (dragging a name
// out copies it; nothing is dropped into the list). A double click on a row
// broadcasts 'DCLK' with the cell; a change of the selection 'SELC'.

#include "CDragAndDropTable.h"
#include "CFixedStringList.h"

#include <string>

class CConfigurationTable : public CDragAndDropTable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("FIGT");
    static constexpr MessageT msg_DoubleClick = FOUR_CHAR_CODE("DCLK");
    static constexpr MessageT msg_SelectionChanged = FOUR_CHAR_CODE("SELC");

    explicit CConfigurationTable(LStream* inStream);
    ~CConfigurationTable() override;

    // Reads the names of the folder's configuration files; the rows stay as they
    // are. Returns the error of reading the folder (the list is empty then).
    OSErr LoadConfigurationNames();
    // The names read last.
    CFixedStringList& GetNames() { return mNames; }
    // Reads the names and makes the rows show them; then selects the row of
    // inSelectName when there is one, else row inSelectRow when there is one,
    // else none.
    OSErr RebuildRows(const std::string& inSelectName, TableIndexT inSelectRow = 0);
    // The selected row's name; empty when no row is selected.
    std::string GetSelectedName() const;

    void SelectCell(const STableCell& inCell) override;
    // Nothing is dropped into the list.
    Boolean AcceptsDragItem(DragReference inDrag, ItemReference inItem) override;

protected:
    // Makes the column and the rows; the description's texts are not used.
    void FinishCreateSelf() override;
    void ClickRow(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

private:
    void ShowNames();

    CFixedStringList mNames;
};
