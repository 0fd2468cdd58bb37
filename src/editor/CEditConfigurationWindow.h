#pragma once
// The configuration editor ('PCGR', description 2100): one named configuration
// edited in seven tabs. The window keeps two records: the configuration as
// loaded or last saved (GetSaved) and the working copy the panels edit
// (GetEdited). Exactly one panel is installed at a time in the panel host
// 'PHST'; choosing a tab ('TABS') replaces it, and the leaving panel stores
// itself first. Closing stores the installed panel and compares the two
// records: when they differ it asks whether to save (dialog 2121: Save, Don't
// Save, Cancel). A save that fails is reported and the window stays open with
// its changes; "Default" is never written (the notice says so) and the
// window closes. While the hosts sheet is attached the window does not close.
//
// The tab shown last is remembered in "Last Configuration Pane".

#include "CConfiguration.h"
#include "GGrayscaleWindow.h"

#include <string>

class CEditConfigurationPanel;
class CHostsWindow;
class LControl;
class LTabsControl;

class CEditConfigurationWindow : public GGrayscaleWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("PCGR");
    static constexpr PaneIDT kTabsID = FOUR_CHAR_CODE("TABS");
    static constexpr PaneIDT kPanelHostID = FOUR_CHAR_CODE("PHST");
    static constexpr PaneIDT kHelpButtonID = FOUR_CHAR_CODE("HELP");
    // The answers of the save question.
    static constexpr MessageT msg_Save = 900;
    static constexpr MessageT msg_DontSave = FOUR_CHAR_CODE("DONT");

    explicit CEditConfigurationWindow(LStream* inStream);
    // Stores the tab shown, and the installed panel into the working copy.
    ~CEditConfigurationWindow() override;

    // Reads the named configuration (program text) into both records, installs
    // the General panel, then the remembered tab, and titles the window. A name
    // without a file, and "Default", keep the defaults. Returns the error of
    // reading an existing file (the records then keep what could be read).
    OSErr LoadConfiguration(const std::string& inName);

    // Replaces the installed panel by one built from the layout; the old one
    // stores itself and goes. 'nilP' naming "InstallSamplePanel" when the layout
    // cannot be built (the old panel stays).
    void InstallSamplePanel(ResIDT inResID) override;

    CConfiguration& GetEdited() { return mEdited; }
    const CConfiguration& GetSaved() const { return mSaved; }
    const std::string& GetConfigurationName() const { return mConfigurationName; }
    CEditConfigurationPanel* GetInstalledPanel() const { return mInstalledPanel; }
    ResIDT GetInstalledPanelID() const { return mInstalledPanelID; }
    // The tab shown (1 to 7).
    SInt32 GetCurrentTab() const;

    // The hosts sheet on this window (made when missing); the one attached.
    CHostsWindow* OpenHostsSheet();
    CHostsWindow* GetHostsSheet() const { return mHostsSheet; }
    // The sheet tells the window that it goes.
    void HostsSheetGone(CHostsWindow* inSheet);

    // Prints the report of the working copy.
    void DoPrint();

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
    OSStatus ProvideHelpContent(Point inGlobalMouse, SInt16 inRequest, SInt16& outContentProvided,
                                SHelpContent& ioContent) override;

protected:
    void FinishCreateSelf() override;
    // The close attempt: stores the panel, then asks when something changed.
    Boolean AllowClose() override;

private:
    void OpenHelp();
    // Stores the installed panel, then deletes it.
    void RemoveInstalledPanel();
    // Answers the save question; true when the window may close.
    bool AskToSave();

    CConfiguration mSaved;
    CConfiguration mEdited;
    std::string mConfigurationName;
    LTabsControl* mTabs = nullptr;
    LControl* mHelpButton = nullptr;
    CEditConfigurationPanel* mInstalledPanel = nullptr;
    ResIDT mInstalledPanelID = 0;
    CHostsWindow* mHostsSheet = nullptr;
};

// The notice shown when "Default" was to be saved (the configuration files'
// notice hook); installed by InstallDefaultConfigurationNotice.
void InstallDefaultConfigurationNotice();
// A sentence for the user about a file operation's error.
std::string FileErrorText(OSErr inError);
