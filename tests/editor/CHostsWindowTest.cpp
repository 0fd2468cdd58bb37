// The hosts sheet, headless: adding, editing in place and deleting hosts of the
// editor's working copy, the selection after a delete and the Delete button,
// the editor held open while the sheet is up, and the list's state kept for
// the next time.

#include "CHostsWindow.h"
#include "CEditConfigurationWindow.h"
#include "CHostsTable.h"
#include "LEditableOutlineItem.h"
#include "LInPlaceEditField.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class HostsWindowTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        mEditor = OpenEditor("Hosts");
        ASSERT_NE(mEditor, nullptr);
        mSheet = mEditor->OpenHostsSheet();
        ASSERT_NE(mSheet, nullptr);
    }

    std::vector<std::string> Hosts() const
    {
        const CConfiguration& edited = mEditor->GetEdited();
        std::vector<std::string> hosts;
        for (SInt32 i = 0; i < edited.offsiteHostCount; ++i)
            hosts.emplace_back(edited.offsiteHosts[std::size_t(i)].c_str());
        return hosts;
    }
    // What the list shows, row by row (as a screen reader reads it).
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        CHostsTable* table = mSheet->GetTable();
        for (TableIndexT row = 1; row <= table->CountAccessibleRows(); ++row)
            rows.push_back(table->GetCellAccessibleText(STableCell{row, 1}));
        return rows;
    }
    // Edits the row in place as the user does: typed, then Return.
    void EditRow(TableIndexT inRow, const std::string& inText)
    {
        LInPlaceEditField* field = mSheet->GetTable()->EditRow(inRow);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetText(), Rows()[inRow - 1]);
        field->UserReplaceText(inText);
        EventRecord key;
        key.what = keyDown;
        key.message = char_Return;
        field->ProcessKeyPress(key);
    }
    // A click on the row's text, as the user makes it.
    void ClickRow(TableIndexT inRow, UInt16 inModifiers, UInt16 inClickCount = 1)
    {
        CHostsTable* table = mSheet->GetTable();
        Rect cell;
        ASSERT_TRUE(table->GetLocalCellRect(STableCell{inRow, 1}, cell));
        Point point{SInt16(cell.top + 5), SInt16(cell.left + 40)};
        table->LocalToPortPoint(point);
        mSheet->ClickInContent(point, inModifiers, inClickCount);
    }
    bool DeleteEnabled() const { return mSheet->FindPaneByID(CHostsWindow::kDeleteButtonID)->IsEnabled(); }

    CEditConfigurationWindow* mEditor = nullptr;
    CHostsWindow* mSheet = nullptr;
};

TEST_F(HostsWindowTest, AddGivesARowOfQuestionMarksThatEditingInPlaceNames)
{
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(mSheet->GetSheetParent(), mEditor);
    EXPECT_EQ(mEditor->GetSheet(), mSheet);
    Click(mSheet, CHostsWindow::kAddButtonID);
    EXPECT_EQ(Rows(), std::vector<std::string>{"????"});
    EXPECT_EQ(mSheet->GetTable()->GetSelectedRow(), 0u); // not selected, not edited
    EXPECT_FALSE(DeleteEnabled());
    EditRow(1, "  images.example.com ");
    EXPECT_EQ(Hosts(), std::vector<std::string>{"images.example.com"});
    EXPECT_EQ(Rows(), Hosts());

    // A name longer than a host entry holds keeps its first 255 bytes, whole characters only.
    Click(mSheet, CHostsWindow::kAddButtonID);
    std::string longName(253, 'a');
    longName += "\xC3\xA9\xC3\xA9"; // two 2-byte characters: the first ends at byte 255
    EditRow(2, longName);
    EXPECT_EQ(Hosts()[1], std::string(253, 'a') + "\xC3\xA9");
    // Escape drops an edit.
    LInPlaceEditField* field = mSheet->GetTable()->EditRow(1);
    ASSERT_NE(field, nullptr);
    field->UserReplaceText("other.example.com");
    field->FinishEdit(false);
    EXPECT_EQ(Hosts()[0], "images.example.com");
}

TEST_F(HostsWindowTest, DeleteRemovesTheSelectedHostAndSelectsTheRowInItsPlace)
{
    for (int i = 0; i < 3; ++i)
        Click(mSheet, CHostsWindow::kAddButtonID);
    EditRow(1, "a.example");
    EditRow(2, "b.example");
    EditRow(3, "c.example");
    CHostsTable* table = mSheet->GetTable();

    // The last of three: the new last row is selected.
    table->SelectRow(3);
    EXPECT_TRUE(DeleteEnabled());
    Click(mSheet, CHostsWindow::kDeleteButtonID);
    EXPECT_EQ(Hosts(), (std::vector<std::string>{"a.example", "b.example"}));
    EXPECT_EQ(table->GetSelectedRow(), 2u);
    // The first: the row that took its place.
    table->SelectRow(1);
    Click(mSheet, CHostsWindow::kDeleteButtonID);
    EXPECT_EQ(Hosts(), std::vector<std::string>{"b.example"});
    EXPECT_EQ(table->GetSelectedRow(), 1u);
    // The only one: nothing selected, Delete disabled.
    Click(mSheet, CHostsWindow::kDeleteButtonID);
    EXPECT_TRUE(Hosts().empty());
    EXPECT_EQ(table->GetSelectedRow(), 0u);
    EXPECT_FALSE(DeleteEnabled());
    EXPECT_TRUE(Rows().empty());

    // A click selects a row; with the command key on the selected row, unselects it.
    Click(mSheet, CHostsWindow::kAddButtonID);
    ClickRow(1, 0);
    EXPECT_EQ(table->GetSelectedRow(), 1u);
    EXPECT_TRUE(DeleteEnabled());
    ClickRow(1, cmdKey);
    EXPECT_EQ(table->GetSelectedRow(), 0u);
    EXPECT_FALSE(DeleteEnabled());
    // A double click opens the row for editing.
    ClickRow(1, 0, 2);
    auto* item = dynamic_cast<LEditableOutlineItem*>(table->FindItemForRow(1));
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->GetEditField(), nullptr);
}

TEST_F(HostsWindowTest, TheEditorWaitsForTheSheetAndKeepsItsHostsAsTheEditorDecides)
{
    Click(mSheet, CHostsWindow::kAddButtonID);
    EditRow(1, "cdn.example.net");
    // The editor does not close under its sheet.
    mEditor->AttemptClose();
    EXPECT_TRUE(IsOpen(mEditor));
    EXPECT_TRUE(mModalTitles.empty());
    // Done hides the sheet at once and deletes it at the loop's next pass.
    Click(mSheet, CHostsWindow::kCloseButtonID);
    EXPECT_FALSE(mSheet->IsVisible());
    EXPECT_EQ(mEditor->GetHostsSheet(), nullptr);
    EXPECT_EQ(mEditor->GetSheet(), nullptr);
    gCleanupList.DeleteAll();
    EXPECT_FALSE(IsOpen(mSheet));
    // The hosts are the working copy's: saved with the editor.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    mEditor->AttemptClose();
    EXPECT_FALSE(IsOpen(mEditor));
    CConfiguration saved = LoadNamed("Hosts");
    ASSERT_EQ(saved.offsiteHostCount, 1);
    EXPECT_STREQ(saved.offsiteHosts[0].c_str(), "cdn.example.net");
}

TEST_F(HostsWindowTest, ClosingKeepsTheListsStateForTheNextSheetAndHelpOpensItsPage)
{
    for (int i = 0; i < 30; ++i)
        Click(mSheet, CHostsWindow::kAddButtonID);
    Rect bounds;
    mSheet->GetGlobalBounds(bounds);
    mSheet->DoSetBounds(MakeRect(bounds.left, bounds.top, bounds.left + 500, bounds.top + 400));
    mSheet->GetTable()->ScrollImageTo(0, 88, false);
    Click(mSheet, CHostsWindow::kHelpButtonID);
    EXPECT_EQ(mHelpPages, std::vector<std::string>{"GeneralPanel.html"});
    // The close box closes it as Done does.
    mSheet->AttemptClose();
    gCleanupList.DeleteAll();

    CHostsWindow* again = mEditor->OpenHostsSheet();
    ASSERT_NE(again, nullptr);
    again->GetGlobalBounds(bounds);
    EXPECT_EQ(RectWidth(bounds), 500);
    EXPECT_EQ(RectHeight(bounds), 400);
    SPoint32 scroll;
    again->GetTable()->GetScrollPosition(scroll);
    EXPECT_EQ(scroll.v, 88);
    EXPECT_EQ(again->GetTable()->CountAccessibleRows(), 30u);
    // Deleting the editor takes its sheet with it.
    delete mEditor;
    mEditor = nullptr;
    EXPECT_FALSE(IsOpen(again));
}
} // namespace
