#pragma once
// Alerts, beeps and who answers modal windows.
//
// A modal window (an alert, a dialog run by StDialogHandler, the URL prompt) is
// answered by the user through the toolkit, or in tests by the modal script: a
// function that gets each modal window once it is shown and answers it the way a
// user would (clicking its buttons, typing into its fields, on the models).
// Without a toolkit showing windows and without a script, nobody could answer:
// such an alert cannot be made.

#include "CFBase.h"
#include "MacTypes.h"
#include "PaneTypes.h"

#include <functional>

class LWindow;

// ---- who answers
using ModalScript = std::function<void(LWindow* inModal)>;
// Installs the script (null takes it away); returns the one it replaces.
ModalScript SetModalScript(ModalScript inScript);
// The toolkit says whether it shows windows to a user.
void SetModalWindowsShown(Boolean inShown);
// True when a modal window can be answered: a script is set or a toolkit shows it.
Boolean CanRunModalWindows();
// Gives the script (if any) the modal window that was just shown.
void RunModalScript(LWindow* inModal);

// ---- beeps
// The platform's beep of inTicks; the toolkit makes the sound. Counted for tests.
void SysBeep(SInt16 inTicks);
using BeepHandler = std::function<void(SInt16 inTicks)>;
BeepHandler SetBeepHandler(BeepHandler inHandler);
UInt32 GetBeepCount();

// ---- standard alerts
enum : SInt16
{
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3,
};
// Item numbers an alert answers with.
enum : SInt16
{
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3,
};

// The buttons of an alert: texts (null: none; "OK" and "Cancel" by default for
// the first two when asked for with the default flags), which is the default and
// which the cancel.
struct AlertStdCFStringAlertParamRec
{
    Boolean movable = true;
    Boolean helpButton = false;
    CFStringRef defaultText = nullptr; // item 1; null: "OK"
    CFStringRef cancelText = nullptr;  // item 2; null: no cancel button unless showCancel
    CFStringRef otherText = nullptr;   // item 3; null: none
    Boolean showCancel = false;
    SInt16 defaultButton = kAlertStdAlertOKButton;
    SInt16 cancelButton = 0;
};

// The alert window: a dialog box titled by its kind, with the message (caption
// kAlertMessageID), the explanation (kAlertExplanationID) and the buttons (pane
// IDs and messages are their item numbers); the caller owns it. Null without a
// message.
inline constexpr PaneIDT kAlertMessageID = FOUR_CHAR_CODE("MESG");
inline constexpr PaneIDT kAlertExplanationID = FOUR_CHAR_CODE("EXPL");
LWindow* CreateStandardAlert(SInt16 inType, CFStringRef inMessage, CFStringRef inExplanation,
                             const AlertStdCFStringAlertParamRec* inParams);
// Runs an alert modally until a button is used: noErr and the item, or
// userCanceledErr (-128) and no item when it cannot be made or answered.
OSStatus RunStandardAlert(LWindow* inAlert, SInt16* outItemHit);
