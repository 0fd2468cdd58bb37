#pragma once
// The panel of link delimiter pairs ('DELP'): the pairs of the working copy in
// a two-column table (pane 2) with New (3, dialog 2116), Delete (4, no
// question) and Edit (5, dialog 2117). No editor tab shows it; a panel
// description that names it builds it. The configuration file holds no pairs:
// they live in the editor's records.

#include "CEditConfigurationPanel.h"

class CDelimitersTable;

class CDelimitersPanel : public CEditConfigurationPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("DELP");
    static constexpr PaneIDT kTable = 2;
    static constexpr MessageT msg_New = FOUR_CHAR_CODE("NDEL");
    static constexpr MessageT msg_Delete = FOUR_CHAR_CODE("DDEL");
    static constexpr MessageT msg_Edit = FOUR_CHAR_CODE("EDEL");
    static constexpr PaneIDT kStartField = FOUR_CHAR_CODE("STAR");
    static constexpr PaneIDT kEndField = FOUR_CHAR_CODE("END ");
    static constexpr ResIDT kNewDialog = 2116;
    static constexpr ResIDT kEditDialog = 2117;

    explicit CDelimitersPanel(LStream* inStream);

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    CDelimitersTable* GetTable() const { return mTable; }

protected:
    void ListenToControls() override;
    void FillControls() override;

private:
    void NewPair();
    void DeletePair();
    void EditPair();

    CDelimitersTable* mTable = nullptr;
};
