/*
 * Turns what a dialog's controls broadcast, and the keys that stand for its buttons, into
 * commands. Once the window is built, FinishCreateSelf registers the dialog as listener on its
 * controls and marks the default button. Messages then arrive in ListenToMessage and go on to
 * ProcessCommand, while keys and a request to close go through ClickButton.
 */
#include "LDialogBox.h"

#include "LPushButton.h"
#include "LStream.h"

#include <functional>

LDialogBox::LDialogBox(const SWindowInfo& inInfo, PaneIDT inDefaultButtonID, PaneIDT inCancelButtonID,
                       LCommander* inSuper)
    : LWindow(inInfo, inSuper)
{
    SetDefaultButton(inDefaultButtonID);
    mCancelButtonID = inCancelButtonID;
}

// Only stores the IDs; FinishCreateSelf does the marking.
LDialogBox::LDialogBox(LStream* inStream) : LWindow(inStream)
{
    *inStream >> mDefaultButtonID >> mCancelButtonID;
}

void LDialogBox::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    ListenToControls();
    // Old and new ID are equal here, so the button is switched off and then on, ending as the
    // default.
    SetDefaultButton(mDefaultButtonID);
}

void LDialogBox::ListenToControls()
{
    const std::function<void(LPane*)> visit = [&](LPane* inPane)
    {
        // The two casts are tested independently, so a control that is also a view is listened to
        // and still searched.
        if (auto* control = dynamic_cast<LControl*>(inPane))
            control->AddListener(this);
        if (auto* view = dynamic_cast<LView*>(inPane))
            for (LPane* sub : view->GetSubPanes())
                visit(sub);
    };
    for (LPane* sub : GetSubPanes())
        visit(sub);
}

LPushButton* LDialogBox::FindButton(PaneIDT inButtonID)
{
    return inButtonID == 0 ? nullptr : FindPaneByIDAs<LPushButton>(inButtonID);
}

void LDialogBox::SetDefaultButton(PaneIDT inButtonID)
{
    if (LPushButton* old = FindButton(mDefaultButtonID))
        old->SetDefaultButton(false);
    mDefaultButtonID = inButtonID;
    if (LPushButton* button = FindButton(inButtonID))
        button->SetDefaultButton(true);
}

void LDialogBox::SetCancelButton(PaneIDT inButtonID)
{
    mCancelButtonID = inButtonID;
}

void LDialogBox::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // A dying control's notice is not a command.
    if (inMessage == msg_BroadcasterDied)
        return;
    ProcessCommand(inMessage, ioParam);
}

bool LDialogBox::ClickButton(PaneIDT inButtonID)
{
    LPushButton* button = FindButton(inButtonID);
    // Returning false lets HandleKeyPress pass the key to the window, and lets AllowClose permit
    // closing.
    if (!button || !button->IsVisible() || !button->IsEnabled())
        return false;
    button->SimulateHotSpotClick(kControlButtonPart);
    return true;
}

Boolean LDialogBox::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const auto character = UInt8(inKeyEvent.message & charCodeMask);
    if ((character == char_Return || character == char_Enter) && ClickButton(mDefaultButtonID))
        return true;
    const bool commandPeriod = character == '.' && (inKeyEvent.modifiers & cmdKey) != 0;
    if ((character == char_Escape || commandPeriod) && ClickButton(mCancelButtonID))
        return true;
    return LWindow::HandleKeyPress(inKeyEvent);
}

Boolean LDialogBox::AllowClose()
{
    // Closing a dialog that can be cancelled cancels it; its owner ends it.
    return !ClickButton(mCancelButtonID);
}
