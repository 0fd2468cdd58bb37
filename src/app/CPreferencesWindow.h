#pragma once
// The preferences window: eight tabs showing every application-wide setting.
// Switches and choices are stored the moment they change; the text fields when
// the window closes (the two batch patterns whenever one is accepted); the mail
// password goes to the secret store, never to the preferences. There is at most
// one window; 'pref' (Ctrl+,) and ShowPreferencesWindow bring it forward or
// open it. Registered as 'Pref', built from description 400.
//
// Main thread only.

#include "GGrayscaleWindow.h"

#include <string>

class LEditText;
class LPopupButton;
class LStaticText;
class LTabsControl;

class CPreferencesWindow : public GGrayscaleWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Pref");
    static constexpr ResIDT kResourceID = 400;
    static constexpr SInt16 kTabCount = 8;

    // Panes that are not in the tables of settings.
    static constexpr PaneIDT kTabControlID = FOUR_CHAR_CODE("PRTT");
    static constexpr PaneIDT kFirstTabPaneID = 2001; // tab n shows pane 2000 + n
    static constexpr PaneIDT kHelpButtonID = FOUR_CHAR_CODE("HELP");
    static constexpr PaneIDT kPasswordFieldID = 1020;
    static constexpr PaneIDT kTagDelayArrowsID = 1006;
    static constexpr PaneIDT kTagDelayTextID = 1007;
    static constexpr PaneIDT kAliasesFolderTextID = 1009;
    static constexpr PaneIDT kBatchImagingPopupID = 1038;
    static constexpr PaneIDT kDefaultConfigurationPopupID = 1014;
    static constexpr PaneIDT kStartPatternFieldID = 1048;
    static constexpr PaneIDT kEndPatternFieldID = 1049;

    static constexpr MessageT msg_Update = FOUR_CHAR_CODE("UPDT");
    static constexpr MessageT msg_TabChanged = FOUR_CHAR_CODE("PRTT");
    static constexpr MessageT msg_TagDelay = FOUR_CHAR_CODE("INCR");
    static constexpr MessageT msg_ChooseAliasesFolder = FOUR_CHAR_CODE("SALS");

    static constexpr const char* kAliasesFolderErrorText =
        "The aliases folder location could not be set due to an error.";

    explicit CPreferencesWindow(LStream* inStream);
    // Stores the text fields, the tab and the password (once), and forgets the
    // single instance.
    ~CPreferencesWindow() override;

    // The open window, or null.
    static CPreferencesWindow* GetInstance() { return sInstance; }

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

    SInt16 GetCurrentTab() const { return mCurrentTab; }
    // Shows tab inTab (1 to 8), as a click on it does.
    void SelectTab(SInt16 inTab);
    // The help tag of tab inTab; "Uh oh!" for any other number.
    static const char* TabHelpTag(SInt16 inTab);

    // Rebuilds the "Default Configuration" popup from the configurations folder.
    void RebuildConfigurationPopup();
    // The aliases folder, as the folder chooser's answer does.
    void SetAliasesFolder(const std::string& inPath);
    // Writes what closing writes; later calls do nothing.
    void StoreOnClose();

protected:
    void FinishCreateSelf() override;

private:
    void FillControls();
    void FillBatchImagingPopup();
    void StorePatterns();
    void ChooseAliasesFolder();
    void StoreControl(PaneIDT inPaneID);

    static CPreferencesWindow* sInstance;

    SInt16 mCurrentTab = 1;
    bool mClosed = false;
    bool mFilling = false;
    LTabsControl* mTabs = nullptr;
    UInt32 mConfigurationsHandler = 0;
};

// Brings the window forward or opens it, then shows tab 1.
void ShowPreferencesWindow();
// The 'pref' command: brings the window forward (keeping its tab) or opens it.
CPreferencesWindow* OpenPreferencesWindow();
// Sends 'UPDT' to the open window, if any: it rebuilds its "Default
// Configuration" popup. The open window calls it whenever the configurations
// window tells of a change (BroadcastConfigurationsChanged).
void UpdatePreferencesWindow();
