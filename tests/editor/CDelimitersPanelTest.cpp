// The delimiters panel, headless: built in the editor from its description,
// its rows are the working copy's pairs; New, Edit and Delete change the
// table, and storing replaces the list by the rows (each pair in use).

#include "CDelimitersPanel.h"
#include "CDelimiterList.h"
#include "CDelimitersTable.h"
#include "DragManager.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using P = CDelimitersPanel;
using Row = CDelimitersTable::Row;
constexpr ResIDT kDelimitersLayout = 2115;

// Copies start and end in list order and leaves out the use flag, so a whole list can be compared
// with one expected value.
std::vector<Row> Pairs(const CDelimiterList& inList)
{
    std::vector<Row> pairs;
    inList.ForEach([&](const CDelimiterPair& inPair)
                   { pairs.emplace_back(inPair.start.c_str(), inPair.end.c_str()); });
    return pairs;
}

class DelimitersPanelTest : public EditorWindowFixture
{
};

TEST_F(DelimitersPanelTest, RowsArePairsAndTheButtonsEditThem)
{
    CEditConfigurationWindow* editor = OpenEditor("Delimiters");
    ASSERT_NE(editor, nullptr);
    // Clearing first makes the appended pair row 1, whatever pairs a new configuration brings.
    // Both steps must come before the panel is installed, which fills its rows from this list.
    editor->GetEdited().delimiterList.Clear();
    editor->GetEdited().delimiterList.Append(CDelimiterPair("href=\"", "\"", false));
    editor->InstallSamplePanel(kDelimitersLayout);
    auto* panel = dynamic_cast<CDelimitersPanel*>(editor->GetInstalledPanel());
    ASSERT_NE(panel, nullptr);
    CDelimitersTable* table = panel->GetTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetRow(1), (Row{"href=\"", "\""}));
    EXPECT_EQ(CDelimitersTable::RowText(table->GetRow(1)), "href=\",\"");

    // The answer is queued before the click because the dialog runs inside Click, which returns
    // once the dialog is done.
    mAnswers.push_back(
        [](LWindow* inModal)
        {
            Type(inModal, P::kStartField, "src='");
            Type(inModal, P::kEndField, "'");
            Click(inModal, 900);
        });
    Click(editor, 3);
    // The new pair went in above the old one, so href has moved from row 1 to row 2.
    table->SelectCell(STableCell(2, 1));
    mAnswers.push_back(
        [](LWindow* inModal)
        {
            EXPECT_EQ(PaneText(inModal, P::kStartField), "href=\"");
            Type(inModal, P::kEndField, "\">");
            Click(inModal, 900);
        });
    Click(editor, 5);
    // The buttons change the table's rows; the list is read after this call has carried them over.
    panel->StoreControls();
    EXPECT_EQ(Pairs(editor->GetEdited().delimiterList),
              (std::vector<Row>{{"src='", "'"}, {"href=\"", "\">"}}));
    // The first pair was made with false as its last argument, yet it reads back as in use after
    // storing.
    editor->GetEdited().delimiterList.ForEach([](const CDelimiterPair& inPair) { EXPECT_TRUE(inPair.use); });

    Click(editor, 4); // no question
    Click(editor, 4);
    Click(editor, 4); // no row left: nothing
    panel->StoreControls();
    EXPECT_TRUE(editor->GetEdited().delimiterList.IsEmpty());
    delete editor;
}

TEST_F(DelimitersPanelTest, DroppedTextGivesStartAndEnd)
{
    // Commas split the text, empty pieces are skipped and pieces after the second are dropped:
    // ",,x,,y" gives x and y, and "a,b,c" loses its c.
    const std::pair<const char*, Row> cases[] = {
        {"a,b,c", {"a", "b"}}, {"start", {"start", ""}}, {",,x,,y", {"x", "y"}}};
    for (const auto& [text, row] : cases)
        EXPECT_EQ(CDelimitersTable::RowFromText(text), row) << text;

    CEditConfigurationWindow* editor = OpenEditor("Dropped");
    ASSERT_NE(editor, nullptr);
    editor->InstallSamplePanel(kDelimitersLayout);
    CDelimitersTable* table = static_cast<CDelimitersPanel*>(editor->GetInstalledPanel())->GetTable();
    // A new configuration may already have rows, so they are counted before the drop; the dropped
    // pair is then expected at rows + 1.
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    table->GetTableSize(rows, cols);
    DragReference drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // The one comma splits this into data-href=" and a single quotation mark.
    const std::string text = "data-href=\",\"";
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0), noErr);
    Rect bounds{};
    table->ReceiveDragItem(drag, 0, 1, bounds);
    DisposeDrag(drag);
    EXPECT_EQ(table->GetRow(rows + 1), (Row{"data-href=\"", "\""}));
    delete editor;
}
} // namespace
