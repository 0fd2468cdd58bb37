/*
 * Builds a modal prompt window, waits for OK or Cancel and hands the typed text back as a new
 * string. The texts, the selection and the keyboard target are set first, then the handler runs
 * the dialog, and the field is read last.
 */
#include "PromptDialog.h"

#include "ControlData.h"
#include "ControlUtilities.h"
#include "LEditText.h"
#include "LWindow.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "WindowResources.h"

#include <memory>

CFStringRef RunPromptDialog(CFStringRef inPrompt, CFStringRef inDefaultText, CFStringRef inExplanation,
                            LCommander* inSuper)
{
    if (!CanRunModalWindows())
        return nullptr;
    std::unique_ptr<StDialogHandler> handler;
    LWindow* window = LWindow::CreateWindow(PPob_PromptDialog, nullptr);
    if (!window)
        return nullptr;
    // The texts go in before the window shows (and before a script answers it).
    if (inPrompt)
        SetControlCFString(FindControlByID(window, kPromptSignature, 1), inPrompt, false);
    if (inExplanation)
        SetControlCFString(FindControlByID(window, kPromptSignature, 3), inExplanation, false);
    auto* field = dynamic_cast<LEditText*>(FindControlByID(window, kPromptSignature, 2));
    if (field)
    {
        if (inDefaultText)
            SetControlCFString(field, inDefaultText, false);
        field->SelectAll();
        LCommander::SwitchTarget(field);
    }
    handler = std::make_unique<StDialogHandler>(window, inSuper);
    const MessageT answer = handler->WaitForAnswer({msg_PromptOK, msg_PromptCancel});
    if (answer != msg_PromptOK)
        return nullptr;
    // The field is copied before the handler is destroyed on return. If pane 2 is missing or of
    // another class, field is null and OK gives an empty string, because null means that there was
    // no answer.
    return field ? CopyControlCFString(field) : CreateCFStringFromProgramText("");
}
