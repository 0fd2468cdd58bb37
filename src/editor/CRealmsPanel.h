#pragma once
// The Authentication panel ('REAP', the editor's tab 2, description 2102): the
// site-wide user name and password (a password entry: its characters are
// never shown) and the realm table with New, Delete and Edit. The dialogs
// (2119 new, 2120 edit, 2118 the delete question) change the table; the
// configuration's realm list changes when the panel stores. A row is deleted
// with the Delete button (with its question) or by dragging it to the trash.

#include "CEditConfigurationPanel.h"

class CRealmsTable;

class CRealmsPanel : public CEditConfigurationPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("REAP");

    static constexpr PaneIDT kUserName = FOUR_CHAR_CODE("NamE");
    static constexpr PaneIDT kPassword = FOUR_CHAR_CODE("PaSS");
    static constexpr PaneIDT kTable = 2;
    static constexpr PaneIDT kNew = 3;
    static constexpr PaneIDT kDelete = 4;
    static constexpr PaneIDT kEdit = 5;
    static constexpr MessageT msg_NewEntry = FOUR_CHAR_CODE("NREA");
    static constexpr MessageT msg_DeleteEntry = FOUR_CHAR_CODE("DREA");
    static constexpr MessageT msg_EditEntry = FOUR_CHAR_CODE("EREA");
    // The dialogs' fields.
    static constexpr PaneIDT kRealmField = FOUR_CHAR_CODE("NAME");
    static constexpr PaneIDT kUserField = FOUR_CHAR_CODE("USER");
    static constexpr PaneIDT kPasswordField = FOUR_CHAR_CODE("PASS");
    static constexpr ResIDT kDeleteQuestion = 2118;
    static constexpr ResIDT kNewDialog = 2119;
    static constexpr ResIDT kEditDialog = 2120;

    explicit CRealmsPanel(LStream* inStream);

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

    CRealmsTable* GetTable() const { return mTable; }

    void NewEntry();
    void DeleteEntry();
    void EditEntry();

protected:
    void ListenToControls() override;
    void FillControls() override;

private:
    CRealmsTable* mTable = nullptr;
};
