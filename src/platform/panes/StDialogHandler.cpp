/*
 * Runs a window as a modal dialog by standing above it in the command chain. The dialog's commands
 * land in ObeyCommand, which stores them in mMessage; DoDialog takes the answer out, and
 * WaitForAnswer repeats that until a wanted one comes. mMessage holds a single answer, so a later
 * command replaces one not yet read.
 */
#include "StDialogHandler.h"

#include "LApplication.h"
#include "LException.h"
#include "LWindow.h"
#include "StandardAlert.h"
#include "TickClock.h"

#include <algorithm>

StDialogHandler::StDialogHandler(ResIDT inDialogID, LCommander* inSuper) : LCommander(inSuper)
{
    mDialog = LWindow::CreateWindow(inDialogID, this);
    if (!mDialog)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "StDialogHandler", __FILE__, __LINE__);
    Present();
}

StDialogHandler::StDialogHandler(LWindow* inDialog, LCommander* inSuper)
    : LCommander(inSuper), mDialog(inDialog)
{
    if (!mDialog)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "StDialogHandler", __FILE__, __LINE__);
    mDialog->SetSuperCommander(this);
    Present();
}

void StDialogHandler::Present()
{
    mDialog->SetAttribute(windAttr_Modal);
    mDialog->Show();
    mDialog->Select();
    // Last, since the script expects a window already shown; it may answer while the constructor
    // still runs, and mMessage keeps that for the first DoDialog.
    RunModalScript(mDialog);
}

StDialogHandler::~StDialogHandler() = default; // the dialog, a subcommander, goes with the handler

LWindow* StDialogHandler::GetDialog() const
{
    const auto& subs = GetSubCommanders();
    // mDialog keeps its old value after the dialog is deleted, so it is compared with the live
    // subcommanders and not followed.
    return std::find(subs.begin(), subs.end(), static_cast<LCommander*>(mDialog)) != subs.end() ? mDialog
                                                                                                : nullptr;
}

MessageT StDialogHandler::DoDialog()
{
    // An answer given before the pass (a test's click) counts too.
    if (mMessage == msg_Nothing)
        LApplication::ProcessModalPass();
    const MessageT answer = mMessage;
    mMessage = msg_Nothing;
    return answer;
}

MessageT StDialogHandler::WaitForAnswer(const std::vector<MessageT>& inAnswers,
                                        std::chrono::milliseconds inTimeout)
{
    const auto start = MonotonicClock::now();
    while (GetDialog())
    {
        const MessageT answer = DoDialog();
        if (std::find(inAnswers.begin(), inAnswers.end(), answer) != inAnswers.end())
            return answer;
        // Tested after a pass, so even a time-out of 0 gets one DoDialog; an answer not in
        // inAnswers has been dropped by then.
        if (inTimeout != std::chrono::milliseconds::max() && MonotonicClock::now() - start >= inTimeout)
            break;
    }
    return msg_Nothing;
}

Boolean StDialogHandler::ObeyCommand(CommandT inCommand, void*)
{
    mMessage = inCommand;
    return true;
}

void StDialogHandler::FindCommandStatus(CommandT, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                                        Str255)
{
    outEnabled = false;
    outUsesMark = false;
    outMark = 0;
}
