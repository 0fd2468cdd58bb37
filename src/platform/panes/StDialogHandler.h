#pragma once
// Runs a dialog modally: builds it from its description with this handler as its
// supercommander, shows it, gives the modal script its turn (StandardAlert.h), and
// runs passes of a nested loop (without the cooperative threads) while the caller
// waits for an answer. The dialog's
// answers (the messages of its controls, LDialogBox) arrive here as commands.
// Deleting the handler deletes the dialog.

#include "LCommander.h"
#include "PaneTypes.h"

#include <chrono>
#include <vector>

class LWindow;

class StDialogHandler : public LCommander
{
public:
    // Throws the class library's exception 'nilP' naming "StDialogHandler" when
    // there is no such dialog.
    StDialogHandler(ResIDT inDialogID, LCommander* inSuper);
    // Runs a dialog built already (an alert): the handler owns it from now on.
    StDialogHandler(LWindow* inDialog, LCommander* inSuper);
    ~StDialogHandler() override;

    // The dialog; null once it has been closed.
    LWindow* GetDialog() const;
    // One pass of the nested loop (none when an answer is waiting already): the
    // message the dialog answered with since the last call, msg_Nothing when none.
    MessageT DoDialog();
    // Passes until the dialog answers one of inAnswers (returned), or until it
    // is closed or inTimeout has passed (msg_Nothing). No time-out by default.
    MessageT WaitForAnswer(const std::vector<MessageT>& inAnswers,
                           std::chrono::milliseconds inTimeout = std::chrono::milliseconds::max());

    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    // Menus are off while a modal dialog runs.
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;

private:
    void Present();

    LWindow* mDialog = nullptr;
    MessageT mMessage = msg_Nothing;
};
