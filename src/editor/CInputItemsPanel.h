#pragma once
// The Form panel ('LOGN', the editor's tab 7, description 2107): the URL of a
// page holding a form, the form's action URL, the HTTP method and the input
// items (name and value) a crawl submits to the action URL before it starts.
//
// Load and Parse fetches the form page and fills the table and the action URL
// from its forms (a note shows when the page held more than one); Test submits
// the items once and saves the answer as a file the user names ("Test
// Submission.html" offered), then opens it with the desktop's opener; Clear
// empties the URLs and the table. New, Delete and Edit change the table through
// their dialogs (2113 new, 2112 the delete question, 2114 edit); the working
// copy changes when the panel stores. A URL without a scheme is stored with
// "http://" in front.
//
// The page and the answer are outside input: a page that cannot be had or holds
// no form, and a submission that brings nothing, are reported in words and
// change nothing.

#include "CEditConfigurationPanel.h"

#include <string>

class CInputItemsTable;

class CInputItemsPanel : public CEditConfigurationPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("LOGN");

    static constexpr PaneIDT kFormURL = FOUR_CHAR_CODE("fURL");
    static constexpr PaneIDT kActionURL = FOUR_CHAR_CODE("fACT");
    static constexpr PaneIDT kMethod = FOUR_CHAR_CODE("METH");
    static constexpr PaneIDT kTable = 2;
    static constexpr PaneIDT kNew = 3;
    static constexpr PaneIDT kDelete = 4;
    static constexpr PaneIDT kEdit = 5;
    static constexpr PaneIDT kLoad = FOUR_CHAR_CODE("LOAD");
    static constexpr PaneIDT kBrowserURL = FOUR_CHAR_CODE("CWEB");
    static constexpr PaneIDT kTest = FOUR_CHAR_CODE("TEST");
    static constexpr PaneIDT kClear = FOUR_CHAR_CODE("CLR ");
    static constexpr PaneIDT kWarning = FOUR_CHAR_CODE("WARN");
    static constexpr MessageT msg_NewItem = FOUR_CHAR_CODE("NINP");
    static constexpr MessageT msg_DeleteItem = FOUR_CHAR_CODE("DINP");
    static constexpr MessageT msg_EditItem = FOUR_CHAR_CODE("EINP");
    // The methods' items in 'METH'.
    static constexpr SInt32 kPOSTItem = 1;
    static constexpr SInt32 kGETItem = 2;
    // The dialogs' fields.
    static constexpr PaneIDT kNameField = FOUR_CHAR_CODE("NAME");
    static constexpr PaneIDT kValueField = FOUR_CHAR_CODE("VALU");
    static constexpr ResIDT kDeleteQuestion = 2112;
    static constexpr ResIDT kNewDialog = 2113;
    static constexpr ResIDT kEditDialog = 2114;
    // The name the answer of a test is offered under.
    static constexpr const char* kTestFileName = "Test Submission.html";

    explicit CInputItemsPanel(LStream* inStream);

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

    CInputItemsTable* GetTable() const { return mTable; }

    // 'LOAD': the form page fetched and its forms read into the table and the
    // action URL. The number of forms found (0 also when the page could not be had).
    SInt32 LoadAndParse();
    // 'CWEB': the front browser page's URL, then Load and Parse; nothing when
    // there is no such page.
    void TakeBrowserURL();
    // 'TEST': the items submitted to the action URL, the answer saved and
    // opened. True when the answer was saved.
    bool TestSubmission();
    // 'CLR ': the URLs and the items emptied (the method stays).
    void Clear();
    void NewItem();
    void DeleteItem();
    void EditItem();

protected:
    void ListenToControls() override;
    void FillControls() override;

private:
    void ShowWarning(bool inShown);

    CInputItemsTable* mTable = nullptr;
};
