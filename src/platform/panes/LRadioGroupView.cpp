/*
 * Keeps at most one radio button on within a view, however deeply the buttons are nested. Buttons
 * report their changes to RadioChanged, which moves mCurrent and switches the previous button off;
 * that in turn calls RadioChanged again. SetCurrentRadioID takes the same path by setting the
 * button's value.
 */
#include "LRadioGroupView.h"

#include "LRadioButton.h"
#include "LStream.h"

#include <functional>

LRadioGroupView::LRadioGroupView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, MessageT inMessage)
    : LView(inPaneInfo, inViewInfo), mMessage(inMessage)
{
}

LRadioGroupView::LRadioGroupView(LStream* inStream) : LView(inStream)
{
    *inStream >> mMessage;
}

LRadioGroupView* LRadioGroupView::GroupOf(const LPane* inRadio)
{
    for (LView* view = inRadio ? inRadio->GetSuperView() : nullptr; view; view = view->GetSuperView())
        if (auto* group = dynamic_cast<LRadioGroupView*>(view))
            return group;
    return nullptr;
}

void LRadioGroupView::FinishCreateSelf()
{
    LView::FinishCreateSelf();
    // Only one may start on: the first one described.
    const std::function<void(LView*)> visit = [&](LView* inView)
    {
        // Walks a copy, so a change to the view's list during the visit cannot invalidate the
        // loop.
        for (LPane* sub : std::vector<LPane*>(inView->GetSubPanes()))
        {
            if (auto* radio = dynamic_cast<LRadioButton*>(sub); radio && GroupOf(radio) == this)
            {
                // Recorded directly, without the group's message. Later buttons that are on get
                // value 0, and their report leaves mCurrent alone.
                if (radio->GetValue() != 0 && !mCurrent)
                    mCurrent = radio;
                else if (radio->GetValue() != 0)
                    radio->SetValue(0);
            }
            else if (auto* view = dynamic_cast<LView*>(sub))
            {
                visit(view);
            }
        }
    };
    visit(this);
}

PaneIDT LRadioGroupView::GetCurrentRadioID() const
{
    return mCurrent ? mCurrent->GetPaneID() : 0;
}

void LRadioGroupView::SetCurrentRadioID(PaneIDT inRadioID)
{
    if (auto* radio = dynamic_cast<LRadioButton*>(FindPaneByID(inRadioID)); radio && GroupOf(radio) == this)
        radio->SetValue(1);
}

void LRadioGroupView::RadioChanged(LRadioButton* inRadio)
{
    if (inRadio->GetValue() == 0)
    {
        if (inRadio == mCurrent)
            mCurrent = nullptr;
        return;
    }
    if (inRadio == mCurrent)
        return;
    LRadioButton* previous = mCurrent;
    // Must move before the previous button is switched off: its nested RadioChanged call would
    // otherwise find it current and reset mCurrent to null.
    mCurrent = inRadio;
    if (previous)
        previous->SetValue(0);
    PaneIDT current = inRadio->GetPaneID();
    if (mMessage != msg_Nothing)
        BroadcastMessage(mMessage, &current);
}
