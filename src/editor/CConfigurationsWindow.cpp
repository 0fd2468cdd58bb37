/*
 * Turns button messages into operations on configuration files and keeps the list and the buttons
 * in line with the result. ListenToMessage picks the command; those that work on a selection read
 * its name from the table first, and those that need a new name get it from AskForName, which
 * refuses unusable ones before a file is touched. New, Duplicate, Rename and Delete then have the
 * table read the folder again, whether the operation succeeded or not. The table's selection
 * message arrives at the same listener and refreshes the buttons.
 */
#include "CConfigurationsWindow.h"

#include "CConfigurationTable.h"
#include "CDDTextField.h"
#include "CEditConfigurationWindow.h"
#include "ConfigurationFiles.h"
#include "ConfigurationWindows.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "EditorLinks.h"
#include "EditorWindowIDs.h"
#include "LDialogBox.h"
#include "LException.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "TextEncoding.h"

namespace
{
constexpr CommandT kCloseCommand = 4;
// Counted in bytes, not in characters.
constexpr std::size_t kMaxNameBytes = 255;

struct SHelpTag
{
    PaneIDT pane;
    const char* text;
};

constexpr SHelpTag kHelpTags[] = {
    {CConfigurationsWindow::kTableID, "Your configuration files"},
    {CConfigurationsWindow::kNewID, "Create a new configuration"},
    {CConfigurationsWindow::kDuplicateID, "Duplicate a selected configuration"},
    {CConfigurationsWindow::kRenameID, "Rename a selected configuration"},
    {CConfigurationsWindow::kDeleteID, "Delete a selected configuration"},
    {CConfigurationsWindow::kEditID, "Edit a selected configuration"},
    {CConfigurationsWindow::kHelpID, "Help for this window"},
};

void Report(const std::string& inMessage, const std::string& inExplanation)
{
    CFRef<CFStringRef> message(CreateStringFromUTF8OrMacRoman(inMessage));
    CFRef<CFStringRef> explanation(CreateStringFromUTF8OrMacRoman(inExplanation));
    RunOKAlert(message, explanation);
}

std::string Quoted(const std::string& inName)
{
    return "\"" + inName + "\"";
}
} // namespace

std::string ConfigurationNameProblem(const std::string& inName, CFixedStringList& inNames)
{
    // Has to be the first test, because front() must not be called on an empty string.
    if (inName.empty())
        return "A configuration needs a name.";
    // This also catches "." and "..", which name directories.
    if (inName.front() == '.')
        return "A configuration's name cannot begin with a period.";
    if (inName.find('/') != std::string::npos)
        return "A configuration's name cannot hold a slash (/).";
    // Later calls take the name through c_str(), which ends at the first NUL, so "A", NUL, "B"
    // would be treated as plain "A".
    if (inName.find('\0') != std::string::npos)
        return "A configuration's name cannot hold a NUL character.";
    // A name can grow in conversion: 200 one-byte letters that need two bytes each in UTF-8 pass
    // the first test with 200 and fail the second with 400.
    if (inName.size() > kMaxNameBytes || ProgramTextToUTF8(inName).size() > kMaxNameBytes)
        return "A configuration's name can be at most 255 bytes long.";
    if (IsDefaultConfigurationName(inName.c_str()))
        return "\"Default\" is the name of the built-in configuration.";
    // Renaming a configuration to the name it already has is refused here as well, since that name
    // is still in the list.
    if (inNames.Contains(inName.c_str()))
        return "A configuration of that name exists already.";
    return {};
}

CConfigurationsWindow::CConfigurationsWindow(LStream* inStream) : GGrayscaleWindow(inStream)
{
    SetStateKey("Configurations Window");
}

CConfigurationsWindow::~CConfigurationsWindow()
{
    for (LControl* button : mButtons)
        if (button)
            button->RemoveListener(this);
    BroadcastConfigurationsChanged();
}

void CConfigurationsWindow::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    // The order fixes the indexes of mButtons: New is 0, and the four commands that need a
    // selection are 1 to 4. A button that is not found leaves a null entry, which the loops over
    // mButtons test for.
    const PaneIDT buttons[] = {kNewID, kDuplicateID, kRenameID, kDeleteID, kEditID};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        if ((mButtons[i] = FindPaneByIDAs<LControl>(buttons[i])))
            mButtons[i]->AddListener(this);
    mTable = FindPaneByIDAs<CConfigurationTable>(kTableID);
    if (mTable)
        mTable->AddListener(this);
    mHelpButton = FindPaneByIDAs<LControl>(kHelpID);
    if (mHelpButton)
        mHelpButton->AddListener(this);
    // Sets the first state directly, without relying on a selection message sent before this
    // window was listening.
    UpdateButtons();
}

void CConfigurationsWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case msg_BroadcasterDied:
        return;
    // Selecting a row changes no file, so this returns and skips the broadcast after the switch.
    case CConfigurationTable::msg_SelectionChanged:
        UpdateButtons();
        return;
    case msg_New:
        DoNewConfiguration();
        break;
    case msg_Duplicate:
        DoDuplicateSelection();
        break;
    case msg_Rename:
        DoRenameSelection();
        break;
    case msg_Delete:
        DoDeleteSelection();
        break;
    case msg_Edit:
    // The cell in ioParam is not used: DoEditSelection reads the selection, which the table has
    // set before it broadcasts.
    case CConfigurationTable::msg_DoubleClick:
        DoEditSelection();
        break;
    case msg_Help:
        (void)OpenEditorHelpPage(kHelpPage);
        break;
    default:
        GGrayscaleWindow::ListenToMessage(inMessage, ioParam);
        break;
    }
    // Reached by each case that breaks, including Help, a cancelled dialog and messages left to
    // the base class, so it announces a possible change and not a certain one.
    BroadcastConfigurationsChanged();
}

std::string CConfigurationsWindow::AskForName(ResIDT inDialogID)
{
    // An empty string is the one answer for every way of not getting a name, so callers simply
    // stop on it.
    if (!CanRunModalWindows())
        return {};
    // Declared outside the block so that the text outlives the dialog handler, which ends with the
    // block, before the name is checked and an alert may appear.
    std::string name;
    {
        StDialogHandler dialog(inDialogID, this);
        auto* field = dialog.GetDialog()->FindPaneByIDAs<CDDTextField>(kNameFieldID);
        if (!field)
            throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "AskForName", __FILE__, __LINE__);
        LCommander::SwitchTarget(field);
        if (dialog.WaitForAnswer({msg_OK, msg_Cancel}) != msg_OK)
            return {};
        name = field->GetText();
    }
    if (name.empty())
        return {};
    // Read again so that the check for names in use sees files added or removed since the rows
    // were made; the rows themselves do not change yet.
    if (mTable)
        (void)mTable->LoadConfigurationNames();
    // Used when there is no table: no name counts as taken then, and the other rules still apply.
    CFixedStringList none;
    const std::string problem = ConfigurationNameProblem(name, mTable ? mTable->GetNames() : none);
    if (!problem.empty())
    {
        Report("The name " + Quoted(name) + " cannot be used.", problem);
        return {};
    }
    return name;
}

void CConfigurationsWindow::DoNewConfiguration()
{
    const std::string name = AskForName(kNewConfigurationDialog);
    if (name.empty())
        return;
    // The new file gets the values of a default-constructed configuration.
    const CConfiguration defaults;
    if (const OSErr err = SaveConfiguration(defaults, name.c_str()))
        Report("The configuration " + Quoted(name) + " could not be made.", FileErrorText(err));
    // Selects the new row. If saving failed and the folder has no such file, nothing is selected,
    // because no fallback row is passed.
    if (mTable)
        (void)mTable->RebuildRows(name);
}

void CConfigurationsWindow::DoDuplicateSelection()
{
    const std::string source = mTable ? mTable->GetSelectedName() : std::string();
    // A name that is not empty also proves that mTable is set, so the rebuild at the end needs no
    // test of its own.
    if (source.empty())
        return;
    const std::string name = AskForName(kDuplicateConfigurationDialog);
    if (name.empty())
        return;
    if (const OSErr err = DuplicateConfigurationFile(source.c_str(), name.c_str()))
        Report("The configuration " + Quoted(source) + " could not be duplicated.", FileErrorText(err));
    (void)mTable->RebuildRows(name);
}

void CConfigurationsWindow::DoRenameSelection()
{
    const std::string oldName = mTable ? mTable->GetSelectedName() : std::string();
    if (oldName.empty())
        return;
    const std::string name = AskForName(kRenameConfigurationDialog);
    if (name.empty())
        return;
    // If this fails and no file has the new name, the rebuild finds no row for it and leaves
    // nothing selected, rather than going back to the old name.
    if (const OSErr err = RenameConfigurationFile(oldName.c_str(), name.c_str()))
        Report("The configuration " + Quoted(oldName) + " could not be renamed.", FileErrorText(err));
    (void)mTable->RebuildRows(name);
}

void CConfigurationsWindow::DoDeleteSelection()
{
    if (!mTable)
        return;
    // No question is asked: with a row selected, the file is deleted at once.
    const std::string name = mTable->GetSelectedName();
    if (name.empty())
        return;
    // Noted before the rebuild, which replaces the rows. Deleting row 2 of 4 selects row 2 of the
    // remaining three.
    const TableIndexT row = mTable->GetSelectedCell().row;
    if (const OSErr err = DeleteConfigurationFile(name.c_str()))
        Report("The configuration " + Quoted(name) + " could not be deleted.", FileErrorText(err));
    // The row that followed the deleted one takes its place in the selection.
    (void)mTable->RebuildRows({}, row);
}

void CConfigurationsWindow::DoEditSelection()
{
    const std::string name = mTable ? mTable->GetSelectedName() : std::string();
    if (name.empty())
        return;
    (void)ShowEditConfigurationWindow(this, name, GetSuperCommander());
}

Boolean CConfigurationsWindow::ObeyCommand(CommandT inCommand, void* ioParam)
{
    if (inCommand == kCloseCommand)
    {
        AttemptClose();
        return true;
    }
    return GGrayscaleWindow::ObeyCommand(inCommand, ioParam);
}

void CConfigurationsWindow::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                              UInt16& outMark, Str255 outName)
{
    GGrayscaleWindow::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

Boolean CConfigurationsWindow::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    for (const SHelpTag& tag : kHelpTags)
        if (tag.pane == inPaneID)
        {
            ioText += tag.text;
            return true;
        }
    return false;
}

void CConfigurationsWindow::ScheduleCleanup()
{
    // The window vanishes at once while the object lives on until the cleanup, so methods still
    // running on it can finish with valid members.
    Hide();
    CCleanupObject::ScheduleCleanup();
}

void CConfigurationsWindow::UpdateButtons()
{
    const bool selected = mTable && !mTable->GetSelectedName().empty();
    // Starts at 1 because index 0 is New, which needs no selection.
    for (std::size_t i = 1; i < std::size(mButtons); ++i)
        if (mButtons[i])
        {
            if (selected)
                mButtons[i]->Enable();
            else
                mButtons[i]->Disable();
        }
}
