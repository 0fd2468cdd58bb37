#pragma once
// The table views' key selector: an attachment on a table that is a commander,
// run on msg_KeyPress before the table's own key handling. The arrow keys move
// the selection (up and down by row, left and right by column) and scroll the new
// cell into view; the keys it handles are kept from the commander, others go on.

#include "LAttachment.h"
#include "TableTypes.h"
#include "UKeyFilters.h" // the navigation keys' character codes

class LTableView;

class LTableKeySelector : public LAttachment
{
public:
    explicit LTableKeySelector(LTableView* inTableView);

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;
    // Handles one key; false lets it through.
    virtual bool HandleKey(UInt8 inCharCode, UInt16 inModifiers);
    // Selects only that cell and shows it.
    void SelectOnly(const STableCell& inCell);

    LTableView* mTableView;
};
