#pragma once
// The configurations window ('slGR', description 129): the configuration files
// of the "Configurations" folder, with New, Duplicate, Rename, Delete and Edit
// (also a double click on a row) and Help. Each command changes the files
// through the configuration-file operations, reports a failure in words, and
// rebuilds the rows from the folder, so a row never shows a name that has no
// file. A name is asked for in a dialog (135 New, 136 Duplicate, 137 Rename);
// names that cannot name a file of their own ("", ".", "..", a leading ".", a
// "/", more than 255 bytes), "Default" and names already in use are refused
// with a word why. After every message it handles, and when it closes, the
// window tells the grabber windows and the preferences window that the
// configurations may have changed (BroadcastConfigurationsChanged). Edit opens
// the editor and closes this window at the loop's next pass.
//
// The window's state is kept under "Configurations Window".

#include "CCleanupObject.h"
#include "CFixedStringList.h"
#include "GGrayscaleWindow.h"

#include <string>

class CConfigurationTable;
class LControl;

class CConfigurationsWindow : public GGrayscaleWindow, public CCleanupObject
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("slGR");
    // Pane IDs and the messages of the buttons.
    static constexpr PaneIDT kTableID = 2;
    static constexpr PaneIDT kNewID = 3;
    static constexpr PaneIDT kDuplicateID = 4;
    static constexpr PaneIDT kRenameID = 5;
    static constexpr PaneIDT kDeleteID = 6;
    static constexpr PaneIDT kEditID = 7;
    static constexpr PaneIDT kHelpID = FOUR_CHAR_CODE("HELP");
    static constexpr MessageT msg_New = FOUR_CHAR_CODE("New ");
    static constexpr MessageT msg_Duplicate = FOUR_CHAR_CODE("Dup ");
    static constexpr MessageT msg_Rename = FOUR_CHAR_CODE("Ren ");
    static constexpr MessageT msg_Delete = FOUR_CHAR_CODE("Del ");
    static constexpr MessageT msg_Edit = FOUR_CHAR_CODE("Edi ");
    static constexpr MessageT msg_Help = FOUR_CHAR_CODE("HELP");
    // The name field of the name dialogs.
    static constexpr PaneIDT kNameFieldID = FOUR_CHAR_CODE("Name");
    static constexpr const char* kHelpPage = "ConfigurationsWindow.html";

    explicit CConfigurationsWindow(LStream* inStream);
    // Tells the windows that show configurations, after the state is kept.
    ~CConfigurationsWindow() override;

    CConfigurationTable* GetTable() const { return mTable; }

    void DoNewConfiguration();
    void DoDuplicateSelection();
    void DoRenameSelection();
    void DoDeleteSelection();
    void DoEditSelection();

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
    // Hides the window; it is deleted at the loop's next pass.
    void ScheduleCleanup() override;

protected:
    void FinishCreateSelf() override;

private:
    // The name typed into the dialog; empty when cancelled, refused or empty.
    std::string AskForName(ResIDT inDialogID);
    void UpdateButtons();

    CConfigurationTable* mTable = nullptr;
    LControl* mButtons[5] = {};
    LControl* mHelpButton = nullptr;
};

// Why the name cannot be a new configuration's name (a sentence); empty when it
// can. inNames: the names in use.
std::string ConfigurationNameProblem(const std::string& inName, CFixedStringList& inNames);
