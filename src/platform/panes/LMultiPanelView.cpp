/*
 * Shows one panel at a time and hides the others, following the value of a switcher control.
 * FinishCreateSelf finds that control in the window, starts listening and shows the first choice;
 * later value messages reach SwitchToPanel through ListenToMessage.
 */
#include "LMultiPanelView.h"

#include "LControl.h"
#include "LStream.h"
#include "LWindow.h"

LMultiPanelView::LMultiPanelView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo,
                                 PaneIDT inSwitcherID)
    : LView(inPaneInfo, inViewInfo), mSwitcherID(inSwitcherID)
{
}

LMultiPanelView::LMultiPanelView(LStream* inStream) : LView(inStream)
{
    *inStream >> mSwitcherID;
}

void LMultiPanelView::FinishCreateSelf()
{
    LView::FinishCreateSelf();
    LWindow* window = GetContainingWindow();
    if (mSwitcherID != 0 && window)
        mSwitcher = dynamic_cast<LControl*>(window->FindPaneByID(mSwitcherID));
    if (mSwitcher)
        mSwitcher->AddListener(this);
    SwitchToPanel(mSwitcher ? mSwitcher->GetValue() : 1);
}

LView* LMultiPanelView::GetPanel(SInt32 inIndex) const
{
    // Only subpanes that are views are counted: with a plain pane followed by two views, index 2
    // gives the third subpane.
    SInt32 index = 0;
    for (LPane* sub : GetSubPanes())
        if (auto* panel = dynamic_cast<LView*>(sub); panel && ++index == inIndex)
            return panel;
    return nullptr;
}

SInt32 LMultiPanelView::CountPanels() const
{
    SInt32 count = 0;
    for (LPane* sub : GetSubPanes())
        if (dynamic_cast<LView*>(sub))
            ++count;
    return count;
}

void LMultiPanelView::SwitchToPanel(SInt32 inIndex)
{
    // Checked first, because an index without a panel would otherwise hide them all.
    if (!GetPanel(inIndex))
        return;
    mCurrent = inIndex;
    SInt32 index = 0;
    for (LPane* sub : GetSubPanes())
        if (auto* panel = dynamic_cast<LView*>(sub))
        {
            if (++index == inIndex)
                panel->Show();
            else
                panel->Hide();
        }
}

void LMultiPanelView::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == msg_BroadcasterDied)
    {
        // Compared as an LBroadcaster pointer, the form in which broadcasters send themselves; the
        // control's own address may differ.
        if (ioParam == static_cast<LBroadcaster*>(mSwitcher))
            mSwitcher = nullptr;
        return;
    }
    if (mSwitcher && inMessage == mSwitcher->GetValueMessage() && ioParam)
        SwitchToPanel(*static_cast<SInt32*>(ioParam));
}
