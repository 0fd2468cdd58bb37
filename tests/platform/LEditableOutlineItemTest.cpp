// In-place editing of outline rows, headless: the field over the cell's text, how
// an edit ends (keys, the target leaving) and what the row hears then, and rows
// that go while their edit is open.

#include "LEditableOutlineItem.h"
#include "LApplication.h"
#include "LCommander.h"
#include "LInPlaceEditField.h"
#include "LListener.h"
#include "LOutlineTable.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LWindow.h"
#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A row as the bookmark rows are made: it listens to its own edit field.
class NameRow : public LEditableOutlineItem, public LListener
{
public:
    NameRow(std::string inName, std::vector<std::string>& ioHeard) : mName(std::move(inName)), mHeard(ioHeard)
    {
    }
    LInPlaceEditField* StartInPlaceEdit(const STableCell& inCell) override
    {
        LInPlaceEditField* field = LEditableOutlineItem::StartInPlaceEdit(inCell);
        if (field)
            field->AddListener(this);
        return field;
    }
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        LInPlaceEditField* field = LInPlaceEditField::FromEndOfEdit(inMessage, ioParam);
        if (!field)
            return;
        mHeard.push_back(std::to_string(field->GetEditedCell().col) + " " + field->GetText());
        if (mRemoveSelfOnEnd)
            mOutlineTable->RemoveItem(this); // as a row filed again by cut and paste
    }
    bool mRemoveSelfOnEnd = false;

protected:
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override
    {
        ioContents.outHasIcon = inCell.col == 1;
        ioContents.outTextString = inCell.col == 1 ? mName : "note";
    }

private:
    std::string mName;
    std::vector<std::string>& mHeard;
};

using Outline = testing_support::TestOutline;

using testing_support::Key;

void RunPostedWork()
{
    LApplication::ProcessModalPass(std::chrono::milliseconds(0));
}

class EditableOutlineItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow = std::make_unique<LWindow>();
        mWindow->Show();
        mOutline = new Outline(mWindow.get());
        mFirst = new NameRow("first", mHeard);
        mSecond = new NameRow("second", mHeard);
        mOutline->InsertItem(mFirst, nullptr, nullptr);
        mOutline->InsertItem(mSecond, nullptr, mFirst);
        mOutline->ScrollImageTo(0, 10, false); // the field goes where the text is shown
    }
    void TearDown() override
    {
        mWindow.reset();
        RunPostedWork();
        LCommander::SwitchTarget(nullptr);
    }
    std::size_t FieldsInTable() const
    {
        std::size_t count = 0;
        for (LPane* pane : mOutline->GetSubPanes())
            count += dynamic_cast<LInPlaceEditField*>(pane) != nullptr;
        return count;
    }

    std::vector<std::string> mHeard;
    std::unique_ptr<LWindow> mWindow;
    Outline* mOutline = nullptr;
    NameRow* mFirst = nullptr;
    NameRow* mSecond = nullptr;
};

TEST_F(EditableOutlineItemTest, TheFieldCoversTheCellsTextAndEndsOnceWithWhatItsEndingKeeps)
{
    enum class End
    {
        kKey,
        kTargetLeaves,
    };
    struct Case
    {
        const char* name;
        End end;
        UInt8 key;
        const char* heard;
    };
    const Case cases[] = {
        {"Return", End::kKey, char_Return, "1 xy"},
        {"Enter", End::kKey, char_Enter, "1 xy"},
        {"Tab", End::kKey, char_Tab, "1 xy"},
        {"Escape", End::kKey, char_Escape, "1 second"},
        {"a click elsewhere", End::kTargetLeaves, 0, "1 xy"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mHeard.clear();
        LInPlaceEditField* field = mSecond->StartInPlaceEdit(STableCell{2, 1});
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->IsTarget());
        EXPECT_EQ(mSecond->GetEditField(), field);
        EXPECT_EQ(field->GetMaxChars(), 255);
        // The text right of the indentation, triangle and icon of row 2, in the
        // table's image (scrolled 10 pixels down).
        Rect cellRect;
        mOutline->GetLocalCellRect(STableCell{2, 1}, cellRect);
        SOutlineDrawContents contents;
        mSecond->GetDrawContents(STableCell{2, 1}, cellRect, contents);
        Rect frame;
        field->CalcPortFrameRect(frame);
        Point topLeft{contents.prTextFrame.top, contents.prTextFrame.left};
        Point bottomRight{contents.prTextFrame.bottom, contents.prTextFrame.right};
        mOutline->LocalToPortPoint(topLeft);
        mOutline->LocalToPortPoint(bottomRight);
        EXPECT_EQ(frame, (Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h}));
        EXPECT_GT(contents.prTextFrame.left, cellRect.left + LOutlineItem::kIconSize);
        EXPECT_EQ(field->GetText(), "second");
        EXPECT_EQ(field->GetSelectedText(), "second");

        field->ProcessKeyPress(Key('x')); // replaces the selection
        field->ProcessKeyPress(Key('y'));
        if (c.end == End::kKey)
        {
            field->ProcessKeyPress(Key(c.key));
            EXPECT_EQ(mHeard, (std::vector<std::string>{c.heard}));
            EXPECT_TRUE(mOutline->IsTarget());
            EXPECT_FALSE(field->IsVisible());
        }
        else
        {
            LCommander::SwitchTarget(mWindow.get());
            EXPECT_TRUE(mHeard.empty()) << "not inside the target switch";
            RunPostedWork();
            EXPECT_EQ(mHeard, (std::vector<std::string>{c.heard}));
        }
        EXPECT_EQ(mSecond->GetEditField(), nullptr);
        RunPostedWork();
        EXPECT_EQ(FieldsInTable(), 0u);
        EXPECT_EQ(mHeard.size(), 1u) << "the field's deletion says nothing more";
    }
}

TEST_F(EditableOutlineItemTest, RowsThatGoDuringOrAtTheEndOfAnEditAndFieldsThatCannotBe)
{
    // The row goes while its edit is open: nobody hears of the edit, the field goes.
    mFirst->StartInPlaceEdit(STableCell{1, 2});
    mOutline->RemoveItem(mFirst);
    EXPECT_TRUE(mOutline->IsTarget());
    RunPostedWork();
    EXPECT_EQ(FieldsInTable(), 0u);
    EXPECT_TRUE(mHeard.empty());

    // The row removes itself when it hears the end, and the field is deleted later.
    mSecond->mRemoveSelfOnEnd = true;
    LInPlaceEditField* field = mSecond->StartInPlaceEdit(STableCell{1, 2});
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetEditedCell().row, 1u) << "the row's own row, whatever the cell said";
    field->ProcessKeyPress(Key(char_Return));
    EXPECT_EQ(mHeard, (std::vector<std::string>{"2 note"}));
    RunPostedWork();
    EXPECT_EQ(FieldsInTable(), 0u);

    // The window goes with an edit open and its field's deletion still posted.
    auto* row = new NameRow("third", mHeard);
    mOutline->InsertItem(row, nullptr, nullptr);
    row->StartInPlaceEdit(STableCell{1, 1});
    LCommander::SwitchTarget(mWindow.get());
    mWindow.reset();
    RunPostedWork();
    EXPECT_EQ(mHeard.size(), 1u);
}

TEST_F(EditableOutlineItemTest, StartingASecondEditEndsTheFirstAndTheFieldKeepsTo255Characters)
{
    LInPlaceEditField* first = mFirst->StartInPlaceEdit(STableCell{1, 1});
    ASSERT_NE(first, nullptr);
    first->UserReplaceText(std::string(300, 'a'));
    EXPECT_EQ(first->GetText().size(), 255u);

    mSecond->StartInPlaceEdit(STableCell{2, 2});
    RunPostedWork();
    EXPECT_EQ(mHeard, (std::vector<std::string>{"1 " + std::string(255, 'a')}));
    EXPECT_NE(mSecond->GetEditField(), nullptr);
    EXPECT_EQ(mFirst->GetEditField(), nullptr);

    // Columns outside the table and rows not shown get no field.
    EXPECT_EQ(mFirst->StartInPlaceEdit(STableCell{1, 3}), nullptr);
    NameRow detached("nowhere", mHeard);
    EXPECT_EQ(detached.StartInPlaceEdit(STableCell{1, 1}), nullptr);
}
} // namespace
