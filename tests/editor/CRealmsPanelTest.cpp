// The Authentication panel, headless: the site login and the realm rows shown
// and saved unchanged, New / Edit / Delete through their dialogs, the text a
// row carries out (never its password) and the rows dropped text makes.

#include "CRealmsPanel.h"
#include "CRealmsTable.h"
#include "DragManager.h"
#include "InstallDesktopServices.h"
#include "LTabsControl.h"
#include "SecretServiceHarness.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The passwords go to the secret service through the desktop services.
[[maybe_unused]] const bool gDesktopServices = (InstallDesktopServices(), true);

using P = CRealmsPanel;
using Row = CRealmsTable::Row;
// The tab number that brings up this panel when set on the editor's tabs control.
constexpr SInt32 kAuthenticationTab = 2;
// Registered while static objects are initialised, so it is in place before any test runs.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may do so.
[[maybe_unused]] const auto* const gHarness =
    ::testing::AddGlobalTestEnvironment(new testing_support::SecretServiceHarness);

// User and password are built from the realm name, such as "Staff-user" and "Staff-secret", so a
// value that lands in the wrong row or column shows up in a comparison.
CConfiguration TwoRealms()
{
    CConfiguration c;
    c.siteLogin.siteUsername = "site-user";
    c.siteLogin.sitePassword = "site-secret";
    for (const char* name : {"Members", "Staff"})
    {
        CRealm realm;
        realm.realm = name;
        realm.user = (std::string(name) + "-user").c_str();
        realm.password = (std::string(name) + "-secret").c_str();
        c.siteLogin.realmList.Append(realm);
    }
    return c;
}

// Table rows count from 1, so the loop runs up to and including the row count; the result counts
// from 0, and row 1 is its first element. An empty table gives an empty vector.
std::vector<Row> Rows(CRealmsTable* inTable)
{
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    inTable->GetTableSize(rows, cols);
    std::vector<Row> result;
    for (TableIndexT row = 1; row <= rows; ++row)
        result.push_back(inTable->GetRow(row));
    return result;
}

class RealmsPanelTest : public EditorWindowFixture
{
protected:
    // Selects the tab through the control, as a user would, which installs the panel. Returns null
    // if the editor did not open, so callers assert the result.
    CEditConfigurationWindow* OpenAuthentication(const std::string& inName)
    {
        CEditConfigurationWindow* editor = OpenEditor(inName);
        if (editor)
            editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)
                ->SetValue(kAuthenticationTab);
        return editor;
    }
    // Null when another kind of panel is installed. The pointer is good only while the
    // Authentication tab stays selected.
    static CRealmsTable* Table(CEditConfigurationWindow* inEditor)
    {
        auto* panel = dynamic_cast<CRealmsPanel*>(inEditor->GetInstalledPanel());
        return panel ? panel->GetTable() : nullptr;
    }
    // Answers the next entry dialog with the three texts and OK.
    void AnswerEntry(const Row& inCells)
    {
        // The handler runs later, when the dialog opens, so it captures its own copy of the cells;
        // a reference could outlive the caller's row.
        mAnswers.push_back(
            [inCells](LWindow* inModal)
            {
                Type(inModal, P::kRealmField, inCells[0]);
                Type(inModal, P::kUserField, inCells[1]);
                Type(inModal, P::kPasswordField, inCells[2]);
                Click(inModal, 900);
            });
    }
};

TEST_F(RealmsPanelTest, TheLoginAndRealmsAreShownAndSavedUnchanged)
{
    SaveNamed(TwoRealms(), "Realms");
    CEditConfigurationWindow* editor = OpenAuthentication("Realms");
    ASSERT_NE(editor, nullptr);
    CRealmsTable* table = Table(editor);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(PaneText(editor, P::kUserName), "site-user");
    EXPECT_EQ(PaneText(editor, P::kPassword), "site-secret");
    // PaneText still reads the real password; the field being a password field is what has to be
    // checked separately.
    EXPECT_TRUE(editor->FindPaneByIDAs<LEditText>(P::kPassword)->IsPassword());
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"Members", "Members-user", "Members-secret"},
                                             {"Staff", "Staff-user", "Staff-secret"}}));
    // The password column reads masked to assistive technology.
    EXPECT_EQ(table->GetCellAccessibleText(STableCell(1, 3)), "password");
    EXPECT_EQ(table->GetCellAccessibleText(STableCell(1, 1)), "Members");
    // Storing untouched controls must not alter the login, or closing would ask about changes
    // nobody made.
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_TRUE(editor->GetEdited().siteLogin.Equals(editor->GetSaved().siteLogin));
    editor->AttemptClose(); // unchanged: no question
    EXPECT_FALSE(IsOpen(editor));
}

TEST_F(RealmsPanelTest, NewEntriesComeFirstAndEditAndDeleteActOnTheSelectedRow)
{
    CEditConfigurationWindow* editor = OpenAuthentication("Entries");
    ASSERT_NE(editor, nullptr);
    CRealmsTable* table = Table(editor);
    ASSERT_NE(table, nullptr);
    // Edit and Delete with no row do nothing (no dialog).
    Click(editor, P::kEdit);
    Click(editor, P::kDelete);
    for (const Row& row : {Row{"a", "ua", "pa"}, Row{"b", "ub", "pb"}, Row{"c", "uc", "pc"}})
    {
        // The answer has to be queued before the click, because the dialog opens and finishes
        // inside it.
        AnswerEntry(row);
        Click(editor, P::kNew);
    }
    // Each new row goes in at the top, so entering a, b, c gives c, b, a.
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"c", "uc", "pc"}, {"b", "ub", "pb"}, {"a", "ua", "pa"}}));
    // Cancel changes nothing.
    AnswerWith(901);
    Click(editor, P::kNew);
    EXPECT_EQ(Rows(table).size(), 3u);

    // Row 2 is "b". The row stays selected through Edit and the cancelled Delete, so it is also
    // the one finally removed.
    table->SelectCell(STableCell(2, 1));
    mAnswers.push_back(
        [](LWindow* inModal)
        {
            EXPECT_EQ(PaneText(inModal, P::kRealmField), "b");
            EXPECT_EQ(PaneText(inModal, P::kPasswordField), "pb");
            // Only the user is retyped, so the realm "b" and the password "pb" must come back from
            // the dialog as they were.
            Type(inModal, P::kUserField, "ub2");
            Click(inModal, 900);
        });
    Click(editor, P::kEdit);
    EXPECT_EQ(table->GetRow(2), (Row{"b", "ub2", "pb"}));

    // Delete asks for confirmation: 901 cancels and keeps all three rows, 900 goes ahead.
    AnswerWith(901);
    Click(editor, P::kDelete);
    EXPECT_EQ(Rows(table).size(), 3u);
    AnswerWith(900);
    Click(editor, P::kDelete);
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"c", "uc", "pc"}, {"a", "ua", "pa"}}));

    // Saved in table order.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    // Fatal on failure, since the file read below is worth checking only once the editor has saved
    // and closed.
    ASSERT_FALSE(IsOpen(editor));
    std::vector<std::string> realms;
    // The loaded configuration is a temporary that ends with this statement, so the names are
    // copied into strings of their own.
    LoadNamed("Entries").siteLogin.realmList.ForEach([&](const CRealm& r)
                                                     { realms.emplace_back(r.realm.c_str()); });
    EXPECT_EQ(realms, (std::vector<std::string>{"c", "a"}));
}

// Needs no editor or fixture, as both conversions are static functions of the table class.
TEST(RealmsTableTextTest, RowsLeaveAsRealmAndUserAndTextComesInSplitAtCommas)
{
    EXPECT_EQ(CRealmsTable::OutwardText({"Members", "me", "secret"}), "Members,me");
    // A run of commas counts as one break, so in "Members,,me" the text "me" becomes the user and
    // the password stays empty. Parts after the third are dropped, and missing ones leave empty
    // cells.
    const std::pair<const char*, Row> cases[] = {
        {"Members,me,secret", {"Members", "me", "secret"}},
        {"Members,,me", {"Members", "me", ""}},
        {"only", {"only", "", ""}},
        {"a,b,c,d", {"a", "b", "c"}},
        {",,,", {"", "", ""}},
    };
    for (const auto& [text, row] : cases)
        EXPECT_EQ(CRealmsTable::RowFromText(text), row) << text;
}

TEST_F(RealmsPanelTest, TextDroppedFromElsewhereBecomesARowAtTheEnd)
{
    SaveNamed(TwoRealms(), "Dropped");
    CEditConfigurationWindow* editor = OpenAuthentication("Dropped");
    ASSERT_NE(editor, nullptr);
    CRealmsTable* table = Table(editor);
    ASSERT_NE(table, nullptr);
    DragReference drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const std::string text = "Guests,guest,,pw,extra";
    // Adds the text as item 1 of the drag, the same number the table is given below. The size
    // counts the characters without a terminating zero.
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0), noErr);
    EXPECT_TRUE(table->AcceptsDragItem(drag, 1));
    Rect bounds{};
    table->ReceiveDragItem(drag, 0, 1, bounds);
    // The drag is disposed of before the rows are read, so the new row must hold its own copy of
    // the text.
    DisposeDrag(drag);
    // The double comma is one break, which makes "pw" the third part and so the password; "extra"
    // is dropped.
    EXPECT_EQ(Rows(table).back(), (Row{"Guests", "guest", "pw"}));
    // The two saved realms are rows 1 and 2, so the dropped one is row 3, and it is left selected.
    EXPECT_EQ(table->GetSelectedRow(), 3u);
    delete editor;
}
} // namespace
