#pragma once
// The base of the configuration editor's panels ('CONP'): a view built from a
// panel description inside the editor's panel host, listening to its own
// controls and taking part in the editor's commander chain. A panel shows a
// group of fields of the editor's working copy in its controls (FillControls,
// when it has been built) and writes them back (StoreControls). The editor
// stores the installed panel before it deletes it (another tab chosen, the
// window going) and before it compares the working copy at a close attempt,
// so every change made in a panel reaches the working copy.
//
// A new panel is its class (derived from this one, registered with the class
// registry), its description (resources/windows, the tab's layout ID) and its
// help-tag table (GetHelpTag). A tab whose description is not shipped shows an
// empty panel of this class.

#include "LCommander.h"
#include "LListener.h"
#include "LView.h"

#include <string>

class CConfiguration;
class CEditConfigurationWindow;
class LControl;
class LEditText;

// The message a panel stores itself on before passing it to the editor.
inline constexpr MessageT msg_StorePanel = 901;

class CEditConfigurationPanel : public LView, public LListener, public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CONP");

    explicit CEditConfigurationPanel(LStream* inStream);
    // An empty panel filling the host view, for a tab without a description.
    CEditConfigurationPanel(const SPaneInfo& inPaneInfo, CEditConfigurationWindow* inEditor);

    // The editor the panel belongs to; null for a panel built outside one.
    CEditConfigurationWindow* GetEditWindow() const { return mEditWindow; }

    // 901: stores the controls, then hands the message to the editor. Derived
    // panels handle their own controls' messages and pass the rest here.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;

    // Writes every control of the panel into the working copy; the base has none.
    virtual void StoreControls() {}
    // The help tag of one of the panel's panes; false when it has none.
    virtual Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText);

protected:
    // Finds the editor, listens to the controls (ListenToControls), fills them.
    void FinishCreateSelf() override;
    // Adds the panel as listener of the controls whose messages it handles.
    virtual void ListenToControls() {}
    // Shows the working copy in the controls; the base has none.
    virtual void FillControls() {}

    // The working copy; null without an editor.
    CConfiguration* Edited() const;

    // ---- the controls of the panel by pane ID (null, and nothing done, when missing)
    LControl* FindControl(PaneIDT inPaneID);
    // Listens to the control when the panel has it.
    void ListenTo(PaneIDT inPaneID);
    // A number field: filled as if typed (an arrow field keeps its range), read
    // with the platform's decimal conversion (no number reads as 0).
    void SetNumberField(PaneIDT inPaneID, SInt32 inValue);
    SInt32 GetNumberField(PaneIDT inPaneID, SInt32 inMissing);
    // A text field: the field's whole text (program text).
    void SetTextField(PaneIDT inPaneID, const std::string& inText);
    std::string GetTextField(PaneIDT inPaneID);
    // A check box: on for true; reads true when on.
    void SetCheckBox(PaneIDT inPaneID, bool inOn);
    bool GetCheckBox(PaneIDT inPaneID, bool inMissing);
    // A popup: the item number.
    void SetPopup(PaneIDT inPaneID, SInt32 inItem);
    SInt32 GetPopup(PaneIDT inPaneID, SInt32 inMissing);
    // Enables or disables a control.
    void EnableControl(PaneIDT inPaneID, bool inEnabled);
    // The field becomes the keyboard target.
    void MakeTarget(PaneIDT inPaneID);

private:
    static void NameArrows(LView& inView);

    CEditConfigurationWindow* mEditWindow = nullptr;
};
