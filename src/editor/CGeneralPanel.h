#pragma once
// The General panel ('GENP', the editor's first tab, description 2101): the
// crawl's main settings of the working copy: the depth limits, saving, the
// secondary-domain and offsite rules, the post-processing switches, cookies
// and date checks, the pause, yield rate and time-out, the index file name,
// the forced extension and the download folder, and the button of the hosts
// sheet.
//
// Dependent controls follow the boxes they depend on: a change of a box runs
// its rule (which may set other boxes, whose rules run in turn); after the
// panel is filled the enabled states are brought in line with the boxes as
// filled, without changing a value. The panel has no control for useRobotsTxt:
// storing it writes 0.

#include "CEditConfigurationPanel.h"

class CGeneralPanel : public CEditConfigurationPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("GENP");

    // Pane IDs.
    static constexpr PaneIDT kDirectoryDepth = 1;
    static constexpr PaneIDT kLinkDepth = 2;
    static constexpr PaneIDT kPause = 9;
    static constexpr PaneIDT kYieldRate = 10;
    static constexpr PaneIDT kTimeout = FOUR_CHAR_CODE("TOUT");
    static constexpr PaneIDT kSave = FOUR_CHAR_CODE("SavE");
    static constexpr PaneIDT kSecondaryDomains = FOUR_CHAR_CODE("StrA");
    static constexpr PaneIDT kRemoveJavaScript = FOUR_CHAR_CODE("RmJS");
    static constexpr PaneIDT kCookies = FOUR_CHAR_CODE("Cook");
    static constexpr PaneIDT kCheckDates = FOUR_CHAR_CODE("Chkd");
    static constexpr PaneIDT kServerContentType = FOUR_CHAR_CODE("IgnR");
    static constexpr PaneIDT kIgnoreDynamic = FOUR_CHAR_CODE("IgND");
    static constexpr PaneIDT kGrabOffsite = FOUR_CHAR_CODE("Goff");
    static constexpr PaneIDT kRemapURLs = FOUR_CHAR_CODE("UUID");
    static constexpr PaneIDT kRemapPHP = FOUR_CHAR_CODE("RPHP");
    static constexpr PaneIDT kRelink = FOUR_CHAR_CODE("RLNK");
    static constexpr PaneIDT kCheckRedirection = FOUR_CHAR_CODE("RDIR");
    static constexpr PaneIDT kRemapSecondary = FOUR_CHAR_CODE("RMsd");
    static constexpr PaneIDT kCrawlSecondary = FOUR_CHAR_CODE("Cscd");
    static constexpr PaneIDT kExtensionFromMIME = FOUR_CHAR_CODE("MIME");
    static constexpr PaneIDT kAlwaysUseExtension = FOUR_CHAR_CODE("ALWS");
    static constexpr PaneIDT kExtension = FOUR_CHAR_CODE("Exts");
    static constexpr PaneIDT kIndexName = FOUR_CHAR_CODE("Indx");
    static constexpr PaneIDT kDownloadFolder = 71;
    static constexpr PaneIDT kChooseFolder = FOUR_CHAR_CODE("CFol");
    static constexpr PaneIDT kHosts = FOUR_CHAR_CODE("HosT");
    // The extension put into an empty field when the panel asks for one.
    static constexpr const char* kDefaultExtension = ".html";

    explicit CGeneralPanel(LStream* inStream);

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

protected:
    void ListenToControls() override;
    void FillControls() override;

private:
    // The rule of the box that reported.
    void ApplyRule(PaneIDT inBox);
    // Enabled states from the boxes as they are; no value changes.
    void AlignEnabledStates();
    void ExtensionWhenEmpty();
    void ChooseDownloadFolder();
};
