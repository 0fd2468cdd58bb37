#pragma once
// The list of the hosts sheet ('HSTL'): one column, one row per allowed offsite
// host of a configuration, edited in place (a double click, Return, or the
// accessible "activate" on a row opens the row's text for editing; Return ends
// it, Escape drops it). At most one row is selected; a click with the command
// key on the selected row unselects it. The table keeps no texts: it shows and
// edits the hosts of the configuration it is given.

#include "LBroadcaster.h"
#include "LCommander.h"
#include "LOutlineTable.h"

#include <string>

class CConfiguration;
class LInPlaceEditField;

class CHostsTable : public LOutlineTable, public LCommander, public LBroadcaster
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("HSTL");
    // Broadcast when the selection changed (no parameter).
    static constexpr MessageT msg_SelectionChanged = FOUR_CHAR_CODE("HSEL");
    static constexpr UInt16 kRowHeight = 22;

    explicit CHostsTable(LStream* inStream);

    // The configuration whose hosts the rows show (not owned); fills the rows.
    void SetConfiguration(CConfiguration* inConfiguration);
    // Makes one row per host again (the selection goes).
    void FillRows();
    // The host of a row (program text); empty for a row that is not there.
    std::string GetHost(TableIndexT inRow) const;
    // Stores the text as the row's host, cut to 255 bytes (never inside a UTF-8
    // character) and without the blanks around it.
    void StoreHost(TableIndexT inRow, const std::string& inText);

    // The selected row; 0 for none.
    TableIndexT GetSelectedRow() const;
    // Selects the row alone; 0 selects none.
    void SelectRow(TableIndexT inRow);
    // Opens the row's host for editing in place; null when the row is not there.
    LInPlaceEditField* EditRow(TableIndexT inRow);
    // Ends an edit that is open, keeping its text.
    void FinishEditing();

    // A list's background under the rows.
    void Draw(LCanvas& inCanvas) override;
    void SelectionChanged() override;
    // Return and Enter edit the selected row.
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    // The row's edit opens, as a double click does.
    bool ActivateAccessibleCell(const STableCell& inCell) override;
    // The column's width, to fit the table.
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;

protected:
    Boolean ClickSelect(const STableCell& inCell, const SMouseDownEvent& inMouseDown) override;

private:
    CConfiguration* mConfiguration = nullptr;
};
