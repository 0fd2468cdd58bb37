#pragma once
// The class library's radio group view: a view whose radio buttons form one
// group. When one of them turns on, the one that was on turns off; the group
// remembers the current one and broadcasts its own message (when it has one)
// with a pointer to the current button's pane ID when it changes.

#include "LBroadcaster.h"
#include "LView.h"

class LRadioButton;

class LRadioGroupView : public LView, public LBroadcaster
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("rgpv");

    LRadioGroupView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo,
                    MessageT inMessage = msg_Nothing);
    // The view's fields, then the group's message (32).
    explicit LRadioGroupView(LStream* inStream);

    // The pane ID of the button that is on, 0 when none.
    PaneIDT GetCurrentRadioID() const;
    // Turns that button on (and the current one off); nothing for an unknown ID.
    void SetCurrentRadioID(PaneIDT inRadioID);
    MessageT GetGroupMessage() const { return mMessage; }

    // A radio button inside turned on or off (LRadioButton tells its group).
    void RadioChanged(LRadioButton* inRadio);
    // The group a radio button belongs to: the nearest radio group view around it.
    static LRadioGroupView* GroupOf(const LPane* inRadio);

protected:
    void FinishCreateSelf() override;

private:
    LRadioButton* mCurrent = nullptr;
    MessageT mMessage = msg_Nothing;
};
