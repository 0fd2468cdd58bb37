// The controls without a display: a window of every kind built from its
// description, values kept in their ranges and the messages they broadcast, the
// edit field's keys and filters, data by tag, the tab group and the menus.

#include "ControlData.h"
#include "LBevelButton.h"
#include "LCheckBox.h"
#include "LClock.h"
#include "LEditText.h"
#include "LIconPane.h"
#include "LListener.h"
#include "LLittleArrows.h"
#include "LMenuBar.h"
#include "LMultiPanelView.h"
#include "LPicture.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LRadioGroupView.h"
#include "LStaticText.h"
#include "LTabGroup.h"
#include "LTabsControl.h"
#include "LTextEditView.h"
#include "LWindow.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testing_support::Key;

constexpr ResIDT kControlWindow = 4;

// The array of five is four characters and the terminator, so a code of another length does not
// compile; shorter names are padded, as in "TWO ".
constexpr MessageT M(const char (&inCode)[5])
{
    return MessageT(FOUR_CHAR_CODE(inCode));
}

// One message as it was heard. The defaulted comparison lets a whole vector of them be checked
// against an expected list, order included.
struct Heard
{
    MessageT message;
    SInt32 value;
    friend bool operator==(const Heard&, const Heard&) = default;
};

// Records each message with the value its parameter points to (controls send a
// pointer to their value; fields send themselves).
struct Listener : LListener
{
    std::vector<Heard> mHeard;
    std::vector<void*> mFields; // whose messages carry the field
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        // A broadcaster also announces its own end. That is no change of value, and its parameter
        // must not be read as a number.
        if (inMessage == msg_BroadcasterDied)
            return;
        // Stays 0 for a message without a parameter. A field has to be in mFields before it sends
        // anything, or its address would be taken for a pointer to an SInt32.
        SInt32 value = 0;
        if (std::find(mFields.begin(), mFields.end(), ioParam) != mFields.end())
            value = static_cast<LEditText*>(ioParam)->GetValue();
        else if (ioParam)
            value = *static_cast<SInt32*>(ioParam);
        mHeard.push_back(Heard{inMessage, value});
    }
};

// Builds a fresh window for each test, so values changed in one test don't reach the next. Within
// a test the changes do add up.
class ControlModel : public ::testing::Test
{
protected:
    // The descriptions have to be in place before CreateWindow looks up the window by its ID. If
    // the window can't be made, the fatal failure here keeps the test body from running.
    void SetUp() override
    {
        testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
        mWindow.reset(LWindow::CreateWindow(kControlWindow, nullptr));
        ASSERT_NE(mWindow, nullptr);
        mWindow->Show();
    }

    // Finds a pane and checks its type in one step, printing the ID if that fails. It uses EXPECT
    // because ASSERT can't be used in a function that returns a value.
    template <class T> T* Pane(PaneIDT inID)
    {
        T* pane = mWindow->FindPaneByIDAs<T>(inID);
        EXPECT_NE(pane, nullptr) << inID;
        return pane;
    }

    // Sends one key press per byte. The cast to UInt8 keeps bytes above 0x7F from becoming
    // negative on the way into the key event.
    static void Type(LEditText* inField, const std::string& inKeys)
    {
        for (char c : inKeys)
            inField->ProcessKeyPress(Key(UInt8(c)));
    }

    // Owns the window and everything in it. It goes after the test body has ended, so listeners
    // declared in a test are gone before the panes.
    std::unique_ptr<LWindow> mWindow;
};
} // namespace

TEST_F(ControlModel, EveryKindIsBuiltFromItsDescription)
{
    EXPECT_EQ(Pane<LCheckBox>(1)->GetValue(), 1);
    EXPECT_EQ(Pane<LBevelButton>(2)->GetBehavior(), LBevelButton::kBehaviorToggles);
    // The group names the chosen radio button by its pane ID, not by its place in the group.
    EXPECT_EQ(Pane<LRadioGroupView>(3)->GetCurrentRadioID(), 31);
    EXPECT_EQ(Pane<LLittleArrows>(4)->GetIncrement(), 2);
    EXPECT_EQ(Pane<LStaticText>(5)->GetDescriptorText(), "Static text");
    EXPECT_EQ(Pane<LIconPane>(6)->GetIconName(), "Quillfin.png");
    EXPECT_EQ(Pane<LPicture>(7)->GetPictureName(), "Grab.png");
    EXPECT_DOUBLE_EQ(Pane<LProgressBar>(8)->GetFraction(), 0.25);
    EXPECT_TRUE(Pane<LProgressBar>(9)->IsIndeterminate());
    auto* popup = Pane<LPopupButton>(11);
    // Separators count as items: the third of these four is one, as the test of ranges shows. The
    // popup's value is an item number on the same count, so its maximum is also 4.
    EXPECT_EQ(popup->GetMenu()->CountItems(), 4);
    EXPECT_EQ(popup->GetMenu()->GetMenuID(), 200);
    EXPECT_EQ(popup->GetValue(), 2);
    EXPECT_EQ(popup->GetMaxValue(), 4);
    EXPECT_EQ(Pane<LEditText>(13)->GetText(), "abc");
    EXPECT_TRUE(Pane<LEditText>(15)->IsPassword());
    EXPECT_EQ(Pane<LTabsControl>(17)->CountTabs(), 2);
    auto* panels = Pane<LMultiPanelView>(18);
    // Panels are numbered from 1, and only the current one is visible.
    EXPECT_EQ(panels->GetCurrentIndex(), 1);
    EXPECT_TRUE(panels->GetPanel(1)->IsVisible());
    EXPECT_FALSE(panels->GetPanel(2)->IsVisible());
    // The fields after the tab group are its subcommanders.
    EXPECT_NE(dynamic_cast<LTabGroup*>(Pane<LEditText>(13)->GetSuperCommander()), nullptr);
}

TEST_F(ControlModel, ValuesStayInTheirRangesAndChangesAreBroadcast)
{
    Listener listener;
    for (PaneIDT id : {1, 2, 4, 8, 11, 17, 31, 32})
        Pane<LControl>(id)->AddListener(&listener);
    Pane<LRadioGroupView>(3)->AddListener(&listener);

    // The cases run in order on one window, and each starts from what the ones before it left. The
    // arrows start at 5, so the first click up by 2 gives 7. Turning radio two on sends its own
    // message, then radio one's going off, then the group's with the new radio's ID. Moving or
    // removing a case changes what the later ones should hear.
    const struct
    {
        const char* name;
        std::function<void()> act;
        std::vector<Heard> heard;
    } cases[] = {
        {"check box clicked off",
         [&] { Pane<LControl>(1)->SimulateHotSpotClick(kControlButtonPart); },
         {{M("STAY"), 0}}},
        {"check box clicked on",
         [&] { Pane<LControl>(1)->SimulateHotSpotClick(kControlButtonPart); },
         {{M("STAY"), 1}}},
        {"toggling bevel button",
         [&] { Pane<LControl>(2)->SimulateHotSpotClick(kControlButtonPart); },
         {{M("TOGL"), 1}}},
        {"radio two on turns one off",
         [&] { Pane<LControl>(32)->SimulateHotSpotClick(kControlButtonPart); },
         {{M("TWO "), 1}, {M("ONE "), 0}, {M("RADG"), 32}}},
        {"radio two clicked again",
         [&] { Pane<LControl>(32)->SimulateHotSpotClick(kControlButtonPart); },
         {}},
        {"arrows up by the increment",
         [&] { Pane<LControl>(4)->SimulateHotSpotClick(kControlUpButtonPart); },
         {{4, 7}}},
        {"arrows down to the minimum",
         [&]
         {
             // SetValue is heard as well, since 7 becomes 2. The first click would give 0 and
             // stops at the minimum, 1; the second click finds 1 already there and sends nothing.
             // Hence two messages for three calls.
             Pane<LControl>(4)->SetValue(2);
             Pane<LControl>(4)->SimulateHotSpotClick(kControlDownButtonPart);
             Pane<LControl>(4)->SimulateHotSpotClick(kControlDownButtonPart);
         },
         {{4, 2}, {4, 1}}},
        {"arrows up past the maximum",
         [&]
         {
             // 1000 is cut to 99 before it is stored, and that is the value heard. The click up
             // then changes nothing and stays silent.
             Pane<LControl>(4)->SetValue(1000);
             Pane<LControl>(4)->SimulateHotSpotClick(kControlUpButtonPart);
         },
         {{4, 99}}},
        {"value below the minimum", [&] { Pane<LControl>(4)->SetValue(-3); }, {{4, 1}}},
        {"same value again", [&] { Pane<LControl>(4)->SetValue(1); }, {}},
        {"progress bars do not broadcast", [&] { Pane<LControl>(8)->SetValue(500); }, {}},
        {"popup item chosen", [&] { Pane<LPopupButton>(11)->ChooseItem(4); }, {{M("KIND"), 4}}},
        {"popup separator refused", [&] { Pane<LPopupButton>(11)->ChooseItem(3); }, {}},
        {"tab chosen", [&] { Pane<LControl>(17)->SetValue(2); }, {{M("TABS"), 2}}},
        {"disabled controls ignore clicks",
         [&]
         {
             // The click has to be tried on a disabled control that would otherwise answer it, as
             // this check box did in the first cases.
             Pane<LControl>(1)->Disable();
             Pane<LControl>(1)->SimulateHotSpotClick(kControlButtonPart);
         },
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared before each act, so a case is compared only with its own messages.
        listener.mHeard.clear();
        c.act();
        EXPECT_EQ(listener.mHeard, c.heard);
    }
    // The bar was sent 500 and sent no message, yet the value was still limited to its maximum of
    // 120.
    EXPECT_EQ(Pane<LProgressBar>(8)->GetValue(), 120);
    EXPECT_EQ(Pane<LMultiPanelView>(18)->GetCurrentIndex(), 2) << "the panel follows its tabs";
    EXPECT_TRUE(Pane<LView>(182)->IsVisible());
    EXPECT_FALSE(Pane<LView>(181)->IsVisible());
}

TEST_F(ControlModel, TheEditFieldAppliesItsFiltersAndTellsListenersOfEachChange)
{
    auto* name = Pane<LEditText>(13);
    auto* number = Pane<LEditText>(14);
    Listener listener;
    // Must be filled before any key is typed, because the listener tells field pointers from value
    // pointers by this list.
    listener.mFields = {name, number};
    name->AddListener(&listener);
    number->AddListener(&listener);

    // Text and insertion point carry over from case to case. From "abcd" two left arrows put the
    // caret after "ab", so X gives "abXcd" and forward delete then takes the c. With "abXd" four
    // characters are in, the field holds ten, so six of the seven digits fit before the d and the
    // last is refused. The number field starts as "42".
    const struct
    {
        const char* name;
        LEditText* field;
        std::vector<EventRecord> keys;
        std::string text;
        UInt32 refused;
    } cases[] = {
        {"typing appends", name, {Key('d'), Key('e')}, "abcde", 0},
        {"backspace deletes", name, {Key(char_Backspace)}, "abcd", 0},
        {"arrows move, typing inserts",
         name,
         {Key(char_LeftArrow), Key(char_LeftArrow), Key('X')},
         "abXcd",
         0},
        {"forward delete", name, {Key(char_FwdDelete)}, "abXd", 0},
        {"past the maximum is refused",
         name,
         {Key('1'), Key('2'), Key('3'), Key('4'), Key('5'), Key('6'), Key('7')},
         "abX123456d",
         1},
        {"integer field refuses letters", number, {Key(char_End), Key('x'), Key('7')}, "427", 1},
        {"command keys pass up", number, {Key('v', cmdKey)}, "427", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The count runs on over the field's life, so each case looks at the difference.
        const UInt32 refusedBefore = c.field->GetRefusedKeyCount();
        for (const EventRecord& key : c.keys)
            c.field->ProcessKeyPress(key);
        EXPECT_EQ(c.field->GetText(), c.text);
        EXPECT_EQ(c.field->GetRefusedKeyCount() - refusedBefore, c.refused);
    }
    // Each change the user made was heard, with the field as parameter; the
    // program's own SetText is not.
    EXPECT_EQ(listener.mHeard.size(), 2u + 1u + 1u + 1u + 6u + 1u);
    EXPECT_EQ(listener.mHeard.back(), (Heard{M("NUMB"), 427}));
    listener.mHeard.clear();
    number->SetText("9");
    EXPECT_TRUE(listener.mHeard.empty());

    // A control key filter sees the key first and may block it.
    const ControlKeyFilterProcPtr blockDigits = [](ControlRef, SInt16*, SInt16* ioChar, UInt16*) -> SInt16
    { return *ioChar >= '0' && *ioChar <= '9' ? kControlKeyFilterBlockKey : kControlKeyFilterPassKey; };
    // The data is the function pointer itself, so its own size and address are passed. The lambda
    // captures nothing, which is what lets it convert to a plain function pointer.
    ASSERT_EQ(SetControlData(name, 0, kControlEditTextKeyFilterTag, sizeof(blockDigits), &blockDigits),
              noErr);
    // With everything selected the z replaces the old text, which was already at the maximum
    // length. The 9 is then blocked by the filter, leaving "z".
    name->SelectAll();
    Type(name, "z9");
    EXPECT_EQ(name->GetText(), "z");
}

TEST_F(ControlModel, AnEditFieldReadsItsTextAsANumber)
{
    auto* field = Pane<LEditText>(14);
    // Reading takes an optional sign and the digits after it and stops at the first other
    // character, so "-17x" is -17. Without digits the result is 0, and a number too large for 32
    // bits is held at the nearest limit instead of wrapping round.
    const struct
    {
        const char* text;
        SInt32 value;
    } cases[] = {{"42", 42},
                 {"", 0},
                 {"abc", 0},
                 {"-17x", -17},
                 {"+5", 5},
                 {"007", 7},
                 {"99999999999", INT32_MAX},
                 {"-99999999999", INT32_MIN}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        field->SetText(c.text);
        EXPECT_EQ(field->GetValue(), c.value);
    }
    // The other direction: setting a number writes it out as the field's text.
    field->SetValue(-8);
    EXPECT_EQ(field->GetText(), "-8");
}

TEST_F(ControlModel, DataByTagAnswersWhatEachKindHoldsAndRefusesOtherTags)
{
    auto* plain = Pane<LEditText>(13);
    auto* password = Pane<LEditText>(15);
    char buffer[64] = {};
    SInt64 size = 0;

    // The length comes back in size and is used to build the string, so the check does not depend
    // on a terminator in the buffer.
    EXPECT_EQ(GetControlData(plain, 0, kControlEditTextTextTag, sizeof(buffer), buffer, &size), noErr);
    EXPECT_EQ(std::string(buffer, std::size_t(size)), "abc");
    EXPECT_EQ(GetControlData(password, 0, kControlEditTextPasswordTag, sizeof(buffer), buffer, &size), noErr);
    // The password comes back as 16-bit units, so the size in bytes is twice the number of
    // characters: 6 * 2 = 12.
    EXPECT_EQ(size, 12) << "six UTF-16 units";
    EXPECT_EQ(reinterpret_cast<char16_t*>(buffer)[0], u's');

    // The selection is a pair of offsets with the end left out, so 1 to 2 in "abc" is just the
    // "b".
    const ControlEditTextSelectionRec selection{1, 2};
    EXPECT_EQ(SetControlData(plain, 0, kControlEditTextSelectionTag, sizeof(selection), &selection), noErr);
    EXPECT_EQ(plain->GetSelectedText(), "b");
    // The flag is a single byte; the same tag with four bytes is refused below.
    UInt8 on = 1;
    EXPECT_EQ(SetControlData(Pane<LPane>(19), 0, kControlPushButtonDefaultTag, 1, &on), noErr);
    EXPECT_TRUE(Pane<LPushButton>(19)->IsDefaultButton());
    LongDateRec date;
    date.year = 2024;
    EXPECT_EQ(SetControlData(Pane<LPane>(12), 0, kControlClockLongDateTag, sizeof(date), &date), noErr);
    EXPECT_EQ(Pane<LClock>(12)->GetLongDate().year, 2024);

    // Two kinds of refusal: a tag the pane does not answer gives errDataNotSupported, while a tag
    // it does answer with the wrong number of bytes gives errDataSizeMismatch. The selection tag
    // shows both, on the check box and on the edit field.
    const struct
    {
        const char* name;
        PaneIDT pane;
        ResType tag;
        SInt64 size;
        OSErr expected;
    } refusals[] = {
        {"text of a password field", 15, kControlEditTextTextTag, 4, errDataNotSupported},
        {"password of a plain field", 13, kControlEditTextPasswordTag, 4, errDataNotSupported},
        {"a check box's selection", 1, kControlEditTextSelectionTag, 4, errDataNotSupported},
        {"a caption's text height", 1811, kControlStaticTextTextHeightTag, 2, errDataNotSupported},
        {"a selection of the wrong size", 13, kControlEditTextSelectionTag, 2, errDataSizeMismatch},
        {"a default flag of the wrong size", 19, kControlPushButtonDefaultTag, 4, errDataSizeMismatch},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.name);
        // Large enough for each size in the table, so a call that did read the data would stay
        // inside the array.
        char data[8] = {};
        EXPECT_EQ(SetControlData(mWindow->FindPaneByID(r.pane), 0, r.tag, r.size, data), r.expected);
    }
    EXPECT_EQ(SetControlData(nullptr, 0, kControlEditTextTextTag, 1, "x"), paramErr);

    // Control IDs: the pane's ID and its user constant as signature.
    ControlRef found = nullptr;
    EXPECT_EQ(GetControlByID(mWindow.get(), ControlID{M("PREF"), 19}, &found), noErr);
    EXPECT_EQ(found, Pane<LPane>(19));
    // Pane 13 exists, but its user constant is not "PREF", and both halves of the ID must match.
    // Since found still held pane 19, the next line also shows that a failed search clears it.
    EXPECT_EQ(GetControlByID(mWindow.get(), ControlID{M("PREF"), 13}, &found), errUnknownControl);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ControlModel, TabMovesTheTargetAroundTheGroupSkippingDisabledFields)
{
    auto* first = Pane<LEditText>(13);
    auto* second = Pane<LEditText>(14);
    auto* third = Pane<LEditText>(15);
    ASSERT_TRUE(LCommander::SwitchTarget(first));
    // Takes 15 out of the order 13, 14, 15, 16, so a tab from 14 has to go on to 16.
    third->Disable();
    // The steps follow on from each other: 13 to 14, past the disabled 15 to 16, round the end to
    // 13, and with shift backwards round the start to 16.
    const struct
    {
        UInt16 modifiers;
        LCommander* target;
    } steps[] = {{0, second}, {0, Pane<LTextEditView>(16)}, {0, first}, {shiftKey, Pane<LTextEditView>(16)}};
    for (const auto& step : steps)
    {
        // The key goes to whichever commander is the target at that moment, so a step that went
        // wrong shows up in the following ones too.
        LCommander::GetTarget()->ProcessKeyPress(Key(char_Tab, step.modifiers));
        EXPECT_EQ(LCommander::GetTarget(), step.target);
    }
    // The target is shared by all commanders and would outlast this window, so it must not be left
    // pointing at one of its fields.
    LCommander::SwitchTarget(nullptr);
}

TEST_F(ControlModel, TheTextViewKeepsColouredRunsAndReportsWhereItChanged)
{
    auto* view = Pane<LTextEditView>(16);
    // Each call gives the first offset changed since the last call and resets it, with -1 for no
    // change. That is why the second call gives -1.
    EXPECT_EQ(view->TakeTextChange(), 0) << "all of it is new to the toolkit";
    EXPECT_EQ(view->TakeTextChange(), -1);
    const RGBColor red{65000, 0, 0};
    // The colour applies to that one insertion, and text inserted without one gets the default
    // again. "one\r" and "two\r" are four characters each, so the runs start at 0, 4 and 8. The
    // change reported is the earliest of the three, 0.
    view->Insert("one\r", 4);
    view->Insert("two\r", 4, &red);
    view->Insert("three", 5);
    EXPECT_EQ(view->GetText(), "one\rtwo\rthree");
    EXPECT_EQ(view->TakeTextChange(), 0);
    EXPECT_EQ(view->GetRuns(), (std::vector<STextRun>{{0, RGBColor{}}, {4, red}, {8, RGBColor{}}}));
    view->Insert("!", 1);
    // The text was 4 + 4 + 5 = 13 characters long, so the added one is at offset 13.
    EXPECT_EQ(view->TakeTextChange(), 13) << "an append changes only the end";
    EXPECT_EQ(view->CountLines(), 3);

    // Recolouring inside a run splits it; replacing the selection moves the runs after it.
    view->SetRangeColor(1, 2, red);
    // The end of the range is left out: 1 to 2 colours one character, and those on both sides keep
    // their colour.
    EXPECT_EQ(view->GetColorAt(0), RGBColor{});
    EXPECT_EQ(view->GetColorAt(1), red);
    EXPECT_EQ(view->GetColorAt(2), RGBColor{});
    // Four characters give way to two, so later runs move down by two: the red one from 4 to 2,
    // the default one after it from 8 to 6.
    view->SetSelectionRange(0, 4);
    view->Insert("1\r", 2);
    EXPECT_EQ(view->GetText(), "1\rtwo\rthree!");
    EXPECT_EQ(view->GetColorAt(2), red);
    EXPECT_EQ(view->GetColorAt(6), RGBColor{});
    SDimension32 image;
    view->GetImageSize(image);
    EXPECT_GE(image.height, 100) << "at least the frame";
}

TEST_F(ControlModel, MenuItemsTakeTheirStatusFromTheTargetChain)
{
    // Stands in for the program's commander: it answers the status questions by command code and
    // records what it is told to do.
    class Commander : public LCommander
    {
    public:
        void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                               Str255 outName) override
        {
            // Every command but "NONE" is enabled. A mark is filled in each time, but outUsesMark
            // is true only for "MARK"; outName is written only for "NAME".
            outEnabled = inCommand != M("NONE");
            outUsesMark = inCommand == M("MARK");
            outMark = checkMark;
            if (inCommand == M("NAME"))
                TextToPString("Renamed", outName);
        }
        Boolean ObeyCommand(CommandT inCommand, void*) override
        {
            mObeyed.push_back(inCommand);
            return true;
        }
        std::vector<CommandT> mObeyed;
    } commander;
    LMenuBar bar;
    auto* menu = new LMenu(128, "File");
    // Items are numbered from 1 with the separator included, so Open is 1, Never 3, Marked 4 and
    // the renamed item 5.
    menu->AppendItem("Open", M("OPEN"), 'o');
    menu->AppendItem("-");
    menu->AppendItem("Never", M("NONE"));
    menu->AppendItem("Marked", M("MARK"));
    menu->AppendItem("Old name", M("NAME"));
    bar.InstallMenu(menu);
    EXPECT_EQ(LMenuBar::GetCurrentMenuBar(), &bar);
    // The bar asks the target for each command's status, so the commander has to be the target
    // before UpdateCommandStatus runs.
    ASSERT_TRUE(LCommander::SwitchTarget(&commander));

    const UInt64 before = bar.GetRevision();
    bar.UpdateCommandStatus();
    // The revision rises when the update alters the items, which lets a reader of the menus notice
    // that they changed.
    EXPECT_GT(bar.GetRevision(), before);
    EXPECT_TRUE(menu->IsItemEnabled(1));
    EXPECT_FALSE(menu->IsItemEnabled(2)) << "a separator";
    EXPECT_FALSE(menu->IsItemEnabled(3));
    EXPECT_EQ(menu->GetItemMark(4), checkMark);
    EXPECT_EQ(menu->GetItemText(5), "Renamed");

    LMenu* found = nullptr;
    SInt16 item = 0;
    EXPECT_TRUE(bar.FindMenuItem(M("MARK"), found, item));
    EXPECT_EQ(item, 4);
    // The item was given a lower-case 'o', so finding it by 'O' shows that case does not matter.
    EXPECT_EQ(bar.FindKeyCommand('O'), CommandT(M("OPEN")));
    EXPECT_TRUE(bar.ChooseItem(menu, 1));
    // Item 3 was disabled by the update above, so choosing it is refused before the commander
    // hears of it and only "OPEN" is recorded.
    EXPECT_FALSE(bar.ChooseItem(menu, 3)) << "disabled";
    EXPECT_EQ(commander.mObeyed, (std::vector<CommandT>{M("OPEN")}));
    // The commander is a local object, so it must stop being the target before it goes out of
    // scope.
    LCommander::SwitchTarget(nullptr);
}
