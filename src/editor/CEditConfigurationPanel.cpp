/*
 * Links a panel's controls to the editor's working copy. Once built, a panel climbs the commander
 * chain to its editor, then lets the derived class start listening and fill its controls. Derived
 * classes move values with the setters and getters here, which look panes up by ID on each call,
 * and reach the record through Edited. The store message writes the controls back before the
 * editor hears of it.
 */
#include "CEditConfigurationPanel.h"

#include "AccessibleNames.h"
#include "CEditConfigurationWindow.h"
#include "GArrowField.h"
#include "LControl.h"
#include "LEditText.h"
#include "LPopupButton.h"

#include <string>

CEditConfigurationPanel::CEditConfigurationPanel(LStream* inStream) : LView(inStream) {}

CEditConfigurationPanel::CEditConfigurationPanel(const SPaneInfo& inPaneInfo,
                                                 CEditConfigurationWindow* inEditor)
    : LView(inPaneInfo, SViewInfo{}), LCommander(inEditor), mEditWindow(inEditor)
{
}

void CEditConfigurationPanel::FinishCreateSelf()
{
    LView::FinishCreateSelf();
    // The editor is the commander the panel was built under.
    for (LCommander* super = GetSuperCommander(); super && !mEditWindow; super = super->GetSuperCommander())
        mEditWindow = dynamic_cast<CEditConfigurationWindow*>(super);
    // The order matters: ListenToControls may set state that FillControls reads, and FillControls
    // needs the editor found above to reach the working copy.
    NameArrows(*this);
    ListenToControls();
    FillControls();
}

void CEditConfigurationPanel::NameArrows(LView& inView)
{
    // Little arrows have no text: they take the name of the field they change.
    for (LPane* pane : inView.GetSubPanes())
    {
        if (auto* view = dynamic_cast<LView*>(pane))
            NameArrows(*view);
        auto* field = dynamic_cast<GArrowField*>(pane);
        LControl* arrows = field ? field->GetArrows() : nullptr;
        // A name that was already set is kept; only arrows without one are named.
        if (arrows && arrows->GetAccessibleNameSetting().empty())
            arrows->SetAccessibleName(AccessibleNameOf(*field));
    }
}

// Points into the window's own record, so writes through it change the working copy at once.
CConfiguration* CEditConfigurationPanel::Edited() const
{
    return mEditWindow ? &mEditWindow->GetEdited() : nullptr;
}

void CEditConfigurationPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // Messages that no derived panel handled end here; they are not passed to the editor.
    if (inMessage != msg_StorePanel)
        return;
    StoreControls();
    if (mEditWindow)
        mEditWindow->ListenToMessage(inMessage, ioParam);
}

void CEditConfigurationPanel::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                                UInt16& outMark, Str255 outName)
{
    // Starts from "disabled, no mark" so the outputs are defined even if the commander chain
    // leaves them alone.
    outEnabled = false;
    outUsesMark = false;
    outMark = 0;
    LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

Boolean CEditConfigurationPanel::ObeyCommand(CommandT inCommand, void* ioParam)
{
    return LCommander::ObeyCommand(inCommand, ioParam);
}

Boolean CEditConfigurationPanel::GetHelpTag(PaneIDT, std::string&)
{
    return false;
}

LControl* CEditConfigurationPanel::FindControl(PaneIDT inPaneID)
{
    return FindPaneByIDAs<LControl>(inPaneID);
}

void CEditConfigurationPanel::ListenTo(PaneIDT inPaneID)
{
    if (LControl* control = FindControl(inPaneID))
        control->AddListener(this);
}

void CEditConfigurationPanel::SetNumberField(PaneIDT inPaneID, SInt32 inValue)
{
    const std::string text = std::to_string(inValue);
    SetEditFieldText(FindPaneByIDAs<LEditText>(inPaneID), text.c_str(), SInt32(text.size()));
}

// inMissing comes back only when the pane is absent. A caller that passes the current value, say
// 4, keeps 4 for a panel without that field.
SInt32 CEditConfigurationPanel::GetNumberField(PaneIDT inPaneID, SInt32 inMissing)
{
    const LEditText* field = FindPaneByIDAs<LEditText>(inPaneID);
    return field ? field->GetValue() : inMissing;
}

void CEditConfigurationPanel::SetTextField(PaneIDT inPaneID, const std::string& inText)
{
    if (LEditText* field = FindPaneByIDAs<LEditText>(inPaneID))
        field->SetText(inText);
}

std::string CEditConfigurationPanel::GetTextField(PaneIDT inPaneID)
{
    const LEditText* field = FindPaneByIDAs<LEditText>(inPaneID);
    return field ? field->GetText() : std::string();
}

void CEditConfigurationPanel::SetCheckBox(PaneIDT inPaneID, bool inOn)
{
    if (LControl* box = FindControl(inPaneID))
        box->SetValue(inOn ? 1 : 0);
}

bool CEditConfigurationPanel::GetCheckBox(PaneIDT inPaneID, bool inMissing)
{
    const LControl* box = FindControl(inPaneID);
    // Only 1 counts as on; a mixed box with value 2 reads as false.
    return box ? box->GetValue() == 1 : inMissing;
}

void CEditConfigurationPanel::SetPopup(PaneIDT inPaneID, SInt32 inItem)
{
    if (auto* popup = FindPaneByIDAs<LPopupButton>(inPaneID))
        popup->SetValue(inItem);
}

SInt32 CEditConfigurationPanel::GetPopup(PaneIDT inPaneID, SInt32 inMissing)
{
    const auto* popup = FindPaneByIDAs<LPopupButton>(inPaneID);
    return popup ? popup->GetValue() : inMissing;
}

// Works on any pane, not just controls, so captions can be dimmed with their fields.
void CEditConfigurationPanel::EnableControl(PaneIDT inPaneID, bool inEnabled)
{
    LPane* pane = FindPaneByID(inPaneID);
    if (!pane)
        return;
    if (inEnabled)
        pane->Enable();
    else
        pane->Disable();
}

void CEditConfigurationPanel::MakeTarget(PaneIDT inPaneID)
{
    auto* field = FindPaneByIDAs<LEditText>(inPaneID);
    if (!field)
        return;
    field->SelectAll();
    // In a window at the front the field takes the keys at once; otherwise it
    // gets them when the window comes to the front.
    if (mEditWindow && static_cast<LCommander*>(mEditWindow)->IsOnDuty())
    {
        LCommander::SwitchTarget(field);
        return;
    }
    // Both links are needed: the window remembers the panel and the panel remembers the field, so
    // activation can walk down to it.
    SetLatentSub(field);
    if (mEditWindow)
        mEditWindow->SetLatentSub(this);
}
