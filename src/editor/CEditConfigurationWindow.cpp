/*
 * Runs the editor window from loading to closing. LoadConfiguration fills the saved and working
 * records and installs a panel; from then on a tab message builds the next panel, and the leaving
 * one stores itself into the working copy before it is deleted. Closing first stores the installed
 * panel, because edits may still be only in its controls, and then compares the records to decide
 * whether to ask. The destructor writes the current tab to the preferences, where the next load
 * reads it.
 */
#include "CEditConfigurationWindow.h"

#include "CEditConfigurationPanel.h"
#include "CFPreferences.h"
#include "CHostsWindow.h"
#include "ConfigurationFiles.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "EditorLinks.h"
#include "EditorTabs.h"
#include "EditorWindowIDs.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LStaticText.h"
#include "LTabsControl.h"
#include "Preferences.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "TextEncoding.h"
#include "UReanimator.h"

#include <cstdio>

namespace
{
// The application's Close and Print commands.
constexpr CommandT kCloseCommand = 4;
constexpr CommandT kPrintCommand = 9;

// Falls back to tab 1 when the preference is absent, is not a number, does not fit 16 bits (70000,
// for example) or names no existing tab.
SInt32 ReadLastPane()
{
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFRef<CFPropertyListRef> stored(CFPreferencesCopyAppValue(
        CFStringMakeConstant(kPrefLastConfigurationPane), kCFPreferencesCurrentApplication));
    SInt16 tab = 1;
    if (!stored || CFGetTypeID(stored) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(stored.Get()), kCFNumberSInt16Type, &tab))
        return 1;
    return FindEditorTab(tab) ? tab : 1;
}

void WriteLastPane(SInt32 inTab)
{
    // CFNumberCreate reads through the pointer by the type it is given, so the value must first be
    // narrowed to a real SInt16.
    const SInt16 tab = SInt16(inTab);
    CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt16Type, &tab));
    CFPreferencesSetAppValue(CFStringMakeConstant(kPrefLastConfigurationPane), number,
                             kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

void ShowDefaultConfigurationNotice()
{
    // Where no modal window can run, the notice is dropped silently.
    if (!CanRunModalWindows())
        return;
    AlertStdCFStringAlertParamRec params;
    LWindow* alert = CreateStandardAlert(
        kAlertCautionAlert, CFSTR("The built-in configuration \"Default\" cannot be changed."),
        CFSTR("Your changes were not saved. To keep settings of your own, make a new configuration in the "
              "Configurations window and edit that one."),
        &params);
    SInt16 item = 0;
    if (alert)
        (void)RunStandardAlert(alert, &item);
}

void ReportFailure(const std::string& inMessage, OSErr inError)
{
    // The message can contain a configuration name in either encoding, so both texts go through
    // the tolerant conversion.
    CFRef<CFStringRef> message(CreateStringFromUTF8OrMacRoman(inMessage));
    CFRef<CFStringRef> explanation(CreateStringFromUTF8OrMacRoman(FileErrorText(inError)));
    RunOKAlert(message, explanation);
}
} // namespace

void InstallDefaultConfigurationNotice()
{
    SetDefaultConfigurationNotice(&ShowDefaultConfigurationNotice);
}

// Groups related codes under one sentence; any other code is shown by number, so -36 gives "An
// error occurred (error -36)." Zero would also take that path, so call it only for a real error.
std::string FileErrorText(OSErr inError)
{
    switch (inError)
    {
    case fnfErr:
    case dirNFErr:
        return "The file or its folder could not be found.";
    case afpAccessDenied:
    case permErr:
    case wrPermErr:
        return "You do not have permission to change it.";
    case dskFulErr:
        return "The disk is full.";
    case wPrErr:
    case vLckdErr:
    case fLckdErr:
        return "The disk or the file is locked or read-only.";
    case bdNamErr:
        return "The name cannot be used for a file.";
    case errFSNameTooLong:
        return "The name is too long for a file.";
    case dupFNErr:
        return "A file of that name exists already.";
    case notAFileErr:
        return "Something that is not a file already has that name.";
    default:
        return "An error occurred (error " + std::to_string(inError) + ").";
    }
}

CEditConfigurationWindow::CEditConfigurationWindow(LStream* inStream) : GGrayscaleWindow(inStream) {}

CEditConfigurationWindow::~CEditConfigurationWindow()
{
    // All this must happen in the destructor body: the panel stores into mEdited, and the tabs are
    // still alive to give their value. The base class destructor would come too late for either.
    WriteLastPane(GetCurrentTab());
    delete mHostsSheet; // tells this window it went
    RemoveInstalledPanel();
}

void CEditConfigurationWindow::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    // Either pane may be missing from the description. Without the tabs InstallSamplePanel does
    // nothing, so no panel is ever installed.
    mTabs = FindPaneByIDAs<LTabsControl>(kTabsID);
    if (mTabs)
        mTabs->AddListener(this);
    mHelpButton = FindPaneByIDAs<LControl>(kHelpButtonID);
    if (mHelpButton)
        mHelpButton->AddListener(this);
}

OSErr CEditConfigurationWindow::LoadConfiguration(const std::string& inName)
{
    // Both records must be filled before a panel is installed, since a panel fills its controls
    // from the working copy while it is being built. A read error does not stop the setup; it is
    // only returned at the end.
    mConfigurationName = inName;
    // A name without a file (and "Default") keeps the defaults; nothing is created.
    const OSErr err = LoadNamedConfiguration(mSaved, inName.c_str());
    mEdited = mSaved;
    InstallSamplePanel(PanelLayoutOfTab(kGeneralTab));
    // A remembered tab other than the first replaces the General panel.
    if (mTabs)
        mTabs->SetValue(ReadLastPane());
    SetDescriptorText(inName);
    return err;
}

SInt32 CEditConfigurationWindow::GetCurrentTab() const
{
    // Without tabs the number is worked back from the layout ID: base + 3 gives tab 3. A result
    // that is no tab becomes the General tab.
    const SInt32 tab = mTabs ? mTabs->GetValue() : SInt32(mInstalledPanelID - kEditorPanelLayoutBase);
    return FindEditorTab(tab) ? tab : kGeneralTab;
}

void CEditConfigurationWindow::InstallSamplePanel(ResIDT inResID)
{
    auto* host = FindPaneByIDAs<LView>(kPanelHostID);
    if (!mTabs || !host)
        return;
    // The new panel is built while the old one is still installed, so an exception on the way
    // leaves the old panel and its ID untouched.
    CEditConfigurationPanel* panel = nullptr;
    if (UReanimator::FindDescription(inResID))
        panel = UReanimator::CreateView<CEditConfigurationPanel>(inResID, host, this);
    else
    {
        // A tab whose panel is not part of the program yet shows an empty panel.
        SDimension16 size;
        host->GetFrameSize(size);
        // This panel has the size of the host and comes from no description, so FinishCreate has
        // to be called by hand; it runs FinishCreateSelf.
        panel = new CEditConfigurationPanel(
            SPaneInfo{0, 0, 0, size.width, size.height, true, true, {}, 0, host}, this);
        panel->FinishCreate();
    }
    if (!panel)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "InstallSamplePanel", __FILE__, __LINE__);
    RemoveInstalledPanel();
    host->Refresh();
    mInstalledPanel = panel;
    mInstalledPanelID = inResID;
}

void CEditConfigurationWindow::RemoveInstalledPanel()
{
    CEditConfigurationPanel* panel = mInstalledPanel;
    if (!panel)
        return;
    // Cleared first, so that code reached while the panel hides, stores or dies finds no installed
    // panel. StoreControls is called here because a virtual call from the base destructor would no
    // longer reach the derived panel.
    mInstalledPanel = nullptr;
    panel->Hide();
    panel->StoreControls();
    delete panel;
}

CHostsWindow* CEditConfigurationWindow::OpenHostsSheet()
{
    // At most one sheet exists at a time; a second request brings the first one forward.
    if (!mHostsSheet)
        mHostsSheet = CHostsWindow::Open(this);
    else
        mHostsSheet->Select();
    return mHostsSheet;
}

void CEditConfigurationWindow::HostsSheetGone(CHostsWindow* inSheet)
{
    // A notice from any sheet other than the attached one is ignored, so it cannot clear the
    // pointer to a living sheet.
    if (mHostsSheet == inSheet)
        mHostsSheet = nullptr;
}

void CEditConfigurationWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == kTabsID && ioParam)
    {
        // The tabs send a pointer to the chosen tab number. An unknown number leaves the installed
        // panel in place.
        const SInt32 tab = *static_cast<SInt32*>(ioParam);
        if (!FindEditorTab(tab))
            return;
        try
        {
            InstallSamplePanel(PanelLayoutOfTab(tab));
        }
        catch (const LException& inError)
        {
            // The old panel stays; the tabs show it again.
            std::fprintf(stderr, "quillfin: the panel of tab %d could not be built (%s)\n", int(tab),
                         inError.what());
            SysBeep(1);
            if (mInstalledPanelID)
            {
                // Broadcasting is off because SetValue would otherwise send the tab message back
                // here and rebuild the panel that is still installed. If tab 5 fails while tab 2's
                // panel is shown, the control goes back to 2. mTabs is set here, as
                // InstallSamplePanel builds nothing without it.
                mTabs->StopBroadcasting();
                mTabs->SetValue(mInstalledPanelID - kEditorPanelLayoutBase);
                mTabs->StartBroadcasting();
            }
        }
        return;
    }
    if (inMessage == kHelpButtonID)
    {
        OpenHelp();
        return;
    }
    GGrayscaleWindow::ListenToMessage(inMessage, ioParam);
}

void CEditConfigurationWindow::OpenHelp()
{
    // The page follows the installed panel, not the tab control; with no panel the general editor
    // page is used.
    const SEditorTab* tab =
        mInstalledPanel ? FindEditorTab(SInt32(mInstalledPanelID - kEditorPanelLayoutBase)) : nullptr;
    (void)OpenEditorHelpPage(tab ? tab->helpPage : kEditorHelpPage, kEditorHelpPage);
}

Boolean CEditConfigurationWindow::ObeyCommand(CommandT inCommand, void* ioParam)
{
    switch (inCommand)
    {
    // The result is a constant because no member may be touched once AttemptClose returns.
    case kCloseCommand:
        AttemptClose(); // may delete this window
        return true;
    case kPrintCommand:
        DoPrint();
        return true;
    default:
        return GGrayscaleWindow::ObeyCommand(inCommand, ioParam);
    }
}

void CEditConfigurationWindow::FindCommandStatus(CommandT inCommand, Boolean& outEnabled,
                                                 Boolean& outUsesMark, UInt16& outMark, Str255 outName)
{
    if (inCommand == kPrintCommand)
    {
        outEnabled = true;
        outUsesMark = false;
        return;
    }
    GGrayscaleWindow::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

Boolean CEditConfigurationWindow::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    // The help button belongs to the window, so it is answered here; other panes are left to the
    // installed panel.
    if (inPaneID == kHelpButtonID)
    {
        ioText += "Help for this pane";
        return true;
    }
    return mInstalledPanel && mInstalledPanel->GetHelpTag(inPaneID, ioText);
}

OSStatus CEditConfigurationWindow::ProvideHelpContent(Point inGlobalMouse, SInt16 inRequest,
                                                      SInt16& outContentProvided, SHelpContent& ioContent)
{
    // Panes are searched in port coordinates, while the mouse arrives in global ones. Anything but
    // a content request over the tabs themselves goes to the base class.
    Point port = inGlobalMouse;
    GlobalToPortPoint(port);
    if (!mTabs || inRequest != kHMSupplyContent || FindDeepSubPaneContaining(port.h, port.v) != mTabs)
        return GGrayscaleWindow::ProvideHelpContent(inGlobalMouse, inRequest, outContentProvided, ioContent);
    // Over a tab its help text; over the rest of the control nothing.
    outContentProvided = kHMContentNotProvidedDontPropagate;
    const SInt32 tab = mTabs->FindTabAt(port);
    if (tab == 0)
        return noErr;
    const SEditorTab* entry = FindEditorTab(tab);
    // Tabs count from 1 and frames from 0, so tab 3 uses frame 2. The frame is turned back to
    // global coordinates for the hot rectangle.
    const Rect frame = mTabs->GetTabFrames()[std::size_t(tab - 1)];
    outContentProvided = kHMContentProvided;
    ioContent.hotRect = PortToGlobalRect(frame);
    ioContent.tagSide = 0;
    ioContent.text = entry ? entry->helpText : kNoTabHelpText;
    return noErr;
}

Boolean CEditConfigurationWindow::AllowClose()
{
    // The sheet is answered first.
    if (mHostsSheet)
    {
        mHostsSheet->Select();
        SysBeep(1);
        return false;
    }
    // Text just typed may be only in the controls. Without this step the records could compare
    // equal and the window would close without asking.
    if (mInstalledPanel)
        mInstalledPanel->StoreControls();
    if (mEdited.Equals(mSaved))
        return true;
    return AskToSave();
}

bool CEditConfigurationWindow::AskToSave()
{
    // Nobody to answer: the changes stay in the open window.
    if (!CanRunModalWindows())
        return false;
    // The inner block ends the dialog before the answer is acted on, so a failure alert does not
    // appear on top of the question. Only the first 160 bytes of the name are shown.
    MessageT answer = msg_Cancel;
    {
        StDialogHandler dialog(kEditorSaveQuestion, this);
        if (auto* question = dialog.GetDialog()->FindPaneByIDAs<LPane>(FOUR_CHAR_CODE("MESG")))
            question->SetDescriptorText("Do you want to save the changes you made to the configuration \"" +
                                        mConfigurationName.substr(0, 160) + "\"?");
        answer = dialog.WaitForAnswer({msg_Save, msg_DontSave, msg_Cancel});
    }
    switch (answer)
    {
    case msg_Save:
        if (const OSErr err = SaveConfiguration(mEdited, mConfigurationName.c_str()))
        {
            // mSaved stays as it was, so the next close attempt finds the difference again and
            // asks again.
            ReportFailure("The configuration \"" + mConfigurationName + "\" could not be saved.", err);
            return false;
        }
        // The records agree again after a save.
        mSaved = mEdited;
        return true;
    case msg_DontSave:
        mEdited = mSaved;
        return true;
    default:
        return false;
    }
}

void CEditConfigurationWindow::DoPrint() {}
