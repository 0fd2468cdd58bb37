#pragma once
// The hosts sheet ('HSTW', description 2140): the allowed offsite hosts of the
// configuration being edited, as a window-modal dialog attached to the editor,
// which does not close while the sheet is up. The sheet edits the editor's
// working copy directly, row by row; whether the changes last is decided when
// the editor is saved or its changes are thrown away.
//
// Add appends a host "????" (not selected, not opened for editing); Delete
// removes the selected one and selects the row that took its place (or the new
// last row; none when the list becomes empty) and is enabled only while a row
// is selected; Done closes the sheet, keeping the list's column width and
// scroll position in "HostsDBDict" for the next time; Help opens the General
// panel's help page, which describes the list.

#include "CCleanupObject.h"
#include "LDialogBox.h"

class CEditConfigurationWindow;
class CHostsTable;
class LControl;

class CHostsWindow : public LDialogBox, public CCleanupObject
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("HSTW");
    static constexpr PaneIDT kListID = FOUR_CHAR_CODE("DATA");
    static constexpr PaneIDT kAddButtonID = FOUR_CHAR_CODE("ADD ");
    static constexpr PaneIDT kDeleteButtonID = FOUR_CHAR_CODE("DELE");
    static constexpr PaneIDT kCloseButtonID = FOUR_CHAR_CODE("CLOS");
    static constexpr PaneIDT kHelpButtonID = FOUR_CHAR_CODE("help");
    // The text of an added host.
    static constexpr const char* kNewHost = "????";

    // The sheet on the editor, shown; null when it cannot be made.
    static CHostsWindow* Open(CEditConfigurationWindow* inEditor);

    explicit CHostsWindow(LStream* inStream);
    // Tells the editor that its sheet went.
    ~CHostsWindow() override;

    CHostsTable* GetTable() const { return mTable; }
    CEditConfigurationWindow* GetEditor() const { return mEditor; }

    void DoAdd();
    void DoDelete();
    // Keeps the list's state, hides the sheet and deletes it at the loop's next pass.
    void ScheduleCleanup() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    void FinishCreateSelf() override;
    // The close box and Escape close the sheet as Done does.
    Boolean AllowClose() override;

private:
    void UpdateButtons();
    void SaveListState();
    void RestoreListState();

    CEditConfigurationWindow* mEditor = nullptr;
    CHostsTable* mTable = nullptr;
    LControl* mDeleteButton = nullptr;
    SInt32 mScrollTop = 0; // the list's scroll position kept from the last time
    bool mClosing = false;
};
