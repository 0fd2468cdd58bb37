#include "LInPlaceEditField.h"

#include "LApplication.h"
#include "LEditableOutlineItem.h"

#include <utility>

LInPlaceEditField::LInPlaceEditField(const SPaneInfo& inPaneInfo, LCommander* inSuper, std::string inText,
                                     SInt16 inMaxChars, LEditableOutlineItem* inItem,
                                     const STableCell& inCell)
    : LEditText(inPaneInfo, inSuper, std::move(inText), 0, msg_Nothing, inMaxChars), mItem(inItem),
      mCell(inCell), mOriginalText(GetText())
{
}

LInPlaceEditField::~LInPlaceEditField()
{
    if (mItem && mItem->mEditField == this)
        mItem->mEditField = nullptr;
    // An edit that did not end is dropped: the base's death notice would read as
    // its end to the listeners.
    StopBroadcasting();
}

LInPlaceEditField* LInPlaceEditField::FromEndOfEdit(MessageT inMessage, void* ioParam)
{
    if (inMessage != msg_BroadcasterDied || !ioParam)
        return nullptr;
    // Broadcasters send themselves as their LBroadcaster part.
    return dynamic_cast<LInPlaceEditField*>(static_cast<LBroadcaster*>(ioParam));
}

void LInPlaceEditField::FinishEdit(Boolean inKeepText)
{
    if (mFinished)
        return;
    mFinished = true;
    if (!inKeepText)
        SetText(mOriginalText);
    Hide();
    // The target goes back before the listeners run: they may show an alert.
    if (IsTarget())
        SwitchTarget(GetSuperCommander());
    const std::weak_ptr<LInPlaceEditField*> alive = mSelf;
    BroadcastMessage(msg_BroadcasterDied, static_cast<LBroadcaster*>(this));
    // A listener may have deleted the row, the table or the window (and the field with it).
    if (alive.expired())
        return;
    StopBroadcasting();
    if (mItem && mItem->mEditField == this)
        mItem->mEditField = nullptr;
    // The row may go before the field does (at the loop's next pass): forget it.
    mItem = nullptr;
    LeaveAndDeleteLater();
}

void LInPlaceEditField::Abandon()
{
    mItem = nullptr;
    if (mFinished)
        return;
    mFinished = true;
    StopBroadcasting();
    Hide();
    if (IsTarget())
        SwitchTarget(GetSuperCommander());
    LeaveAndDeleteLater();
}

void LInPlaceEditField::LeaveAndDeleteLater()
{
    LApplication::PostToMainThread(
        [alive = std::weak_ptr<LInPlaceEditField*>(mSelf)]
        {
            if (const auto field = alive.lock())
                delete *field;
        });
}

Boolean LInPlaceEditField::HandleKeyPress(const EventRecord& inKeyEvent)
{
    if (mFinished)
        return true;
    switch (UInt8(inKeyEvent.message & charCodeMask))
    {
    case char_Return:
    case char_Enter:
    case char_Tab:
        FinishEdit(true);
        return true;
    case char_Escape:
        FinishEdit(false);
        return true;
    default:
        return LEditText::HandleKeyPress(inKeyEvent);
    }
}

void LInPlaceEditField::DontBeTarget()
{
    LEditText::DontBeTarget();
    if (mFinished)
        return;
    // Not inside the target switch: the listeners' work may switch the target again.
    LApplication::PostToMainThread(
        [alive = std::weak_ptr<LInPlaceEditField*>(mSelf)]
        {
            if (const auto field = alive.lock())
                (*field)->FinishEdit(true);
        });
}
