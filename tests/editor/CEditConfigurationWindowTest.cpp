// The configuration editor, headless: what the General panel shows of a
// configuration and what it saves (byte for byte in the file), the panel's
// dependent boxes, the close question only on a change, "Default", a save that
// fails, the remembered tab, and the help pages.

#include "CEditConfigurationWindow.h"
#include "CEditConfigurationPanel.h"
#include "CFPreferences.h"
#include "CGeneralPanel.h"
#include "CHostsTable.h"
#include "CHostsWindow.h"
#include "ConfigurationWindowLinks.h"
#include "CoreFoundation.h"
#include "EditorTabs.h"
#include "FileChooser.h"
#include "LTabsControl.h"
#include "Preferences.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace
{
using G = CGeneralPanel;

// A configuration whose every General field differs from the defaults.
CConfiguration UnusualGeneralFields()
{
    // Several tests lean on these values: one reads them in the panel, another enters them by hand
    // and compares the file bytes. A value changed here must be changed in both. Fields not set
    // here keep their defaults.
    CConfiguration c;
    c.directoryDepth = 7;
    c.linkDepth = 3;
    c.pauseSeconds = 2;
    c.yieldQuantum = 25;
    c.timeout = 45;
    c.saveAction = 0;
    c.allowSecondaryDomains = true;
    c.removeJavaScript = true;
    c.useCookies = false;
    c.checkFileModificationDates = true;
    c.useServerContentType = true;
    c.ignoreDynamicURLs = true;
    c.grabOffsiteURLs = true;
    c.remapURLs = true;
    c.remapAllPHP = false;
    c.relinkURLs = true;
    c.checkForRedirection = false;
    c.remapSecondaryDomains = true;
    c.crawlSecondaryDomains = true;
    c.setExtensionFromContentType = false;
    c.alwaysUseExtension = true;
    c.extension = ".htm";
    c.indexFilename = "default.html";
    // The accented letter is written as its two UTF-8 bytes. With the space it checks that such a
    // path passes unchanged through both the field and the file.
    c.localPath = "/srv/mirror/caf\xC3\xA9 sites";
    // The function is called on the spot, so a finished list is handed over. A later test relies
    // on the host count being 1.
    c.SetOffsiteHosts(
        []
        {
            CFixedStringList hosts;
            hosts.Append("cdn.example.net");
            return hosts;
        }());
    return c;
}

// Null removes the preference. The value is synchronized at once, so an editor opened afterwards
// finds it.
void SetLastPane(CFPropertyListRef inValue)
{
    CFPreferencesSetAppValue(CFStringMakeConstant(kPrefLastConfigurationPane), inValue,
                             kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

// Gives 0 when the preference is absent or is not a number, so 0 can stand for no remembered tab.
SInt32 LastPane()
{
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(CFStringMakeConstant(kPrefLastConfigurationPane),
                                                             kCFPreferencesCurrentApplication));
    SInt32 tab = 0;
    // A preference can hold other types, such as a string, and CFNumberGetValue may be given only
    // a number.
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value.Get()), kCFNumberSInt32Type, &tab);
    return tab;
}

class EditConfigurationWindowTest : public EditorWindowFixture
{
protected:
    // Forgets the remembered tab after the base set-up. Otherwise a tab left by an earlier test
    // could be on show, and the General controls that most tests look up would not be there.
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        SetLastPane(nullptr);
    }

    // The control's value (boxes) or text (fields).
    static std::variant<SInt32, std::string> Shown(LWindow* inWindow, PaneIDT inPane)
    {
        // Text fields are tried first, because their content is text and not a value. A missing
        // pane gives -1, which no expected value equals.
        LPane* pane = inWindow->FindPaneByID(inPane);
        if (auto* field = dynamic_cast<LEditText*>(pane))
            return field->GetText();
        return pane ? pane->GetValue() : -1;
    }
    // A missing pane counts as not enabled.
    static bool Enabled(LWindow* inWindow, PaneIDT inPane)
    {
        LPane* pane = inWindow->FindPaneByID(inPane);
        return pane && pane->IsEnabled();
    }
};

TEST_F(EditConfigurationWindowTest, TheGeneralPanelShowsEveryFieldAndClosesUnaskedWhenNothingChanged)
{
    // The file must exist before the editor opens, because opening is what reads it.
    SaveNamed(UnusualGeneralFields(), "Site");
    CEditConfigurationWindow* editor = OpenEditor("Site");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetDescriptorText(), "Site");
    EXPECT_EQ(editor->GetInstalledPanelID(), 2101);
    ASSERT_NE(dynamic_cast<CGeneralPanel*>(editor->GetInstalledPanel()), nullptr);

    using Value = std::variant<SInt32, std::string>;
    // Quoted values become the text alternative and plain numbers the number alternative. Two
    // variants with different alternatives are unequal, so a box found in place of a field fails
    // even if its value looks alike.
    const std::pair<PaneIDT, Value> shown[] = {
        {G::kDirectoryDepth, "7"},
        {G::kLinkDepth, "3"},
        {G::kPause, "2"},
        {G::kYieldRate, "25"},
        {G::kTimeout, "45"},
        {G::kSave, 0},
        {G::kSecondaryDomains, 1},
        {G::kRemoveJavaScript, 1},
        {G::kCookies, 0},
        {G::kCheckDates, 1},
        {G::kServerContentType, 1},
        {G::kIgnoreDynamic, 1},
        {G::kGrabOffsite, 1},
        {G::kRemapURLs, 1},
        {G::kRemapPHP, 0},
        {G::kRelink, 1},
        {G::kCheckRedirection, 0},
        {G::kRemapSecondary, 1},
        {G::kCrawlSecondary, 1},
        {G::kExtensionFromMIME, 0},
        {G::kAlwaysUseExtension, 1},
        {G::kExtension, ".htm"},
        {G::kIndexName, "default.html"},
        {G::kDownloadFolder, "/srv/mirror/caf\xC3\xA9 sites"},
    };
    for (const auto& [pane, value] : shown)
    {
        SCOPED_TRACE(pane);
        EXPECT_EQ(Shown(editor, pane), value);
    }
    // The boxes that follow others are enabled as the boxes they follow say.
    for (PaneIDT pane : {G::kRemapSecondary, G::kCrawlSecondary, G::kHosts, G::kRemapPHP,
                         G::kExtensionFromMIME, G::kAlwaysUseExtension, G::kExtension, G::kCheckRedirection})
        EXPECT_TRUE(Enabled(editor, pane)) << pane;
    // The first field takes the keys.
    EXPECT_EQ(LCommander::GetTarget(), editor->FindPaneByIDAs<LEditText>(G::kDirectoryDepth));

    // Taken before closing, to show that an unasked close leaves the file's contents as they were.
    const std::string before = FileBytes("Site");
    editor->AttemptClose(); // no question: the script has no answer
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_TRUE(mModalTitles.empty());
    EXPECT_EQ(FileBytes("Site"), before);
}

TEST_F(EditConfigurationWindowTest, WhatTheUserEntersIsWhatTheFileHolds)
{
    // The file starts from the defaults, and the steps below bring it to the values of
    // UnusualGeneralFields.
    SaveNamed(CConfiguration(), "Site");
    CEditConfigurationWindow* editor = OpenEditor("Site");
    ASSERT_NE(editor, nullptr);
    Type(editor, G::kDirectoryDepth, "7");
    Type(editor, G::kLinkDepth, "3");
    Type(editor, G::kPause, "2");
    Type(editor, G::kYieldRate, "25");
    Type(editor, G::kTimeout, "45");
    // One click flips each box. The secondary domains box must come before the two boxes that
    // depend on it, since they are disabled while it is off. Remapping, relinking, the MIME box
    // and the suffix box are not clicked because their defaults already match the wanted record.
    for (PaneIDT box : {G::kSave, G::kSecondaryDomains, G::kRemoveJavaScript, G::kCookies,
                        G::kServerContentType, G::kIgnoreDynamic, G::kGrabOffsite, G::kRemapPHP,
                        G::kCheckRedirection, G::kRemapSecondary, G::kCrawlSecondary})
        Click(editor, box);
    // This box starts as the program's preference says, so it is clicked only when off and ends up
    // on either way.
    if (!GetCheckFileModificationDates())
        Click(editor, G::kCheckDates);
    Type(editor, G::kExtension, ".htm");
    Type(editor, G::kIndexName, "default.html");
    Type(editor, G::kDownloadFolder, "/srv/mirror/caf\xC3\xA9 sites");
    // The hosts come from the sheet.
    CHostsWindow* sheet = editor->OpenHostsSheet();
    // DoAdd makes the row that StoreHost then fills as row 1, so their order matters. Closing the
    // sheet hands the list to the editor.
    ASSERT_NE(sheet, nullptr);
    sheet->DoAdd();
    sheet->GetTable()->StoreHost(1, "cdn.example.net");
    Click(sheet, CHostsWindow::kCloseButtonID);

    // The answer is queued first, because the question is asked and answered inside the close
    // command.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->ProcessCommand(4); // Close
    EXPECT_FALSE(IsOpen(editor));
    // Exactly one dialog means that the question came and no failure notice followed it.
    ASSERT_EQ(mModalTitles.size(), 1u);
    EXPECT_EQ(mModalTitles[0], "Save Changes?");

    // Both files come from complete records, so comparing bytes also covers what the General panel
    // does not show.
    SaveNamed(UnusualGeneralFields(), "Expected");
    EXPECT_EQ(FileBytes("Site"), FileBytes("Expected"));
}

TEST_F(EditConfigurationWindowTest, NumberFieldsStoreWhatTheDecimalConversionMakesOfTheText)
{
    struct Case
    {
        const char* typed;
        SInt32 stored;
    };
    // Reading stops at the first character that is not a digit, so "40x" gives 40, and text
    // without leading digits gives 0. 123456 is above the upper limit and becomes 9999.
    const Case cases[] = {{"12", 12}, {"abc", 0}, {"", 0}, {"40x", 40}, {"123456", 9999}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Each pass writes the defaults again, so no case sees what the one before it typed.
        SaveNamed(CConfiguration(), "Numbers");
        CEditConfigurationWindow* editor = OpenEditor("Numbers");
        ASSERT_NE(editor, nullptr);
        Type(editor, G::kDirectoryDepth, c.typed);
        // Typing changes only the field; this call carries the number into the working copy that
        // is checked next.
        editor->GetInstalledPanel()->StoreControls();
        // The arrows keep the depth within their range.
        EXPECT_EQ(editor->GetEdited().directoryDepth, c.stored);
        // An answer is needed in each case, because none of the stored numbers equals the default
        // depth of 99 and the close question therefore comes.
        AnswerWith(CEditConfigurationWindow::msg_DontSave);
        editor->AttemptClose();
        EXPECT_FALSE(IsOpen(editor));
    }
}

TEST_F(EditConfigurationWindowTest, DependentBoxesFollowTheBoxesTheyDependOn)
{
    struct Expect
    {
        PaneIDT pane;
        SInt32 value; // -1: any
        bool enabled;
    };
    struct Case
    {
        const char* name;
        // Applied in order to a newly opened editor; the same box twice means off and on again, or
        // the reverse.
        std::vector<PaneIDT> clicks;
        std::vector<Expect> expected;
    };
    // By default remapping, relinking and the suffix box are on, while the MIME box, secondary
    // domains and offsite are off. One click on kRemapURLs therefore turns remapping off, and two
    // bring it back with the suffix box on and the MIME box off.
    const Case cases[] = {
        {"remapping off",
         {G::kRemapURLs},
         {{G::kExtensionFromMIME, 0, false},
          {G::kRemapPHP, -1, false},
          {G::kAlwaysUseExtension, 0, false},
          {G::kExtension, -1, false}}},
        {"remapping on again sets the suffix box, not the MIME box",
         {G::kRemapURLs, G::kRemapURLs},
         {{G::kExtensionFromMIME, 0, true},
          {G::kRemapPHP, -1, true},
          {G::kAlwaysUseExtension, 1, true},
          {G::kExtension, -1, true}}},
        {"the MIME box turns the suffix box off",
         {G::kExtensionFromMIME},
         {{G::kExtensionFromMIME, 1, true}, {G::kAlwaysUseExtension, 0, false}, {G::kExtension, -1, false}}},
        {"and back on",
         {G::kExtensionFromMIME, G::kExtensionFromMIME},
         {{G::kExtensionFromMIME, 0, true}, {G::kAlwaysUseExtension, 1, true}, {G::kExtension, -1, true}}},
        {"the suffix box alone",
         {G::kAlwaysUseExtension},
         {{G::kAlwaysUseExtension, 0, true}, {G::kExtension, -1, false}}},
        {"secondary domains on",
         {G::kSecondaryDomains, G::kRemapSecondary},
         {{G::kRemapSecondary, 1, true}, {G::kCrawlSecondary, 0, true}}},
        {"secondary domains off clears what follows",
         {G::kSecondaryDomains, G::kRemapSecondary, G::kSecondaryDomains},
         {{G::kRemapSecondary, 0, false}, {G::kCrawlSecondary, 0, false}}},
        {"relinking off", {G::kRelink}, {{G::kCheckRedirection, 0, false}}},
        {"relinking on again", {G::kRelink, G::kRelink}, {{G::kCheckRedirection, 0, true}}},
        {"offsite on", {G::kGrabOffsite}, {{G::kHosts, -1, true}}},
        {"offsite off", {G::kGrabOffsite, G::kGrabOffsite}, {{G::kHosts, -1, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // No file has this name, so each case opens on the defaults.
        CEditConfigurationWindow* editor = OpenEditor("Rules");
        ASSERT_NE(editor, nullptr);
        for (PaneIDT pane : c.clicks)
            Click(editor, pane);
        for (const Expect& e : c.expected)
        {
            SCOPED_TRACE(e.pane);
            if (e.value >= 0)
            {
                EXPECT_EQ(editor->FindPaneByID(e.pane)->GetValue(), e.value);
            }
            EXPECT_EQ(Enabled(editor, e.pane), e.enabled);
        }
        // Deleting goes round AttemptClose, so the changed boxes raise no question that would need
        // an answer.
        delete editor;
    }
}

TEST_F(EditConfigurationWindowTest, AnEmptyExtensionIsRefilledOnlyWhenABoxAsksForOne)
{
    CConfiguration empty;
    // The suffix box stays on by default, so the panel opens with that box on and no suffix.
    // Merely filling the panel must not put one in.
    empty.extension = "";
    SaveNamed(empty, "Empty");
    CEditConfigurationWindow* editor = OpenEditor("Empty");
    ASSERT_NE(editor, nullptr);
    // The record's text is set last while filling.
    EXPECT_EQ(PaneText(editor, G::kExtension), "");
    // The first click turns remapping off. The second turns it on, which sets the suffix box, and
    // that box then fills the empty field with .html.
    Click(editor, G::kRemapURLs);
    Click(editor, G::kRemapURLs);
    EXPECT_EQ(PaneText(editor, G::kExtension), ".html");

    // Turning the offsite box off keeps the host list.
    CConfiguration hosts = UnusualGeneralFields();
    SaveNamed(hosts, "Hosts");
    CEditConfigurationWindow* second = OpenEditor("Hosts");
    ASSERT_NE(second, nullptr);
    // Offsite grabbing is on in this record, so one click turns it off.
    Click(second, G::kGrabOffsite);
    second->GetInstalledPanel()->StoreControls();
    EXPECT_FALSE(second->GetEdited().grabOffsiteURLs);
    EXPECT_EQ(second->GetEdited().offsiteHostCount, 1);
    delete editor;
    delete second;
}

TEST_F(EditConfigurationWindowTest, TheCloseQuestionComesOnlyWithChangesAndItsAnswersDoWhatTheySay)
{
    CConfiguration original;
    original.linkDepth = 4;
    SaveNamed(original, "Site");
    const std::string before = FileBytes("Site");

    // Cancel keeps the window and the change; a second close asks again.
    CEditConfigurationWindow* editor = OpenEditor("Site");
    ASSERT_NE(editor, nullptr);
    // The working copy takes over typed text when the panel is stored, as happens on closing or
    // changing tabs.
    Type(editor, G::kLinkDepth, "9");
    AnswerWith(msg_Cancel);
    editor->AttemptClose();
    // A fatal check, because the lines below use the window and it would be gone if Cancel had
    // closed it.
    ASSERT_TRUE(IsOpen(editor));
    EXPECT_EQ(PaneText(editor, G::kLinkDepth), "9");
    AnswerWith(CEditConfigurationWindow::msg_DontSave);
    editor->ProcessCommand(4);
    EXPECT_FALSE(IsOpen(editor));
    // One question for each of the two closes. The Close command takes the same way as
    // AttemptClose.
    EXPECT_EQ(mModalTitles.size(), 2u);
    EXPECT_EQ(FileBytes("Site"), before);

    // A change made on one tab survives another tab and is saved.
    editor = OpenEditor("Site");
    ASSERT_NE(editor, nullptr);
    Type(editor, G::kLinkDepth, "9");
    // Changing tabs stores the General panel before another takes its place; without that the
    // typed 9 would be lost with its field.
    editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(3);
    EXPECT_EQ(editor->GetInstalledPanelID(), 2103);
    EXPECT_EQ(editor->GetEdited().linkDepth, 9);
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_EQ(LoadNamed("Site").linkDepth, 9);
}

TEST_F(EditConfigurationWindowTest, ARobotsSwitchTheEditorCannotShowIsWrittenBackAsOff)
{
    CConfiguration robots;
    robots.useRobotsTxt = true;
    SaveNamed(robots, "Robots");
    CEditConfigurationWindow* editor = OpenEditor("Robots");
    ASSERT_NE(editor, nullptr);
    // Nothing is typed here. The question comes because the record to be saved has the switch off
    // while the one read from the file has it on.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_EQ(mModalTitles.size(), 1u);
    EXPECT_FALSE(LoadNamed("Robots").useRobotsTxt);
}

TEST_F(EditConfigurationWindowTest, DefaultShowsTheDefaultsAndIsNeverWritten)
{
    CEditConfigurationWindow* editor = OpenEditor("Default");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(PaneText(editor, G::kDirectoryDepth), "99");
    EXPECT_EQ(PaneText(editor, G::kIndexName), "Index.html");
    // Without a change the close would ask nothing and the save would not be tried.
    Type(editor, G::kLinkDepth, "5");
    // Answers are used in the order they are queued: first the close question, then the notice
    // that the save brings up.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    AnswerAlert(); // the notice
    editor->AttemptClose();
    // The window closes although nothing was written, unlike after a save that fails.
    EXPECT_FALSE(IsOpen(editor));
    ASSERT_EQ(mModalTexts.size(), 2u);
    EXPECT_NE(mModalTexts[1].find("Default"), std::string::npos) << mModalTexts[1];
    EXPECT_TRUE(std::filesystem::is_empty(ConfigurationsFolder()));
}

// A grabber window's "edit configuration" button: the editor on the window's
// configuration, as a subcommander of that window; no name, no editor.
TEST_F(EditConfigurationWindowTest, AWindowsEditButtonOpensTheEditorUnderThatWindow)
{
    SaveNamed(UnusualGeneralFields(), "Site");
    // Held by a pointer so that the test can destroy it while the editor is still open.
    auto window = std::make_unique<LCommander>(&mApp); // stands in for a grabber window
    // The cast gives both list elements the same type; a bare nullptr next to a string literal
    // would not compile here.
    for (const char* name : {static_cast<const char*>(nullptr), ""})
    {
        EditConfigurationOfWindow(name, window.get());
        EXPECT_TRUE(LWindow::GetWindowList().empty());
    }
    EditConfigurationOfWindow("Site", window.get());
    ASSERT_EQ(LWindow::GetWindowList().size(), 1u);
    auto* editor = dynamic_cast<CEditConfigurationWindow*>(LWindow::GetWindowList().front());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetDescriptorText(), "Site");
    EXPECT_EQ(editor->GetSuperCommander(), window.get());
    EXPECT_EQ(PaneText(editor, G::kDirectoryDepth), "7");
    // The editor goes with its window.
    window.reset();
    // A commander deletes its subcommanders when it is destroyed, so the editor is already gone
    // and must not be deleted here as well.
    EXPECT_TRUE(LWindow::GetWindowList().empty());
}

TEST_F(EditConfigurationWindowTest, ASaveThatFailsIsReportedAndKeepsTheWindowWithItsChanges)
{
    // Opened while the name is still free; the folder made below then blocks the save and not the
    // opening.
    CEditConfigurationWindow* editor = OpenEditor("Blocked");
    ASSERT_NE(editor, nullptr);
    Type(editor, G::kLinkDepth, "5");
    // Something that is not a file has taken the configuration's name.
    std::filesystem::create_directory(ConfigurationsFolder() / "Blocked");
    AnswerWith(CEditConfigurationWindow::msg_Save);
    AnswerAlert();
    editor->AttemptClose();
    ASSERT_TRUE(IsOpen(editor));
    ASSERT_EQ(mModalTexts.size(), 2u);
    EXPECT_EQ(mModalTexts[1], "The configuration \"Blocked\" could not be saved.");
    EXPECT_EQ(PaneText(editor, G::kLinkDepth), "5");
    // The saved record must stay the old one after a failure. If it took over the change, the next
    // close would ask nothing and the 5 would be lost.
    EXPECT_FALSE(editor->GetEdited().Equals(editor->GetSaved()));
}

TEST_F(EditConfigurationWindowTest, AFileWithAPathTooLongOpensWithAWordAndANameWithoutAFileCreatesNone)
{
    // Written as raw bytes to control the exact text. Each entry ends with the byte A5 and a
    // carriage return, and the path is 3001 characters long with its slash.
    WriteBytes(ConfigurationsFolder() / "Long",
               "linkDepth 4\xA5\rlocalPath /" + std::string(3000, 'a') + "\xA5\r");
    // Queued before opening, because the alert comes up while OpenEditor is still running.
    AnswerAlert();
    CEditConfigurationWindow* editor = OpenEditor("Long");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(mModalTexts.size(), 1u);
    EXPECT_EQ(mModalTexts[0], "A path in this configuration is too long and was left out.");
    // The other entries are still read. The long path is left out whole, not cut short, so its
    // field is empty.
    EXPECT_EQ(PaneText(editor, G::kLinkDepth), "4");
    EXPECT_EQ(PaneText(editor, G::kDownloadFolder), "");

    CEditConfigurationWindow* fresh = OpenEditor("Fresh");
    ASSERT_NE(fresh, nullptr);
    // Opening a name without a file shows the defaults and writes nothing until a save.
    EXPECT_FALSE(FileExists("Fresh"));
    EXPECT_TRUE(fresh->GetEdited().Equals(CConfiguration()));
}

TEST_F(EditConfigurationWindowTest, TheRememberedTabOpensAfterTheGeneralPanelAndTheShownTabIsRemembered)
{
    struct Case
    {
        const char* name;
        // Holds its own reference to the preference value; an empty one stands for no preference
        // at all.
        CFRef<CFPropertyListRef> stored;
        ResIDT panel;
    };
    const SInt16 three = 3;
    const SInt16 nine = 9;
    Case cases[] = {
        {"absent", CFRef<CFPropertyListRef>(), 2101},
        {"not a number", CFRef<CFPropertyListRef>(CFSTR("three")), 2101},
        {"out of range", CFRef<CFPropertyListRef>(CFNumberCreate(nullptr, kCFNumberSInt16Type, &nine)), 2101},
        {"the third tab", CFRef<CFPropertyListRef>(CFNumberCreate(nullptr, kCFNumberSInt16Type, &three)),
         2103},
    };
    // CFSTR returns a string that the caller does not own, while CFRef releases what it holds. The
    // extra retain balances that release.
    if (cases[1].stored)
        CFRetain(cases[1].stored);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Must come before the opening, which reads the preference. It is set on each pass because
        // an editor leaves its own shown tab there.
        SetLastPane(c.stored.Get());
        CEditConfigurationWindow* editor = OpenEditor("Tabs");
        ASSERT_NE(editor, nullptr);
        // Unusable values fall back to the General panel, 2101, while a stored 3 leads to 2103.
        EXPECT_EQ(editor->GetInstalledPanelID(), c.panel);
        delete editor;
    }
    // An empty panel for a layout that is not part of the program: no controls.
    CEditConfigurationWindow* editor = OpenEditor("Tabs");
    ASSERT_NE(editor, nullptr);
    editor->InstallSamplePanel(2199);
    EXPECT_TRUE(editor->GetInstalledPanel()->GetSubPanes().empty());
    // Tab 5 is chosen while the empty panel is installed, so changing tabs must also work from a
    // panel without controls.
    editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(5);
    delete editor;
    // Read after the editor is gone, so this is what the next editor would start from.
    EXPECT_EQ(LastPane(), 5);
}

TEST_F(EditConfigurationWindowTest, HelpOpensThePanelsPageOrTheEditorsWhenThatCannotOpen)
{
    CEditConfigurationWindow* editor = OpenEditor("Help");
    ASSERT_NE(editor, nullptr);
    Click(editor, CEditConfigurationWindow::kHelpButtonID);
    editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(4);
    // Makes this one page fail to open. The attempt is still recorded, so two clicks give three
    // entries: General's page, the page that failed, and the editor's own page in its place.
    mMissingHelpPage = "PositiveFiltersPanel.html";
    Click(editor, CEditConfigurationWindow::kHelpButtonID);
    EXPECT_EQ(mHelpPages, (std::vector<std::string>{"GeneralPanel.html", "PositiveFiltersPanel.html",
                                                    "ConfigurationEditorWindow.html"}));
    std::string tag;
    EXPECT_TRUE(editor->GetHelpTag(CEditConfigurationWindow::kHelpButtonID, tag));
    EXPECT_EQ(tag, "Help for this pane");
    delete editor;
}

TEST_F(EditConfigurationWindowTest, EachTabShowsItsOwnHelpTagAndTheRestOfTheTabsNone)
{
    CEditConfigurationWindow* editor = OpenEditor("Tags");
    ASSERT_NE(editor, nullptr);
    auto* tabs = editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID);
    // Where the toolkit drew the tabs: a row along the control's top.
    Rect frame;
    tabs->CalcPortFrameRect(frame);
    std::vector<Rect> frames;
    // Seven tabs, 100 apart and 96 wide: the first spans left + 4 to left + 100, the next starts
    // at left + 104, and so on. Gaps of 4 remain between them.
    for (SInt32 i = 0; i < 7; ++i)
        frames.push_back(
            MakeRect(frame.left + 4 + 100 * i, frame.top + 2, frame.left + 100 * (i + 1), frame.top + 30));
    // Nothing is drawn in a headless run, so the test supplies the frames itself.
    tabs->SetTabFrames(frames);
    // Takes a point in the window's port coordinates and turns it into a global one, which
    // ProvideHelpContent expects. The result "(none)" keeps no content apart from a tag with empty
    // text.
    const auto tagAt = [&](SInt16 inH, SInt16 inV) -> std::string
    {
        // A Point holds the vertical coordinate first, so the arguments are swapped here.
        Point global{inV, inH};
        editor->PortToGlobalPoint(global);
        SInt16 provided = 0;
        SHelpContent content;
        EXPECT_EQ(editor->ProvideHelpContent(global, kHMSupplyContent, provided, content), noErr);
        return provided == kHMContentProvided ? content.text : "(none)";
    };
    // 550 lies between 504 and 600, which is the sixth tab.
    EXPECT_EQ(tagAt(frame.left + 550, frame.top + 10),
              "Turn on logging, site map generation and spoofing (i.e. specify a user-agent.)");
    EXPECT_EQ(tagAt(frame.left + 50, frame.top + 10), FindEditorTab(1)->helpText);
    // Between two tabs, and over the rest of the control: nothing.
    EXPECT_EQ(tagAt(frame.left + 102, frame.top + 10), "(none)");
    // Six from the left is within the first tab's width, so only the height decides: the tabs end
    // 30 below the top.
    EXPECT_EQ(tagAt(frame.left + 6, frame.bottom - 6), "(none)");
    // The panel's own panes give the panel's tags.
    editor->FindPaneByID(G::kTimeout)->CalcPortFrameRect(frame);
    // The frame now holds the timeout field's rectangle, no longer that of the tabs.
    EXPECT_EQ(tagAt(frame.left + 4, frame.top + 4),
              "Abort the request if the server does not respond after this number of seconds.");
    delete editor;
}

TEST_F(EditConfigurationWindowTest, TheFolderButtonStartsAtTheShownFolderAndTakesTheChosenOne)
{
    const std::filesystem::path start = mSandbox.Root() / "start";
    // The folder must exist, because a path that leads to no folder is not passed on as the
    // starting place.
    std::filesystem::create_directories(start);
    std::vector<SFileChooserRequest> asked;
    // A value stands for the folder that the user picks, and an empty optional for Cancel.
    std::optional<std::string> answer = (mSandbox.Root() / "chosen").string();
    // The replacement chooser shows no dialog: it records each request and returns the answer set
    // at that moment. It refers to the local variables above, so it must not stay installed after
    // this test.
    const FileChooser previous = SetFileChooser(
        [&](const SFileChooserRequest& inRequest)
        {
            asked.push_back(inRequest);
            return answer;
        });
    CEditConfigurationWindow* editor = OpenEditor("Folder");
    ASSERT_NE(editor, nullptr);
    Type(editor, G::kDownloadFolder, start.string());
    Click(editor, G::kChooseFolder);
    EXPECT_EQ(PaneText(editor, G::kDownloadFolder), *answer);
    // A path that is no folder gives the chooser no place; cancelling changes nothing.
    Type(editor, G::kDownloadFolder, "/no/such/folder");
    answer.reset();
    Click(editor, G::kChooseFolder);
    EXPECT_EQ(PaneText(editor, G::kDownloadFolder), "/no/such/folder");
    // Put back before the fatal check on the count, which would leave the test early if it failed.
    SetFileChooser(previous);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, SFileChooserRequest::kChooseFolder);
    EXPECT_EQ(asked[0].folder, start.string());
    EXPECT_EQ(asked[1].folder, "");
    delete editor;
}
} // namespace
