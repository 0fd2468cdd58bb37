/*
 * Keeps an edit field and a control showing the same number, in both directions. Set-up finds the
 * control by pane ID and starts listening; its messages then set the field, and typed numbers are
 * passed to it and read back. Without such a control the field works as a plain edit field.
 */
#include "GArrowField.h"

#include "LStream.h"
#include "LView.h"

#include <cstring>

GArrowField::GArrowField(LStream* inStream) : LEditText(inStream)
{
    *inStream >> mArrowsID;
}

GArrowField::GArrowField(const SPaneInfo& inPaneInfo, LCommander* inSuper, PaneIDT inArrowsID)
    : LEditText(inPaneInfo, inSuper, "", 0, msg_Nothing, 255, kAttrBox, &UKeyFilters::NegativeIntegerField),
      mArrowsID(inArrowsID)
{
}

void GArrowField::FinishCreateSelf()
{
    LEditText::FinishCreateSelf();
    if (LView* super = GetSuperView())
        mArrows = dynamic_cast<LControl*>(super->FindPaneByID(mArrowsID));
    if (mArrows == this)
        mArrows = nullptr;
    if (!mArrows)
        return;
    mArrows->AddListener(this);
    SetValue(mArrows->GetValue());
}

void GArrowField::UserChangedText()
{
    if (mArrows)
    {
        const SInt32 typed = GetValue();
        // The arrows take the number without telling this field of it.
        const bool wasBroadcasting = mArrows->IsBroadcasting();
        mArrows->StopBroadcasting();
        mArrows->SetValue(typed);
        if (wasBroadcasting)
            mArrows->StartBroadcasting();
        // If the arrows stop at 10, typing 25 reads back 10 and the field is rewritten; a number
        // they accept leaves the typed text alone.
        const SInt32 kept = mArrows->GetValue();
        if (kept != typed)
            SetValue(kept);
    }
    LEditText::UserChangedText();
}

void GArrowField::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == msg_BroadcasterDied)
    {
        // The cast gives the broadcaster address that the message carries. Clearing the pointer
        // keeps later typing from reaching a dead control.
        if (ioParam == static_cast<LBroadcaster*>(mArrows))
            mArrows = nullptr;
        return;
    }
    if (inMessage != mArrowsID || !ioParam)
        return;
    SetValue(*static_cast<SInt32*>(ioParam));
    Refresh();
    UpdatePort();
}

void SetEditFieldText(LEditText* inField, const char* inText, SInt32 inLength)
{
    if (!inField)
        return;
    // A null text or a negative length empties the field.
    const std::size_t length = inText ? std::size_t(std::max<SInt32>(0, inLength)) : 0;
    inField->UserReplaceText(std::string_view(inText ? inText : "", length));
}
