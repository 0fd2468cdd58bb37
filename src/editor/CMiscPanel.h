#pragma once
// The Logging panel ('MISP', the editor's sixth tab, description 2106): the
// log folder, the grab log, the site map with its format and suffixes, the
// e-mail, offsite and error lists, the collected pages, the notice e-mails
// (recipient, server, reply address, and their start and finish texts, edited
// in a message window), and the user agent the crawl sends, with a menu of
// agents that can be imported from a text file and reverted to the shipped
// list. Choosing an agent from the menu only fills the agent field; the menu
// itself stores nothing.

#include "CEditConfigurationPanel.h"

class CMessageWindow;
class LPopupButton;

class CMiscPanel : public CEditConfigurationPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("MISP");

    static constexpr PaneIDT kLogFolder = 45;
    static constexpr PaneIDT kSiteMap = 78;
    static constexpr PaneIDT kSiteMapFormat = FOUR_CHAR_CODE("SMOp");
    static constexpr PaneIDT kSuffixMode = FOUR_CHAR_CODE("MoDe");
    static constexpr PaneIDT kSuffixes = 79;
    static constexpr PaneIDT kIncludeAll = 521;
    static constexpr PaneIDT kEmailAddresses = FOUR_CHAR_CODE("Mail");
    static constexpr PaneIDT kCollectPages = FOUR_CHAR_CODE("Spel");
    static constexpr PaneIDT kGenerateLog = FOUR_CHAR_CODE("GENL");
    static constexpr PaneIDT kOffsiteLinks = FOUR_CHAR_CODE("OFFS");
    static constexpr PaneIDT kErrorLinks = FOUR_CHAR_CODE("ERRS");
    static constexpr PaneIDT kSendNotices = 345;
    static constexpr PaneIDT kUserAgent = 9;
    static constexpr PaneIDT kMailTo = 20;
    static constexpr PaneIDT kMailServer = 21;
    static constexpr PaneIDT kReplyTo = 22;
    static constexpr PaneIDT kAgentMenu = FOUR_CHAR_CODE("UAMN");
    static constexpr PaneIDT kChooseFolder = FOUR_CHAR_CODE("CFol");
    static constexpr PaneIDT kEditStart = FOUR_CHAR_CODE("ESTA");
    static constexpr PaneIDT kEditFinish = FOUR_CHAR_CODE("EFIN");
    static constexpr PaneIDT kImportAgents = FOUR_CHAR_CODE("IMUA");
    static constexpr PaneIDT kRevertAgents = FOUR_CHAR_CODE("UDFT");
    static constexpr const char* kStartTitle = "Edit Start Message";
    static constexpr const char* kFinishTitle = "Edit Finish Message";

    explicit CMiscPanel(LStream* inStream);

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

    // The open message window; null when none is open.
    CMessageWindow* GetMessageWindow() const { return mMessageWindow; }

protected:
    void ListenToControls() override;
    void FillControls() override;

private:
    void LoadAgentMenu();
    void ChooseAgent();
    void ImportAgents();
    void RevertAgents();
    void ChooseLogFolder();
    void EditMessage(bool inStart);
    void EndMessage(bool inKeep);

    LPopupButton* mAgentMenu = nullptr;
    CMessageWindow* mMessageWindow = nullptr;
};
