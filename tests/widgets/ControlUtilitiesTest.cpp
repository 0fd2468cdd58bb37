// The helpers the nib-built windows share: control data by tag with their error
// rules, popups, data browser selections and column widths, alerts, choosers,
// the minimum window size and text drawn at the pen.

#include "ControlUtilities.h"
#include "DataBrowserUtilities.h"
#include "DialogUtilities.h"

#include "CoreFoundation.h"
#include "FileChooser.h"
#include "LCaption.h"
#include "LCheckBox.h"
#include "LClock.h"
#include "LDataBrowser.h"
#include "LEditText.h"
#include "LIconPane.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LStaticText.h"
#include "LWindow.h"
#include "StandardAlert.h"

#include "RecordingPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
OSType Code(std::string_view inCode)
{
    OSType code = 0;
    for (char c : inCode)
        code = (code << 8) | UInt8(c);
    return code;
}

class ControlUtilities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SWindowInfo info;
        info.bounds = MakeRect(100, 100, 600, 500);
        mWindow = std::make_unique<LWindow>(info);
        mField = new LEditText(Info(1), mWindow.get(), std::string(300, 'f'), 0, msg_Nothing, 300);
        mPassword = new LEditText(Info(2), mWindow.get(), "", 0, msg_Nothing, 255,
                                  LEditText::kAttrPassword | LEditText::kAttrBox);
        mCaption = new LCaption(Info(3), "Caption");
        mStatic = new LStaticText(Info(4, 120), "one\rtwo");
        mPopup = new LPopupButton(Info(5), msg_Nothing, "Kind:");
        mBar = new LProgressBar(Info(6), 0, 0, 10);
        mButton = new LPushButton(Info(7), 900, "OK");
        mIcon = new LIconPane(Info(8), "Quillfin.png");
        mClock = new LClock(Info(9));
        mCheck = new LCheckBox(Info(10), msg_Nothing, 0, "Check");
        mButton->SetUserCon(FOUR_CHAR_CODE("PREF"));
    }

    SPaneInfo Info(PaneIDT inID, SInt16 inWidth = 200)
    {
        SPaneInfo info;
        info.paneID = inID;
        info.top = 30 * inID;
        info.left = 10;
        info.width = inWidth;
        info.height = 24;
        info.superView = mWindow.get();
        return info;
    }

    std::unique_ptr<LWindow> mWindow;
    LEditText* mField = nullptr;
    LEditText* mPassword = nullptr;
    LCaption* mCaption = nullptr;
    LStaticText* mStatic = nullptr;
    LPopupButton* mPopup = nullptr;
    LProgressBar* mBar = nullptr;
    LPushButton* mButton = nullptr;
    LIconPane* mIcon = nullptr;
    LClock* mClock = nullptr;
    LCheckBox* mCheck = nullptr;
};

// A browser of three columns 100 wide (minima 50, maxima 150) and items 1 to 5.
std::unique_ptr<LDataBrowser> MakeBrowser(SInt16 inWidth)
{
    SPaneInfo info;
    info.width = inWidth;
    info.height = 200;
    auto browser = std::make_unique<LDataBrowser>(info);
    for (const char* property : {"NAME", "SIZE", "DATE"})
        browser->AddColumn(LDataBrowser::SColumn{Code(property), property, 100, 50, 150});
    browser->AddItems({1, 2, 3, 4, 5});
    return browser;
}

std::vector<UInt16> Widths(LDataBrowser& inBrowser)
{
    std::vector<UInt16> widths;
    for (UInt32 i = 0; i < inBrowser.CountColumns(); ++i)
        widths.push_back(inBrowser.ColumnAt(i)->width);
    return widths;
}
} // namespace

TEST_F(ControlUtilities, EveryControlFunctionRefusesANullControlAndATagTheControlLacks)
{
    Str255 text = {3, 'a', 'b', 'c'};
    SInt16 start = 0;
    SInt16 end = 0;
    SInt16 height = 0;
    LongDateRec date;
    UInt8 byte = 0;
    Boolean negated = false;
    SInt32 value = 0;
    MenuRef menu = nullptr;
    CFStringRef string = CFSTR("x");
    const ControlKeyFilterProcPtr filter = [](ControlRef, SInt16*, SInt16*, UInt16*) -> SInt16
    { return kControlKeyFilterPassKey; };
    const struct
    {
        const char* name;
        std::function<OSStatus(ControlRef)> call;
    } cases[] = {
        {"GetControlText", [&](ControlRef c) { return GetControlText(c, text); }},
        {"SetControlText", [&](ControlRef c) { return SetControlText(c, text); }},
        {"SetPasswordText", [&](ControlRef c) { return SetPasswordText(c, text); }},
        {"GetPasswordText", [&](ControlRef c) { return GetPasswordText(c, text); }},
        {"SetKeyFilter", [&](ControlRef c) { return SetKeyFilter(c, filter); }},
        {"SetTextSelection", [&](ControlRef c) { return SetTextSelection(c, 0, 1); }},
        {"GetTextSelection", [&](ControlRef c) { return GetTextSelection(c, start, end); }},
        {"SetControlCFString", [&](ControlRef c) { return SetControlCFString(c, string); }},
        {"GetStaticTextHeight", [&](ControlRef c) { return GetStaticTextHeight(c, height); }},
        {"SetProgressDeterminate", [&](ControlRef c) { return SetProgressDeterminate(c, false); }},
        {"SetDefaultButton", [&](ControlRef c) { return SetDefaultButton(c, true); }},
        {"SetIconTransform", [&](ControlRef c) { return SetIconTransform(c, 1); }},
        {"SetIconAlignment", [&](ControlRef c) { return SetIconAlignment(c, 1); }},
        {"SetControlDate", [&](ControlRef c) { return SetControlDate(c, date); }},
        {"GetControlDate", [&](ControlRef c) { return GetControlDate(c, date); }},
        {"GetControlTagByte", [&](ControlRef c) { return GetControlTagByte(c, byte); }},
        {"GetControlTagByteNegated", [&](ControlRef c) { return GetControlTagByteNegated(c, negated); }},
        {"GetControlTagLong", [&](ControlRef c) { return GetControlTagLong(c, value); }},
        {"GetPopupMenu", [&](ControlRef c) { return GetPopupMenu(c, menu); }},
        {"UpdatePopupRange", [&](ControlRef c) { return UpdatePopupRange(c); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(nullptr), paramErr);
        EXPECT_EQ(c.call(mCaption), errDataNotSupported) << "a caption holds no control data";
    }
    EXPECT_EQ(SetKeyFilter(mField, nullptr), paramErr);
    EXPECT_EQ(CopyControlCFString(nullptr), nullptr);
    EXPECT_EQ(CopyControlCFString(mCheck), nullptr);
    EXPECT_EQ(GetControlText(mPassword, text), errDataNotSupported) << "a password field has no 'text'";
    EXPECT_EQ(GetPasswordText(mField, text), errDataNotSupported);
    EXPECT_EQ(text[0], 0) << "the result starts empty";
}

TEST_F(ControlUtilities, TextsPasswordsAndSelectionsGoThroughTheirTags)
{
    Str255 text;
    ASSERT_EQ(GetControlText(mField, text), noErr);
    EXPECT_EQ(text[0], 255) << "a field of 300 characters gives 255";
    const Str255 abc = {3, 'a', 'b', 'c'};
    ASSERT_EQ(SetControlText(mField, abc), noErr);
    EXPECT_EQ(mField->GetText(), "abc");
    ASSERT_EQ(SetTextSelection(mField, 1, 2), noErr);
    SInt16 start = 0;
    SInt16 end = 0;
    ASSERT_EQ(GetTextSelection(mField, start, end), noErr);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);

    const struct
    {
        std::string password;
        std::string read;
    } passwords[] = {
        {"", ""},
        {"s3cret", "s3cret"},
        {"p\xE4ss", "p\xE4ss"},                         // a MacRoman character
        {std::string(200, 'x'), std::string(127, 'x')}, // only what the field gives is read
    };
    for (const auto& p : passwords)
    {
        SCOPED_TRACE(p.password.size());
        Str255 in;
        TextToPString(p.password, in);
        mPassword->SetText(p.password); // longer than 255: the model keeps it whole
        if (p.password.size() <= 255)
        {
            ASSERT_EQ(SetPasswordText(mPassword, in), noErr);
        }
        Str255 out;
        ASSERT_EQ(GetPasswordText(mPassword, out), noErr);
        EXPECT_EQ(PStringToText(out), p.read);
    }

    ASSERT_EQ(SetControlCFString(mField, CFSTR("from a CFString")), noErr);
    CFStringRef copy = CopyControlCFString(mField);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ProgramTextFromCFString(copy), "from a CFString");
    CFRelease(copy);

    SInt16 height = 0;
    ASSERT_EQ(GetStaticTextHeight(mStatic, height), noErr);
    EXPECT_EQ(height, 2 * MeasureText("", GetTextTraits(0)).height) << "two lines";
}

TEST_F(ControlUtilities, ProgressButtonsIconsClocksAndTagReads)
{
    ASSERT_EQ(SetProgressDeterminate(mBar, false), noErr);
    EXPECT_TRUE(mBar->IsIndeterminate());
    ASSERT_EQ(SetProgressDeterminate(mBar, true), noErr);
    EXPECT_FALSE(mBar->IsIndeterminate());
    ASSERT_EQ(SetDefaultButton(mButton, true), noErr);
    EXPECT_TRUE(mButton->IsDefaultButton());
    ASSERT_EQ(SetIconTransform(mIcon, LIconPane::kTransformDisabled), noErr);
    ASSERT_EQ(SetIconAlignment(mIcon, LIconPane::kAlignNone), noErr);
    EXPECT_EQ(mIcon->GetTransform(), LIconPane::kTransformDisabled);
    EXPECT_EQ(mIcon->GetAlignment(), LIconPane::kAlignNone);
    LongDateRec date;
    date.year = 2024;
    date.month = 5;
    ASSERT_EQ(SetControlDate(mClock, date), noErr);
    LongDateRec read;
    ASSERT_EQ(GetControlDate(mClock, read), noErr);
    EXPECT_EQ(read, date);

    UInt8 byte = 7;
    Boolean negated = true;
    ASSERT_EQ(GetControlTagByte(mButton, byte, kControlPushButtonDefaultTag), noErr);
    EXPECT_EQ(byte, 1);
    ASSERT_EQ(GetControlTagByteNegated(mButton, negated, kControlPushButtonDefaultTag), noErr);
    EXPECT_FALSE(negated);
    SInt32 selection = 0;
    ASSERT_EQ(GetControlTagLong(mField, selection, kControlEditTextSelectionTag), noErr);
    EXPECT_NE(selection, 0);

    EXPECT_EQ(FindControlByID(mWindow.get(), FOUR_CHAR_CODE("PREF"), 7), mButton);
    EXPECT_EQ(FindControlByID(mWindow.get(), FOUR_CHAR_CODE("PREF"), 6), nullptr);
    EXPECT_EQ(FindControlByID(nullptr, FOUR_CHAR_CODE("PREF"), 7), nullptr);
}

TEST_F(ControlUtilities, APopupsRangeFollowsItsMenu)
{
    ASSERT_EQ(UpdatePopupRange(mPopup), noErr);
    EXPECT_EQ(mPopup->GetMinValue(), 0);
    EXPECT_EQ(mPopup->GetMaxValue(), 0);
    MenuRef menu = nullptr;
    ASSERT_EQ(GetPopupMenu(mPopup, menu), noErr);
    ASSERT_EQ(menu, mPopup->GetMenu());
    for (const char* item : {"a", "b", "c", "d"})
        menu->AppendItem(item);
    ASSERT_EQ(UpdatePopupRange(mPopup), noErr);
    EXPECT_EQ(mPopup->GetMinValue(), 1);
    EXPECT_EQ(mPopup->GetMaxValue(), 4);
    EXPECT_EQ(mPopup->GetValue(), 1);
}

TEST(DataBrowserUtilities, SelectionsOfTheRootContainer)
{
    auto browser = MakeBrowser(400);
    EXPECT_EQ(GetSingleSelectedItem(browser.get()), 0u);
    ASSERT_EQ(SelectOnlyItem(browser.get(), 3), noErr);
    EXPECT_EQ(GetSingleSelectedItem(browser.get()), 3u);
    const DataBrowserItemID more[] = {5, 1};
    ASSERT_EQ(SetDataBrowserSelectedItems(browser.get(), 2, more, kDataBrowserItemsAdd), noErr);
    EXPECT_EQ(GetSingleSelectedItem(browser.get()), 0u) << "three selected";
    EXPECT_EQ(CountSelectedItems(browser.get()), 3u);

    UInt32 count = 0;
    COSTypeList list;
    ASSERT_EQ(GetSelectedItems(browser.get(), count, &list), noErr);
    EXPECT_EQ(count, 3u);
    std::vector<OSType> ids;
    for (OSType id : list)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<OSType>{1, 3, 5})) << "in the browser's order";
    Handle copy = CopySelectedItems(browser.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetHandleSize(copy), 12);
    DisposeHandle(copy);

    ASSERT_EQ(SelectAllItems(browser.get()), noErr);
    EXPECT_EQ(CountSelectedItems(browser.get()), 5u);

    // Errors: a null browser, a control that is not one.
    SPaneInfo info;
    LCheckBox notABrowser(info, msg_Nothing, 0, "x");
    EXPECT_EQ(GetSelectedItems(nullptr, count), paramErr);
    EXPECT_EQ(GetSelectedItems(&notABrowser, count), errDataNotSupported);
    EXPECT_EQ(CountSelectedItems(&notABrowser), 0u);
    EXPECT_EQ(CopySelectedItems(nullptr), nullptr);
    EXPECT_EQ(SelectAllItems(nullptr), paramErr);
    EXPECT_EQ(SelectOnlyItem(&notABrowser, 1), errDataNotSupported);

    // Edit commands: the seven go to the browser, others are not handled.
    Boolean enabled = false;
    for (const char* command : {"clea", "copy", "cut ", "past", "redo", "sall", "undo"})
    {
        SCOPED_TRACE(command);
        const UInt32 code = Code(command);
        EXPECT_EQ(EnableEditCommand(browser.get(), code, &enabled), noErr);
        EXPECT_EQ(ExecuteEditCommand(browser.get(), code), noErr);
    }
    EXPECT_EQ(ExecuteEditCommand(browser.get(), FOUR_CHAR_CODE("quit")), eventNotHandledErr);
    EXPECT_EQ(EnableEditCommand(browser.get(), FOUR_CHAR_CODE("quit")), eventNotHandledErr);
}

TEST(DataBrowserUtilities, ColumnsAreFittedOnePixelAtATimeWithinTheirLimits)
{
    const struct
    {
        const char* name;
        SInt16 browserWidth;
        std::vector<UInt16> before; // empty: 100 each
        std::vector<UInt16> after;
    } cases[] = {
        {"widened", 400, {}, {129, 128, 128}},
        {"shrunk", 250, {}, {78, 78, 79}},
        {"a column at its maximum keeps it", 400, {150, 100, 100}, {150, 118, 117}},
        {"all at their maxima stop short", 600, {150, 150, 150}, {150, 150, 150}},
        {"limited by the maxima", 600, {}, {150, 150, 150}},
        {"limited by the minima", 100, {}, {50, 50, 50}},
        {"equal: unchanged", 315, {}, {100, 100, 100}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto browser = MakeBrowser(c.browserWidth);
        for (std::size_t i = 0; i < c.before.size(); ++i)
            ASSERT_EQ(SetColumnWidth(browser.get(), UInt32(i), c.before[i]), noErr);
        FitColumnsToWidth(browser.get());
        EXPECT_EQ(Widths(*browser), c.after);
    }

    auto browser = MakeBrowser(400);
    SInt32 width = 0;
    ASSERT_EQ(SetColumnsMaxWidth(browser.get(), 120), noErr);
    ASSERT_EQ(GetColumnMaxWidth(browser.get(), 0, width), noErr);
    EXPECT_EQ(width, 150) << "all but the first";
    ASSERT_EQ(GetColumnMaxWidth(browser.get(), 2, width), noErr);
    EXPECT_EQ(width, 120);
    ASSERT_EQ(SetMaxWidthAllButLast(browser.get(), 110), noErr);
    ASSERT_EQ(GetColumnMaxWidth(browser.get(), 0, width), noErr);
    EXPECT_EQ(width, 110);
    ASSERT_EQ(GetColumnMaxWidth(browser.get(), 2, width), noErr);
    EXPECT_EQ(width, 120) << "all but the last";
    ASSERT_EQ(SetAllColumnsMaxWidth(browser.get(), 90), noErr);
    ASSERT_EQ(GetColumnMinWidth(browser.get(), 1, width), noErr);
    EXPECT_EQ(width, 50);
    const Str255 title = {4, 'W', 'h', 'e', 'n'};
    ASSERT_EQ(SetColumnTitle(browser.get(), FOUR_CHAR_CODE("DATE"), title), noErr);
    EXPECT_EQ(browser->ColumnAt(2)->title, "When");

    EXPECT_EQ(SetColumnWidth(browser.get(), 3, 10), errDataBrowserPropertyNotFound);
    EXPECT_EQ(GetColumnMaxWidth(browser.get(), 9, width), errDataBrowserPropertyNotFound);
    EXPECT_EQ(SetColumnTitle(browser.get(), FOUR_CHAR_CODE("NONE"), title), errDataBrowserPropertyNotFound);
    EXPECT_EQ(SetColumnMaxWidth(nullptr, 0, 10), paramErr);
    FitColumnsToWidth(nullptr);
}

TEST(DialogUtilities, AlertsAnswerWithTheButtonUsedOrCannotBeMade)
{
    const UInt32 beeps = GetBeepCount();
    // Nobody to answer: only the beep.
    EXPECT_EQ(RunOKCancelAlert(CFSTR("Stop?"), CFSTR("Really.")), -1);
    RunOKAlert(CFSTR("Done."), nullptr);
    EXPECT_EQ(GetBeepCount() - beeps, 2u);

    std::vector<std::string> shown;
    for (SInt16 answer : {kAlertStdAlertOKButton, kAlertStdAlertCancelButton})
    {
        SCOPED_TRACE(answer);
        SetModalScript(
            [&](LWindow* inAlert)
            {
                shown.push_back(inAlert->FindPaneByID(kAlertMessageID)->GetDescriptorText() + "|" +
                                inAlert->FindPaneByID(kAlertExplanationID)->GetDescriptorText());
                inAlert->FindPaneByIDAs<LPushButton>(answer)->SimulateHotSpotClick(kControlButtonPart);
            });
        EXPECT_EQ(RunOKCancelAlert(CFSTR("Stop the grab?"), CFSTR("Files saved stay.")), answer);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Stop the grab?|Files saved stay.",
                                               "Stop the grab?|Files saved stay."}));

    // Return clicks OK, the default button; Escape Cancel.
    for (auto [key, answer] :
         {std::pair{char_Return, kAlertStdAlertOKButton}, std::pair{char_Escape, kAlertStdAlertCancelButton}})
    {
        SetModalScript(
            [key = key](LWindow* inAlert)
            {
                EventRecord event;
                event.what = keyDown;
                event.message = key;
                inAlert->ProcessKeyPress(event);
            });
        EXPECT_EQ(RunOKCancelAlert(CFSTR("Key?"), nullptr), answer);
    }
    SetModalScript(nullptr);
    EXPECT_EQ(LWindow::GetWindowList().size(), 0u) << "every alert went";
}

TEST(DialogUtilities, ChoosersAnswerWithTheChosenItemOrCancel)
{
    std::vector<SFileChooserRequest> asked;
    std::optional<std::string> answer;
    SetFileChooser(
        [&](const SFileChooserRequest& inRequest)
        {
            asked.push_back(inRequest);
            return answer;
        });
    FSSpec fileRecord;
    answer = "/home/user/list.txt";
    EXPECT_FALSE(ChooseFile(FOUR_CHAR_CODE("TEXT"), fileRecord)) << "false: a file was chosen";
    EXPECT_EQ(fileRecord, (FSSpec{"/home/user", "list.txt"}));
    EXPECT_NE(std::find(asked.back().extensions.begin(), asked.back().extensions.end(), ".txt"),
              asked.back().extensions.end());
    EXPECT_TRUE(ChooseFile(0, fileRecord) == false && asked.back().extensions.empty())
        << "any file for type 0";
    answer.reset();
    EXPECT_TRUE(ChooseFile(0, fileRecord)) << "true: cancelled";

    SInt32 folderID = -1;
    answer = "/home/user/Grabs";
    EXPECT_TRUE(ChooseFolder(fileRecord, folderID));
    EXPECT_EQ(fileRecord, (FSSpec{"/home/user", "Grabs"}));
    EXPECT_EQ(asked.back().kind, SFileChooserRequest::kChooseFolder);
    answer = "relative/path";
    EXPECT_FALSE(ChooseFolder(fileRecord)) << "only absolute paths are answers";
    SetFileChooser(nullptr);
    EXPECT_TRUE(ChooseFile(0, fileRecord)) << "nobody to ask: cancelled";
}

TEST(DialogUtilities, TheMinimumSizeAndTextAtThePen)
{
    SWindowInfo info;
    info.bounds = MakeRect(10, 10, 330, 250);
    info.maxSize = SDimension16{900, 800};
    LWindow window(info);
    SetMinimumWindowSize(&window);
    SDimension16 minSize;
    SDimension16 maxSize;
    window.GetMinMaxSize(minSize, maxSize);
    EXPECT_EQ(minSize, (SDimension16{320, 240}));
    EXPECT_EQ(maxSize, (SDimension16{900, 800}));
    SetMinimumWindowSize(nullptr);

    testing_support::RecordingPort port;
    const Str255 text = {5, 'T', 'i', 't', 'l', 'e'};
    DrawThemeTextAtPen(text); // outside drawing: nothing
    StDrawingPort current(&port);
    port.MoveTo(50, 100);
    DrawThemeTextAtPen(text);
    ASSERT_EQ(port.mDrawn.size(), 1u);
    const STextExtent extent = MeasureText("Title", port.GetTextFace());
    EXPECT_EQ(port.mDrawn[0].text, "Title");
    EXPECT_EQ(port.mDrawn[0].rect,
              MakeRect(50, 100 - extent.baseline - extent.height, 50 + extent.width, 100 - extent.baseline));
    EXPECT_LT(port.mDrawn[0].rect.top, 100);
    EXPECT_GT(port.mDrawn[0].rect.bottom, 100) << "the baseline lies on the pen, the descent below it";
}
