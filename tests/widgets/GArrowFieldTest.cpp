// The arrow field: typed numbers kept within its arrows' range, the arrows'
// clicks shown in the field, and SetEditFieldText as if typed.

#include "GArrowField.h"
#include "LListener.h"
#include "LLittleArrows.h"
#include "LWindow.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// Runs an arrow field and its little arrows in a real window and checks that the text, the arrows'
// value and the field's broadcasts stay in step. The fixture builds the window from its
// description for each test and finds the two panes by ID. Input then goes in as key events, arrow
// clicks or SetEditFieldText, and the results are read back from the panes.
constexpr ResIDT kArrowWindow = 120;
constexpr PaneIDT kField = 1;
constexpr PaneIDT kArrows = 2;
constexpr PaneIDT kLoneField = 3;

struct Listener : LListener
{
    int mHeard = 0;
    void ListenToMessage(MessageT inMessage, void*) override
    {
        if (inMessage == FOUR_CHAR_CODE("DLAY"))
            ++mHeard;
    }
};

class ArrowField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        URegistrar::RegisterClass_<GArrowField>();
        mWindow.reset(LWindow::CreateWindow(kArrowWindow, nullptr));
        ASSERT_NE(mWindow, nullptr);
        mWindow->Show();
        mField = mWindow->FindPaneByIDAs<GArrowField>(kField);
        mArrows = mWindow->FindPaneByIDAs<LLittleArrows>(kArrows);
        ASSERT_NE(mField, nullptr);
        ASSERT_NE(mArrows, nullptr);
    }

    void Type(const std::string& inKeys)
    {
        for (char c : inKeys)
        {
            EventRecord key;
            key.what = keyDown;
            // The character code sits in the low byte; the UInt8 cast keeps a char above 127 from
            // sign-extending over the rest of the message.
            key.message = UInt8(c);
            mField->ProcessKeyPress(key);
        }
    }

    std::unique_ptr<LWindow> mWindow;
    GArrowField* mField = nullptr;
    LLittleArrows* mArrows = nullptr;
};
} // namespace

TEST_F(ArrowField, TypedNumbersStayWithinTheArrowsRange)
{
    EXPECT_EQ(mField->GetText(), "5") << "the arrows' value when built";
    Listener listener;
    mField->AddListener(&listener);
    // The range is 1 to 99: 150 is pulled down to 99, while 0, a letter and no text at all come
    // out as 1.
    const struct
    {
        const char* typed; // over the whole text; empty: the text deleted
        const char* shown;
    } cases[] = {
        {"150", "99"}, {"42", "42"}, {"", "1"}, {"a", "1"}, {"0", "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        mField->SelectAll();
        // Typing an empty string would send no key, so the empty case deletes the selection with
        // Backspace.
        if (*c.typed)
            Type(c.typed);
        else
        {
            EventRecord clear;
            clear.what = keyDown;
            clear.message = char_Backspace;
            mField->ProcessKeyPress(clear);
        }
        EXPECT_EQ(mField->GetText(), c.shown);
        EXPECT_EQ(mArrows->GetValue(), mField->GetValue());
    }
    EXPECT_GT(listener.mHeard, 0) << "the field's own message still goes out";
}

TEST_F(ArrowField, TheArrowsStepTheNumberInTheField)
{
    mField->SetText("5");
    mArrows->SetValue(5);
    mArrows->SimulateHotSpotClick(kControlUpButtonPart);
    EXPECT_EQ(mField->GetText(), "6");
    // At the low end a click down must give 1 again, not 0.
    mArrows->SetValue(1);
    mArrows->SimulateHotSpotClick(kControlDownButtonPart);
    EXPECT_EQ(mField->GetText(), "1");
}

TEST_F(ArrowField, SetEditFieldTextActsAsTypingAndAFieldWithoutArrowsIsPlain)
{
    Listener listener;
    mField->AddListener(&listener);
    // Four characters set in one call send one message, not one for each character.
    SetEditFieldText(mField, "1000", 4);
    EXPECT_EQ(mField->GetText(), "99");
    EXPECT_EQ(listener.mHeard, 1);
    SetEditFieldText(mField, "99", 2);
    EXPECT_EQ(listener.mHeard, 2) << "heard even when the text stays the same";
    SetEditFieldText(nullptr, "1", 1);

    auto* lone = mWindow->FindPaneByIDAs<GArrowField>(kLoneField);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->GetArrows(), nullptr);
    // With no arrows there is no range, so 1000 stays where the other field shows 99.
    SetEditFieldText(lone, "1000", 4);
    EXPECT_EQ(lone->GetText(), "1000");
}
