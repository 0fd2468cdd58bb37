// The Logging panel, headless: what it shows of a configuration and what it
// saves, the site-map suffixes as words, the agent menu with its import and
// revert, and the message window of the notice texts.

#include "CMiscPanel.h"
#include "CEditConfigurationWindow.h"
#include "CFPreferences.h"
#include "CMessageWindow.h"
#include "CoreFoundation.h"
#include "FileChooser.h"
#include "LPopupButton.h"
#include "LTabsControl.h"
#include "LTextEditView.h"
#include "Preferences.h"
#include "UserAgents.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using M = CMiscPanel;

// Sets every field this panel's tests compare to something other than what a fresh configuration
// holds, so a control that fails to show or store its field makes a comparison fail. That is why
// includeAll goes to false while the other switches go to true. The log folder is passed in
// because it lies inside the sandbox of the running test.
CConfiguration UnusualLoggingFields(const std::string& inLogFolder)
{
    CConfiguration c;
    CMiscSettings& m = c.misc;
    m.logFolder = inLogFolder.c_str();
    m.generateSiteMap = true;
    m.siteMapFormat = 3;
    m.siteMapSuffixMode = 2;
    m.extractEmailAddresses = true;
    m.collectPages = true;
    m.generateLog = true;
    m.offsiteLinks = true;
    m.errorLinks = true;
    m.generateEmail = true;
    // Order matters: the panel has to show the two entries as ".jpg .png", and the saved bytes
    // depend on it as well.
    m.siteMapSuffixes.Append(".jpg");
    m.siteMapSuffixes.Append(".png");
    m.includeAll = false;
    m.userAgent = "Agent/1.0";
    m.mailTo = "me@example.org";
    m.mailServer = "smtp.example.org";
    m.replyTo = "noreply@example.org";
    m.startMessage = "Starting.";
    m.finishMessage = "Finished.";
    return c;
}

class MiscPanelTest : public EditorWindowFixture
{
protected:
    // The base class goes first because mSandbox is used below. The agent list lives outside any
    // window, so a list imported by an earlier test has to be dropped here, or the menu tests
    // would start from the wrong items.
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        RevertToDefaultUserAgents();
        // The number of the Logging tab. It goes into the preference for the last pane, which
        // makes a new editor open on this panel without a tab click; OpenLogging relies on that.
        const SInt16 logging = 6;
        // CFNumberCreate reads the value through the pointer, so the type constant must match the
        // SInt16 variable.
        CFRef<CFNumberRef> tab(CFNumberCreate(nullptr, kCFNumberSInt16Type, &logging));
        CFPreferencesSetAppValue(CFStringMakeConstant(kPrefLastConfigurationPane), tab,
                                 kCFPreferencesCurrentApplication);
        mLogFolder = (mSandbox.Root() / "logs").string();
    }

    // Checks with EXPECT, since ASSERT cannot be used in a function that returns a value. It may
    // therefore return null, and each caller has to assert the pointer before using it.
    CEditConfigurationWindow* OpenLogging(const std::string& inName)
    {
        CEditConfigurationWindow* editor = OpenEditor(inName);
        EXPECT_NE(editor, nullptr);
        EXPECT_NE(editor ? dynamic_cast<CMiscPanel*>(editor->GetInstalledPanel()) : nullptr, nullptr);
        return editor;
    }
    // Returns the item texts in menu order with the separator as "-". Item numbers for Choose
    // count from 1 and include the separator, so the text at index 6 is item 7.
    static std::vector<std::string> AgentItems(LWindow* inWindow)
    {
        std::vector<std::string> items;
        for (const LMenu::SItem& item :
             inWindow->FindPaneByIDAs<LPopupButton>(M::kAgentMenu)->GetMenu()->GetItems())
            items.push_back(item.text);
        return items;
    }
    // The agent menu takes the choice and shows none afterwards.
    static void Choose(LWindow* inWindow, PaneIDT inPopup, SInt16 inItem)
    {
        auto* popup = inWindow->FindPaneByIDAs<LPopupButton>(inPopup);
        // The result of ChooseItem has to be false for the agent menu, which keeps no choice, and
        // true for the other popups, which take a new value.
        EXPECT_EQ(popup->ChooseItem(inItem), inPopup != M::kAgentMenu);
    }
    // The pane has to exist in the window, as the pointer is used without a check.
    static bool Enabled(LWindow* inWindow, PaneIDT inPane)
    {
        return inWindow->FindPaneByID(inPane)->IsEnabled();
    }
    // Imports the file's bytes through the panel's button.
    void Import(LWindow* inWindow, const std::string& inBytes)
    {
        const auto path = mSandbox.Root() / "agents.txt";
        WriteBytes(path, inBytes);
        // Replaces the file dialog with an answer that names the written file. The lambda holds
        // path by reference, so the previous chooser must be put back before this method returns.
        const FileChooser previous = SetFileChooser([&](const SFileChooserRequest&)
                                                    { return std::optional<std::string>(path.string()); });
        Click(inWindow, M::kImportAgents);
        SetFileChooser(previous);
    }

    std::string mLogFolder;
};

TEST_F(MiscPanelTest, ThePanelShowsEveryLoggingFieldAndSavesWhatTheUserEnters)
{
    // First half: a configuration written by code is loaded and must appear in the controls.
    // Second half: the same values go in through the controls of a new configuration. Comparing
    // the two files then covers both directions.
    SaveNamed(UnusualLoggingFields(mLogFolder), "Shown");
    CEditConfigurationWindow* editor = OpenLogging("Shown");
    ASSERT_NE(editor, nullptr);
    // This table serves twice, as the expected texts of the first editor and as the input typed
    // into the second.
    const std::pair<PaneIDT, std::string> texts[] = {
        {M::kLogFolder, mLogFolder},          {M::kSuffixes, ".jpg .png"},
        {M::kUserAgent, "Agent/1.0"},         {M::kMailTo, "me@example.org"},
        {M::kMailServer, "smtp.example.org"}, {M::kReplyTo, "noreply@example.org"},
    };
    for (const auto& [pane, text] : texts)
        EXPECT_EQ(PaneText(editor, pane), text) << pane;
    // Check boxes hold 1 or 0. The two popups hold the number stored in the configuration, so
    // siteMapFormat 3 is value 3.
    const std::pair<PaneIDT, SInt32> values[] = {
        {M::kSiteMap, 1},      {M::kSiteMapFormat, 3}, {M::kSuffixMode, 2},   {M::kEmailAddresses, 1},
        {M::kCollectPages, 1}, {M::kGenerateLog, 1},   {M::kOffsiteLinks, 1}, {M::kErrorLinks, 1},
        {M::kSendNotices, 1},  {M::kIncludeAll, 0},
    };
    for (const auto& [pane, value] : values)
        EXPECT_EQ(editor->FindPaneByID(pane)->GetValue(), value) << pane;
    // The log folder field has the keyboard focus as soon as the panel is open.
    EXPECT_EQ(LCommander::GetTarget(), editor->FindPaneByIDAs<LEditText>(M::kLogFolder));
    editor->AttemptClose(); // unchanged: no question
    EXPECT_FALSE(IsOpen(editor));

    // The same values entered by the user give the same file.
    editor = OpenLogging("Entered");
    ASSERT_NE(editor, nullptr);
    for (const auto& [pane, text] : texts)
        Type(editor, pane, text);
    // A click toggles a box, so this works only from the defaults: kIncludeAll starts on and ends
    // at 0, the others start off and end at 1. Running it on the "Shown" configuration would give
    // the opposite of each.
    for (PaneIDT box : {M::kSiteMap, M::kEmailAddresses, M::kCollectPages, M::kGenerateLog, M::kOffsiteLinks,
                        M::kErrorLinks, M::kSendNotices, M::kIncludeAll})
        Click(editor, box);
    Choose(editor, M::kSiteMapFormat, 3);
    Choose(editor, M::kSuffixMode, 2);
    // The notice texts have no field on the panel itself and are reached only through the message
    // window. Each round must end with OK, because both edit buttons stay disabled while a window
    // is open.
    for (auto [button, text] :
         {std::pair{M::kEditStart, "Starting."}, std::pair{M::kEditFinish, "Finished."}})
    {
        Click(editor, button);
        CMessageWindow* window = static_cast<CMiscPanel*>(editor->GetInstalledPanel())->GetMessageWindow();
        ASSERT_NE(window, nullptr);
        window->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID)->SetTextPtr(text);
        Click(window, CMessageWindow::kOKID);
    }
    // The answer is queued before the close, since the save question is asked and answered inside
    // AttemptClose.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_FALSE(IsOpen(editor));
    // Comparing bytes also catches differences in fields that the tables above do not list, such
    // as the two notice texts.
    EXPECT_EQ(FileBytes("Entered"), FileBytes("Shown"));
}

TEST_F(MiscPanelTest, SuffixesAreWordsSplitAtSpaces)
{
    CEditConfigurationWindow* editor = OpenLogging("Words");
    ASSERT_NE(editor, nullptr);
    // Leading, repeated and trailing spaces must not produce empty words, so this text gives
    // exactly two.
    Type(editor, M::kSuffixes, "  .gif   .tiff ");
    // Passes the field's text into the edited configuration, which is read next; nothing is saved
    // to disk.
    editor->GetInstalledPanel()->StoreControls();
    std::vector<std::string> words;
    for (const CFixedString256& word : editor->GetEdited().misc.siteMapSuffixes)
        words.emplace_back(word.c_str());
    EXPECT_EQ(words, (std::vector<std::string>{".gif", ".tiff"}));
    // Deleting the editor directly skips the question about unsaved changes that AttemptClose
    // would ask.
    delete editor;
}

TEST_F(MiscPanelTest, TheAgentMenuFillsTheFieldAndImportAndRevertChangeItsList)
{
    CEditConfigurationWindow* editor = OpenLogging("Agents");
    ASSERT_NE(editor, nullptr);
    // The product's own agent is item 1 and the separator item 2, so the listed agents start at
    // item 3 and the last of the five is item 7.
    EXPECT_EQ(AgentItems(editor),
              (std::vector<std::string>{"Quillfin", "-", "Chrome (Linux)", "Firefox (Linux)",
                                        "Firefox (Windows)", "Safari (macOS)", "Wget"}));
    EXPECT_FALSE(Enabled(editor, M::kRevertAgents));
    Choose(editor, M::kAgentMenu, 7);
    EXPECT_EQ(PaneText(editor, M::kUserAgent), "Wget/1.21.3");
    // The menu shows no agent as chosen, so the same one can be chosen again.
    Type(editor, M::kUserAgent, "typed");
    Choose(editor, M::kAgentMenu, 7);
    EXPECT_EQ(PaneText(editor, M::kUserAgent), "Wget/1.21.3");
    Choose(editor, M::kAgentMenu, 1);
    EXPECT_EQ(PaneText(editor, M::kUserAgent), "Quillfin/4.2 (X11; Linux; en)");

    // Traced by line: Alpha gives Alpha/1; the blank line is skipped; the two tabs after Beta
    // count as one break and "extra" is dropped; the second Alpha loses to the first; the line
    // without a tab is skipped. Two agents remain, as items 3 and 4.
    Import(editor, "Alpha\tAlpha/1\r\n\r\nBeta\t\tBeta/2\textra\r\nAlpha\tAlpha/3\nNo tab here\n");
    EXPECT_EQ(AgentItems(editor), (std::vector<std::string>{"Quillfin", "-", "Alpha", "Beta"}));
    EXPECT_TRUE(Enabled(editor, M::kRevertAgents));
    Choose(editor, M::kAgentMenu, 3);
    EXPECT_EQ(PaneText(editor, M::kUserAgent), "Alpha/1");
    Choose(editor, M::kAgentMenu, 4);
    EXPECT_EQ(PaneText(editor, M::kUserAgent), "Beta/2");

    // A panel built again finds the imported list and can revert it.
    editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(1);
    // Leaving tab 6 and coming back builds a new panel, so the button looked up below is a
    // different object from the one used before.
    editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(6);
    EXPECT_TRUE(Enabled(editor, M::kRevertAgents));
    // Revert asks first. Cancel must keep the imported list, and only OK brings back the built-in
    // one.
    AnswerWith(msg_Cancel);
    Click(editor, M::kRevertAgents);
    EXPECT_TRUE(HasImportedUserAgents());
    AnswerWith(msg_OK);
    Click(editor, M::kRevertAgents);
    EXPECT_FALSE(HasImportedUserAgents());
    EXPECT_FALSE(Enabled(editor, M::kRevertAgents));
    // Seven again: the product, the separator and the five built-in agents.
    EXPECT_EQ(AgentItems(editor).size(), 7u);

    // A file with no line holding a tab: only the product is offered.
    Import(editor, "nothing to see\n");
    // An import without a usable line still replaces the built-in list instead of leaving it in
    // place.
    EXPECT_EQ(AgentItems(editor), (std::vector<std::string>{"Quillfin", "-"}));
    delete editor;
}

// Calls the parser directly, without a window, so each rule about line ends, tabs, duplicates and
// length can be checked alone.
TEST_F(MiscPanelTest, ImportedListsAreReadLineByLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    // Longer than a line may be. "L" and the tab take 2 of the 255 bytes kept, which leaves 253 of
    // these characters.
    const std::string longAgent(300, 'x');
    // The last case gives no entries: "alone" has no tab, a line of just a tab has no parts, and
    // the leading tab before "only" is skipped, leaving one part.
    const Case cases[] = {
        {"CR LF and blank lines", "A\ta\r\n\r\nB\tb\r\n", {{"A", "a"}, {"B", "b"}}},
        {"CR only, no end", "A\ta\rB\tb", {{"A", "a"}, {"B", "b"}}},
        {"leading and doubled tabs", "\t\tA\t\t\ta\tmore\n", {{"A", "a"}}},
        {"the first of a name wins", "A\tfirst\nA\tsecond\n", {{"A", "first"}}},
        {"a line keeps 255 bytes", "L\t" + longAgent + "\n", {{"L", std::string(253, 'x')}}},
        {"lines without two parts", "alone\n\t\n\tonly\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUserAgentList(c.text), c.entries) << c.name;
}

// Follows the window through its three endings: cancelled by the close box, accepted with OK, and
// removed along with its panel. Only OK may change the configuration.
TEST_F(MiscPanelTest, TheMessageWindowEditsANoticeTextUntilItsPanelGoes)
{
    CConfiguration configuration;
    configuration.misc.startMessage = "Old start.";
    SaveNamed(configuration, "Notices");
    CEditConfigurationWindow* editor = OpenLogging("Notices");
    ASSERT_NE(editor, nullptr);
    auto* panel = static_cast<CMiscPanel*>(editor->GetInstalledPanel());

    Click(editor, M::kEditStart);
    CMessageWindow* window = panel->GetMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDescriptorText(), "Edit Start Message");
    EXPECT_EQ(window->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID)->GetText(), "Old start.");
    // Both buttons are disabled, not just the one clicked, so a panel has at most one message
    // window at a time.
    EXPECT_FALSE(Enabled(editor, M::kEditStart));
    EXPECT_FALSE(Enabled(editor, M::kEditFinish));
    window->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID)->SetTextPtr("Discarded.");
    window->AttemptClose(); // the close box cancels
    // The panel forgets the window at once, before the window object itself is gone.
    EXPECT_EQ(panel->GetMessageWindow(), nullptr);
    EXPECT_TRUE(Enabled(editor, M::kEditStart));
    EXPECT_STREQ(editor->GetEdited().misc.startMessage.c_str(), "Old start.");
    // The closed window is disposed of through gCleanupList, so the test empties that list itself
    // before checking that the window is gone.
    gCleanupList.DeleteAll();
    EXPECT_FALSE(IsOpen(window));

    Click(editor, M::kEditFinish);
    window = panel->GetMessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetDescriptorText(), "Edit Finish Message");
    // The carriage return between the two lines has to reach the configuration unchanged.
    window->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID)->SetTextPtr("New finish.\rSecond line.");
    Click(window, CMessageWindow::kOKID);
    // OK writes the text straight into the edited configuration; no StoreControls call is needed.
    EXPECT_STREQ(editor->GetEdited().misc.finishMessage.c_str(), "New finish.\rSecond line.");

    // Another tab takes the panel away and its open window with it, text untaken.
    Click(editor, M::kEditStart);
    window = panel->GetMessageWindow();
    ASSERT_NE(window, nullptr);
    window->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID)->SetTextPtr("Lost.");
    // The variable panel must not be used after this line, as the panel it points to goes with the
    // tab change.
    editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(1);
    // Here the window is gone immediately, without emptying gCleanupList as after the close box.
    EXPECT_FALSE(IsOpen(window));
    EXPECT_STREQ(editor->GetEdited().misc.startMessage.c_str(), "Old start.");
    delete editor;
}
} // namespace
