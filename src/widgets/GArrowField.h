#pragma once
// A numeric edit field paired with little arrows in the same view, registered as
// 'Arrf': the arrows change the number in the field, and what the user types
// moves the arrows, kept within their range. The arrows must broadcast their own
// pane ID as their value message. SetEditFieldText fills a field as if typed.

#include "LEditText.h"
#include "LListener.h"

class GArrowField : public LEditText, public LListener
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Arrf");

    // The edit field's fields, then the arrows' pane ID (32).
    explicit GArrowField(LStream* inStream);
    GArrowField(const SPaneInfo& inPaneInfo, LCommander* inSuper, PaneIDT inArrowsID);

    PaneIDT GetArrowsID() const { return mArrowsID; }
    LControl* GetArrows() const { return mArrows; }

    // The arrows' message: their new value becomes the field's.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    // Finds the arrows beside the field and shows their value.
    void FinishCreateSelf() override;
    // The typed number goes to the arrows (quietly); the number they keep comes back.
    void UserChangedText() override;

private:
    PaneIDT mArrowsID = 0;
    LControl* mArrows = nullptr;
};

// Replaces the field's whole text, then runs its text-changed hook as if the user
// had typed it (listeners hear the value message; an arrow field keeps the number
// within its arrows' range). Nothing for a null field.
void SetEditFieldText(LEditText* inField, const char* inText, SInt32 inLength);
