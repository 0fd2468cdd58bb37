#pragma once
// The class library's multi-panel view: a view whose subviews are panels, one
// shown at a time. It listens to a tab control (or any control) named in its
// description: the control's value n shows panel n.

#include "LListener.h"
#include "LView.h"

class LControl;

class LMultiPanelView : public LView, public LListener
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("mpvw");

    LMultiPanelView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, PaneIDT inSwitcherID = 0);
    // The view's fields, then the pane ID of the control that switches the panels (32).
    explicit LMultiPanelView(LStream* inStream);

    // Shows panel inIndex (from 1) and hides the others; nothing for an index
    // outside the panels.
    void SwitchToPanel(SInt32 inIndex);
    SInt32 GetCurrentIndex() const { return mCurrent; }
    LView* GetPanel(SInt32 inIndex) const;
    SInt32 CountPanels() const;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    // Finds the switching control in the window and shows its panel.
    void FinishCreateSelf() override;

private:
    PaneIDT mSwitcherID = 0;
    LControl* mSwitcher = nullptr;
    SInt32 mCurrent = 0;
};
