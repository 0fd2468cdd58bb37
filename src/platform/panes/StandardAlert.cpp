/*
 * Holds the program-wide hooks for modal windows and beeps, and builds and runs the standard
 * alert. CreateStandardAlert lays out a dialog box whose button messages are the item numbers;
 * RunStandardAlert hands it to a StDialogHandler, whose constructor shows it and calls
 * RunModalScript, and then waits for one of those numbers. CanRunModalWindows is asked first,
 * because without a script or a toolkit the wait would have nobody to end it.
 */
#include "StandardAlert.h"

#include "ControlData.h"
#include "CoreFoundation.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "LPushButton.h"
#include "StDialogHandler.h"

#include <atomic>
#include <string>

namespace
{
// A local static is built on first use, so the hook can be set even from another file's static
// initialisation.
ModalScript& Script()
{
    static ModalScript script;
    return script;
}

BeepHandler& Beeper()
{
    static BeepHandler handler;
    return handler;
}

bool gWindowsShown = false;
std::atomic<UInt32> gBeeps{0};

constexpr SInt16 kAlertWidth = 420;
constexpr SInt16 kMargin = 20;
constexpr SInt16 kButtonWidth = 90;
constexpr SInt16 kButtonHeight = 24;

SPaneInfo Pane(PaneIDT inID, SInt32 inLeft, SInt32 inTop, SInt16 inWidth, SInt16 inHeight, LView* inSuper)
{
    SPaneInfo info;
    info.paneID = inID;
    info.left = inLeft;
    info.top = inTop;
    info.width = inWidth;
    info.height = inHeight;
    info.superView = inSuper;
    return info;
}

std::string TextOf(CFStringRef inText, const char* inDefault)
{
    return inText ? ProgramTextFromCFString(inText) : std::string(inDefault);
}
} // namespace

ModalScript SetModalScript(ModalScript inScript)
{
    ModalScript old = std::move(Script());
    Script() = std::move(inScript);
    return old;
}

void SetModalWindowsShown(Boolean inShown)
{
    gWindowsShown = inShown;
}

Boolean CanRunModalWindows()
{
    return Script() != nullptr || gWindowsShown;
}

void RunModalScript(LWindow* inModal)
{
    // A copy: the script may install another.
    if (const ModalScript script = Script())
        script(inModal);
}

void SysBeep(SInt16 inTicks)
{
    // Counted before the handler is looked at, so beeps without a handler count too.
    ++gBeeps;
    if (Beeper())
        Beeper()(inTicks);
}

BeepHandler SetBeepHandler(BeepHandler inHandler)
{
    BeepHandler old = std::move(Beeper());
    Beeper() = std::move(inHandler);
    return old;
}

UInt32 GetBeepCount()
{
    return gBeeps;
}

LWindow* CreateStandardAlert(SInt16 inType, CFStringRef inMessage, CFStringRef inExplanation,
                             const AlertStdCFStringAlertParamRec* inParams)
{
    if (!inMessage)
        return nullptr;
    const AlertStdCFStringAlertParamRec params = inParams ? *inParams : AlertStdCFStringAlertParamRec{};
    // Either a text or the flag brings the button; with the flag alone its title falls back to
    // "Cancel".
    const bool cancel = params.cancelText || params.showCancel;
    const bool other = params.otherText != nullptr;

    SWindowInfo info;
    info.bounds = MakeRect(0, 0, kAlertWidth, 150);
    info.attributes = windAttr_Modal | windAttr_TitleBar;
    const Rect screen = LWindow::GetScreenBounds();
    // Centred across, a quarter of the way down: on a 1280 by 1024 screen at (0, 0), left is (1280
    // - 420) / 2 = 430 and top is 1024 / 4 = 256.
    const SInt16 left = SInt16(screen.left + (RectWidth(screen) - kAlertWidth) / 2);
    const SInt16 top = SInt16(screen.top + RectHeight(screen) / 4);
    info.bounds = MakeRect(left, top, left + kAlertWidth, top + 150);
    auto* alert = new LDialogBox(info, 0, 0);
    // Message and explanation, as captions; the alert's kind is its title.
    static const char* const kKinds[] = {"Stop", "Note", "Caution", ""};
    // A type outside 0 to 3 takes the last entry, an empty title, instead of reading past the
    // table.
    alert->SetDescriptorText(kKinds[inType >= 0 && inType <= 3 ? inType : 3]);
    new LCaption(Pane(kAlertMessageID, kMargin, kMargin, kAlertWidth - 2 * kMargin, 36, alert),
                 ProgramTextFromCFString(inMessage));
    if (inExplanation)
        new LCaption(Pane(kAlertExplanationID, kMargin, kMargin + 40, kAlertWidth - 2 * kMargin, 48, alert),
                     ProgramTextFromCFString(inExplanation));

    // Buttons from the right: default, cancel, other.
    SInt32 right = kAlertWidth - kMargin;
    const SInt32 buttonTop = 150 - kMargin - kButtonHeight;
    const auto addButton = [&](SInt16 inItem, const std::string& inTitle)
    {
        new LPushButton(Pane(inItem, right - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight, alert),
                        inItem, inTitle);
        // Steps left by a button and a gap of 12: the first button spans 310 to 400, the second
        // 208 to 298, the third 106 to 196. Without a cancel button, the other button takes the
        // second place.
        right -= kButtonWidth + 12;
    };
    addButton(kAlertStdAlertOKButton, TextOf(params.defaultText, "OK"));
    if (cancel)
        addButton(kAlertStdAlertCancelButton, TextOf(params.cancelText, "Cancel"));
    if (other)
        addButton(kAlertStdAlertOtherButton, TextOf(params.otherText, ""));
    alert->SetDefaultButton(params.defaultButton);
    // An explicit cancel item wins; otherwise item 2 is used if that button was added, or 0 for
    // none.
    alert->SetCancelButton(params.cancelButton ? params.cancelButton
                                               : (cancel ? kAlertStdAlertCancelButton : 0));
    alert->ListenToControls();
    return alert;
}

OSStatus RunStandardAlert(LWindow* inAlert, SInt16* outItemHit)
{
    // Cleared first, so each failing return leaves item 0.
    if (outItemHit)
        *outItemHit = 0;
    if (!inAlert || !CanRunModalWindows())
    {
        // The alert is taken over even when it cannot run, so the caller must not delete it in
        // either case.
        delete inAlert;
        return userCanceledErr;
    }
    // Owns the alert from here; it is deleted with the handler on return.
    StDialogHandler handler(inAlert, nullptr);
    const MessageT answer = handler.WaitForAnswer(
        {kAlertStdAlertOKButton, kAlertStdAlertCancelButton, kAlertStdAlertOtherButton});
    // No time-out was given, so this means the alert was closed without one of the three answers.
    if (answer == msg_Nothing)
        return userCanceledErr;
    if (outItemHit)
        *outItemHit = SInt16(answer);
    return noErr;
}
