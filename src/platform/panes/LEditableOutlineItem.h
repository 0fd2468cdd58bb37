#pragma once
// An outline row whose texts the user can edit in place: StartInPlaceEdit puts an
// edit field (LInPlaceEditField, at most kMaxEditChars characters) over the text
// of one of its cells, holding the text the cell shows, all of it selected, and
// makes it the target. A derived row listens to the field (it is an LListener of
// its own) and takes the field's text when the edit ends (msg_BroadcasterDied).
// Starting another edit takes the target, which ends the one open before.

#include "LOutlineItem.h"

class LInPlaceEditField;

class LEditableOutlineItem : public LOutlineItem
{
public:
    static constexpr SInt16 kMaxEditChars = 255;

    LEditableOutlineItem() = default;
    // An edit still open on this row is dropped.
    ~LEditableOutlineItem() override;

    // Null when the row has no table or is not shown.
    virtual LInPlaceEditField* StartInPlaceEdit(const STableCell& inCell);
    // The field of the edit open on this row; null when there is none.
    LInPlaceEditField* GetEditField() const { return mEditField; }

private:
    friend class LInPlaceEditField;
    LInPlaceEditField* mEditField = nullptr;
};
