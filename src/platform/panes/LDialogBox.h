#pragma once
// The class library's dialog box: a window that listens to its controls and
// passes what they broadcast on as commands to its supercommander (a dialog
// handler, or the window that opened it), so the dialog "answers" with the
// message of the control used: msg_OK (900) for OK, msg_Cancel (901) for Cancel,
// any other message a control carries. Return and Enter click the default
// button, Escape and Command-period the cancel button; closing the window is
// Cancel when there is a cancel button.

#include "LListener.h"
#include "LWindow.h"

inline constexpr MessageT msg_OK = 900;
inline constexpr MessageT msg_Cancel = 901;

class LPushButton;

class LDialogBox : public LWindow, public LListener
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("dlog");

    LDialogBox(const SWindowInfo& inInfo, PaneIDT inDefaultButtonID, PaneIDT inCancelButtonID,
               LCommander* inSuper = nullptr);
    // The window's fields, then the default and the cancel button's IDs (32 each; 0 for none).
    explicit LDialogBox(LStream* inStream);

    void SetDefaultButton(PaneIDT inButtonID);
    void SetCancelButton(PaneIDT inButtonID);
    PaneIDT GetDefaultButtonID() const { return mDefaultButtonID; }
    PaneIDT GetCancelButtonID() const { return mCancelButtonID; }

    // Listens to every control inside the dialog (its FinishCreateSelf does it once).
    void ListenToControls();
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;

protected:
    void FinishCreateSelf() override;
    Boolean AllowClose() override;

private:
    LPushButton* FindButton(PaneIDT inButtonID);
    bool ClickButton(PaneIDT inButtonID);

    PaneIDT mDefaultButtonID = 0;
    PaneIDT mCancelButtonID = 0;
};
