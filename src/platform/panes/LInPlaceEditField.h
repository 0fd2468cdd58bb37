#pragma once
// The edit field an editable outline row puts over a cell's text while the user
// edits it in place. Return, Enter and Tab end the edit with the typed text, Escape
// ends it with the text it started with, and so does nothing else: the field also
// ends the edit when it stops being the target (a click elsewhere, another window).
//
// The end of an edit reaches the listeners as msg_BroadcasterDied, with the field
// as parameter (FromEndOfEdit), once and while the field is whole, so they can
// read its text; the field then hides, gives the target back to its supercommander
// and is deleted at the loop's next pass (never inside its own key handler or a
// target switch). A field deleted by others (its table or window going) before its
// edit ended tells nobody: that edit is dropped.

#include "LEditText.h"
#include "TableTypes.h"

#include <memory>

class LEditableOutlineItem;

class LInPlaceEditField : public LEditText
{
public:
    LInPlaceEditField(const SPaneInfo& inPaneInfo, LCommander* inSuper, std::string inText, SInt16 inMaxChars,
                      LEditableOutlineItem* inItem, const STableCell& inCell);
    ~LInPlaceEditField() override;

    // The field whose edit ended, from a msg_BroadcasterDied and its parameter;
    // null for any other message or broadcaster (other messages' parameters need
    // not point to a broadcaster at all).
    static LInPlaceEditField* FromEndOfEdit(MessageT inMessage, void* ioParam);

    const STableCell& GetEditedCell() const { return mCell; }
    LEditableOutlineItem* GetItem() const { return mItem; }
    const std::string& GetOriginalText() const { return mOriginalText; }
    Boolean IsFinished() const { return mFinished; }

    // Ends the edit with the field's text (inKeepText) or the text it started with.
    void FinishEdit(Boolean inKeepText = true);

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

protected:
    void DontBeTarget() override;

private:
    friend class LEditableOutlineItem;
    // The row goes: the edit ends without a word to anyone.
    void Abandon();
    void LeaveAndDeleteLater();

    LEditableOutlineItem* mItem;
    STableCell mCell;
    std::string mOriginalText;
    bool mFinished = false;
    // Posted work finds the field through this only while it lives.
    std::shared_ptr<LInPlaceEditField*> mSelf = std::make_shared<LInPlaceEditField*>(this);
};
