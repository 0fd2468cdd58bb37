// The Form panel, headless: the form shown and saved unchanged (and typed in
// giving the same file), URLs stored with "http://", Load and Parse against
// pages of the test server (several forms, a redirected action, pages that
// bring no form), Test by GET and by POST with the answer saved where the user
// chose and opened, Clear, and New / Edit / Delete with their dialogs.

#include "CInputItemsPanel.h"
#include "CInputItemsTable.h"
#include "DragManager.h"
#include "FileChooser.h"
#include "LPopupButton.h"
#include "LTabsControl.h"

#include "EditorWindowFixture.h"
#include "HttpTestServer.h"
#include "XdgOpenStandIn.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using P = CInputItemsPanel;
using Row = CInputItemsTable::Row;
constexpr SInt32 kFormTab = 7;

// Table rows count from 1, so the loop runs up to and including CountRows(). A null table gives no
// rows.
std::vector<Row> Rows(CInputItemsTable* inTable)
{
    std::vector<Row> rows;
    for (TableIndexT row = 1; inTable && row <= inTable->CountRows(); ++row)
        rows.push_back(inTable->GetRow(row));
    return rows;
}

// Returns the same type as Rows(), so what a configuration holds can be compared directly with
// what the table shows.
std::vector<Row> Items(const CInputItemList& inList)
{
    std::vector<Row> items;
    for (const CInputItem& item : inList)
        items.emplace_back(item.name.c_str(), item.value.c_str());
    return items;
}

// Fills the form exactly as given, adding no scheme and keeping the item order, so a test can put
// on disk what the panel itself would store differently.
CConfiguration WithForm(const std::string& inFormURL, const std::string& inActionURL, SInt32 inMethod,
                        const std::vector<Row>& inItems)
{
    CConfiguration c;
    c.form.formURL = inFormURL.c_str();
    c.form.formActionURL = inActionURL.c_str();
    c.form.method = inMethod;
    for (const auto& [name, value] : inItems)
        c.form.inputItemList.Append(CInputItem{name.c_str(), value.c_str()});
    return c;
}

// Gives each test a small site in its sandbox, a server for it and helpers that act on the Form
// tab. Answers to dialogs are queued before the click that opens them, because the dialog runs
// inside that click.
class InputItemsPanelTest : public EditorWindowFixture
{
protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        fs::create_directories(mSite);
        // Two forms with the markup varied: an upper case tag, unquoted attributes. The last one
        // is taken, so "skip" and first.cgi must not appear; its post method differs from the GET
        // of the test that loads it, and "a, b" holds the comma that raises the alert.
        Page("two.html", "<html><body>"
                         "<form action=\"first.cgi\"><input name=\"skip\" value=\"1\"></form>"
                         "<FORM method=post action=\"/echo\">"
                         "<input type=hidden name=\"user\" value=\"me\">"
                         "<input name=\"note\" value=\"a, b\">"
                         "</FORM></body></html>");
        // The action answers with a redirect to /echo, so the test that loads this page can expect
        // /echo, not this URL, in the action field.
        Page("one.html", "<form action=\"/redirect/302?to=/echo\"><input name=\"q\" value=\"x\"></form>");
        // Started once the folder and these two pages exist; pages a test adds later are served
        // too.
        mServer.emplace(mSite);
    }

    void Page(const std::string& inName, const std::string& inText)
    {
        std::ofstream(mSite / inName) << inText;
    }

    CEditConfigurationWindow* OpenForm(const std::string& inName)
    {
        CEditConfigurationWindow* editor = OpenEditor(inName);
        if (editor)
            editor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(kFormTab);
        return editor;
    }
    static CInputItemsPanel* Panel(CEditConfigurationWindow* inEditor)
    {
        return dynamic_cast<CInputItemsPanel*>(inEditor->GetInstalledPanel());
    }
    static CInputItemsTable* Table(CEditConfigurationWindow* inEditor)
    {
        CInputItemsPanel* panel = Panel(inEditor);
        return panel ? panel->GetTable() : nullptr;
    }
    static bool WarningShown(CEditConfigurationWindow* inEditor)
    {
        return inEditor->FindPaneByID(P::kWarning)->IsVisible();
    }
    static SInt32 Method(CEditConfigurationWindow* inEditor)
    {
        // This is the popup's item number, to be compared with kGETItem, not with the
        // CFormSettings method constants stored in the file.
        return inEditor->FindPaneByIDAs<LPopupButton>(P::kMethod)->GetValue();
    }
    // Answers the next item dialog with the two texts and OK.
    void AnswerItem(const Row& inCells)
    {
        // The cells are captured by copy because the function runs later, when the dialog opens,
        // and the caller's row may be gone by then. Answers are used in the order queued; 900 is
        // the OK button.
        mAnswers.push_back(
            [inCells](LWindow* inModal)
            {
                Type(inModal, P::kNameField, inCells.first);
                Type(inModal, P::kValueField, inCells.second);
                Click(inModal, 900);
            });
    }

    fs::path mSite = mSandbox.Root() / "site";
    std::optional<testing_support::HttpTestServer> mServer;
};

TEST_F(InputItemsPanelTest, TheFormIsShownAndSavedUnchangedAndTypingItInGivesTheSameFile)
{
    const std::vector<Row> items = {{"user", "me"}, {"note", "a b"}, {"", "no name"}};
    SaveNamed(
        WithForm("https://site.example/login", "http://site.example/do", CFormSettings::kMethodGET, items),
        "Shown");
    const std::string before = FileBytes("Shown");
    CEditConfigurationWindow* editor = OpenForm("Shown");
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(Panel(editor), nullptr);
    EXPECT_EQ(PaneText(editor, P::kFormURL), "https://site.example/login");
    EXPECT_EQ(PaneText(editor, P::kActionURL), "http://site.example/do");
    EXPECT_EQ(Method(editor), P::kGETItem);
    EXPECT_EQ(Rows(Table(editor)), items);
    EXPECT_EQ(Table(editor)->GetSelectedRow(), 1u);
    EXPECT_FALSE(WarningShown(editor));
    // No field takes the keyboard when the panel fills.
    EXPECT_EQ(dynamic_cast<LEditText*>(LCommander::GetTarget()), nullptr);
    std::string tag;
    EXPECT_TRUE(editor->GetHelpTag(P::kTest, tag));
    EXPECT_EQ(tag,
              "Click to submit the form input item data to the action URL and save the response to a disk "
              "file.");
    editor->AttemptClose(); // unchanged: no question
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_EQ(FileBytes("Shown"), before);

    // The same form typed in: new items come first, so they are added last to first.
    editor = OpenForm("Typed");
    ASSERT_NE(editor, nullptr);
    Type(editor, P::kFormURL, "https://site.example/login");
    Type(editor, P::kActionURL, "site.example/do"); // "http://" goes in front when stored
    editor->FindPaneByIDAs<LPopupButton>(P::kMethod)->ChooseItem(P::kGETItem);
    for (auto row = items.rbegin(); row != items.rend(); ++row)
    {
        AnswerItem(*row);
        Click(editor, P::kNew);
    }
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_FALSE(IsOpen(editor));
    // Both files hold the same form under different names, so the equality also shows that the
    // bytes depend neither on the file's name nor on whether the form was loaded or typed.
    EXPECT_EQ(FileBytes("Typed"), before);
}

TEST_F(InputItemsPanelTest, AURLWithoutASchemeIsStoredWithHttpInFront)
{
    const std::pair<const char*, const char*> cases[] = {
        {"site.example/form", "http://site.example/form"},
        {"HTTPS://site.example/", "HTTPS://site.example/"},
        {"ftp://files.example/", "ftp://files.example/"},
        {"Http://site.example/", "Http://site.example/"},
        {"", ""},
    };
    CEditConfigurationWindow* editor = OpenForm("Schemes");
    ASSERT_NE(editor, nullptr);
    for (const auto& [typed, stored] : cases)
    {
        Type(editor, P::kFormURL, typed);
        Type(editor, P::kActionURL, typed);
        // Storing adds the scheme to the working copy but does not write it back into the field;
        // the next three checks keep those two apart.
        Panel(editor)->StoreControls();
        EXPECT_STREQ(editor->GetEdited().form.formURL.c_str(), stored) << typed;
        EXPECT_STREQ(editor->GetEdited().form.formActionURL.c_str(), stored) << typed;
        EXPECT_EQ(PaneText(editor, P::kFormURL), typed) << "the field keeps what was typed";
    }
    delete editor;

    // A file holding a URL without a scheme: closing asks, and saving writes the scheme.
    SaveNamed(WithForm("site.example/form", "", CFormSettings::kMethodPOST, {}), "NoScheme");
    editor = OpenForm("NoScheme");
    ASSERT_NE(editor, nullptr);
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_FALSE(IsOpen(editor));
    // One question although nothing was typed: storing the panel on close puts the scheme in
    // front, so the working copy no longer equals the saved file.
    EXPECT_EQ(mModalTitles.size(), 1u);
    EXPECT_STREQ(LoadNamed("NoScheme").form.formURL.c_str(), "http://site.example/form");
}

TEST_F(InputItemsPanelTest, LoadAndParseTakesTheLastFormAndItsActionAndWarnsOfSeveral)
{
    // The GET method and the old item are there to be compared with after the load: the item must
    // go, the method must stay even though the page's form says post.
    SaveNamed(WithForm("", "", CFormSettings::kMethodGET, {{"old", "item"}}), "Parsed");
    CEditConfigurationWindow* editor = OpenForm("Parsed");
    ASSERT_NE(editor, nullptr);
    // Typed without a scheme: fetched with "http://", kept as typed until stored.
    const std::string typed = "127.0.0.1:" + std::to_string(mServer->Port()) + "/two.html";
    Type(editor, P::kFormURL, typed);
    AnswerAlert(); // a value the file cannot keep whole is pointed out
    Click(editor, P::kLoad);
    ASSERT_EQ(mModalTexts.size(), 1u);
    EXPECT_EQ(mModalTexts[0],
              "Some input items hold a comma or a tab, which a configuration file cannot keep.");
    EXPECT_EQ(mModalExplanations[0], "When the configuration is saved they are cut there. Edit them before "
                                     "saving: \"note\".");
    EXPECT_TRUE(WarningShown(editor));
    // The table keeps the value whole; the cut the alert speaks of happens when the file is
    // written.
    EXPECT_EQ(Rows(Table(editor)), (std::vector<Row>{{"user", "me"}, {"note", "a, b"}}));
    // The page gives just "/echo"; it is completed against the address of the page into a full
    // URL.
    EXPECT_EQ(PaneText(editor, P::kActionURL), mServer->URL("/echo"));
    EXPECT_STREQ(editor->GetEdited().form.formURL.c_str(), typed.c_str());
    EXPECT_EQ(Items(editor->GetEdited().form.inputItemList), Rows(Table(editor)));
    EXPECT_EQ(Method(editor), P::kGETItem) << "the method chosen stays";
    EXPECT_EQ(PaneText(editor, P::kFormURL), typed);

    // A page with one form: no warning; its action's redirection is followed once.
    Type(editor, P::kFormURL, mServer->URL("/one.html"));
    Click(editor, P::kLoad);
    // Still the one alert from the first load, since "x" holds neither a comma nor a tab.
    EXPECT_EQ(mModalTexts.size(), 1u);
    EXPECT_FALSE(WarningShown(editor));
    EXPECT_EQ(Rows(Table(editor)), (std::vector<Row>{{"q", "x"}}));
    EXPECT_EQ(PaneText(editor, P::kActionURL), mServer->URL("/echo"));

    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    const CConfiguration saved = LoadNamed("Parsed");
    EXPECT_EQ(Items(saved.form.inputItemList), (std::vector<Row>{{"q", "x"}}));
    EXPECT_STREQ(saved.form.formActionURL.c_str(), mServer->URL("/echo").c_str());
    EXPECT_STREQ(saved.form.formURL.c_str(), mServer->URL("/one.html").c_str());
}

TEST_F(InputItemsPanelTest, APageThatBringsNoFormIsReportedAndChangesNothing)
{
    Page("none.html", "<html><body><p>No form here.</p></body></html>");
    Page("broken.html", "<html><form action=\"/echo");
    const char garbage[] = "\0\xff<form\0<input name=\x01";
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end at once; minus one leaves out the terminator.
    Page("garbage.bin", std::string(garbage, sizeof garbage - 1));
    SaveNamed(WithForm("", "http://site.example/do", CFormSettings::kMethodPOST, {{"kept", "1"}}), "Kept");
    CEditConfigurationWindow* editor = OpenForm("Kept");
    ASSERT_NE(editor, nullptr);
    const std::string pages[] = {
        mServer->URL("/none.html"),
        mServer->URL("/broken.html"),   // a form that never ends
        mServer->URL("/garbage.bin"),   // not a page at all
        mServer->URL("/status/404"),    // an error page
        "http://127.0.0.1:1/form.html", // nothing listens
    };
    for (const std::string& page : pages)
    {
        mModalTexts.clear();
        Type(editor, P::kFormURL, page);
        AnswerAlert();
        Click(editor, P::kLoad);
        ASSERT_EQ(mModalTexts.size(), 1u) << page;
        EXPECT_EQ(mModalTexts.front(), "No form was found at \"" + page + "\".");
        EXPECT_EQ(Rows(Table(editor)), (std::vector<Row>{{"kept", "1"}})) << page;
        EXPECT_EQ(PaneText(editor, P::kActionURL), "http://site.example/do") << page;
        EXPECT_FALSE(WarningShown(editor));
    }
    // An empty URL only beeps.
    const UInt32 beeps = GetBeepCount();
    mModalTexts.clear();
    Type(editor, P::kFormURL, "");
    Click(editor, P::kLoad);
    // The beep count runs on across calls, so the check is relative to the value taken before the
    // click.
    EXPECT_EQ(GetBeepCount(), beeps + 1);
    EXPECT_TRUE(mModalTexts.empty());
    delete editor;
}

class TestSubmissionTest : public InputItemsPanelTest
{
protected:
    void SetUp() override
    {
        InputItemsPanelTest::SetUp();
        // With 022 a file created with mode 0666 gets 0666 & ~022 = 0644, the mode the GET test
        // expects whatever umask the test run was started with.
        mOldUmask = ::umask(022);
        fs::create_directories(mFolder);
        mPreviousChooser = SetFileChooser(
            [this](const SFileChooserRequest& inRequest) -> std::optional<std::string>
            {
                // Recorded before the cancel check, so mOffered counts the requests even when the
                // user backs out.
                mOffered.push_back(inRequest.defaultName);
                if (mCancel)
                    return std::nullopt;
                return (mFolder / inRequest.defaultName).string();
            });
    }
    void TearDown() override
    {
        SetFileChooser(mPreviousChooser);
        ::umask(mOldUmask);
        InputItemsPanelTest::TearDown();
    }
    CEditConfigurationWindow* OpenWithForm(SInt32 inMethod)
    {
        // The space in "a b" has to be encoded on the way: the query becomes q=a+b&lang=en for
        // both methods.
        SaveNamed(WithForm("", mServer->URL("/echo"), inMethod, {{"q", "a b"}, {"lang", "en"}}), "Test");
        return OpenForm("Test");
    }
    fs::path Saved() const { return mFolder / "Test Submission.html"; }

    // The space in the folder's name shows whether the path reaches the opener as one argument.
    fs::path mFolder = mSandbox.Root() / "chosen folder";
    testing_support::XdgOpenStandIn mOpener{mSandbox.Root()};
    std::vector<std::string> mOffered;
    bool mCancel = false;
    FileChooser mPreviousChooser;
    mode_t mOldUmask = 0;
};

TEST_F(TestSubmissionTest, AGetSendsTheQueryInTheURLAndTheAnswerIsSavedWithTheUmaskAndOpened)
{
    CEditConfigurationWindow* editor = OpenWithForm(CFormSettings::kMethodGET);
    ASSERT_NE(editor, nullptr);
    mServer->ResetStats();
    ASSERT_TRUE(Panel(editor)->TestSubmission());
    EXPECT_EQ(mOffered, (std::vector<std::string>{"Test Submission.html"}));
    const std::string answer = ReadBytes(Saved());
    // Calling rfind with position 0 tests the start of the text. The server's /echo returns the
    // request it received, so the saved file itself shows the method and query sent.
    EXPECT_EQ(answer.rfind("GET /echo?q=a+b&lang=en HTTP/1.1\r\n", 0), 0u) << answer;
    EXPECT_NE(mServer->RequestLog().find("GET /echo?q=a+b&lang=en\n"), std::string::npos)
        << mServer->RequestLog();
    struct stat info
    {
    };
    // lstat does not follow links, so a symbolic link left at the name would fail the regular-file
    // check.
    ASSERT_EQ(::lstat(Saved().c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // The opener need not have finished when TestSubmission returns, so the test waits for it. The
    // list is the number of arguments, 1, and then the path.
    EXPECT_EQ(mOpener.WaitForArguments(), (std::vector<std::string>{"1", Saved().string()}));
    // The field keeps what was typed; the test stored the panel first.
    EXPECT_EQ(PaneText(editor, P::kActionURL), mServer->URL("/echo"));
    delete editor;
}

TEST_F(TestSubmissionTest, APostSendsTheQueryAsItsBodyAndAPlantedLinkIsReplacedNotFollowed)
{
    // A link planted at the name, pointing outside the chosen folder.
    const fs::path outside = mSandbox.Root() / "outside.txt";
    std::ofstream(outside) << "not yours";
    // Writing through this link would change outside.txt; replacing the name leaves a regular file
    // there and the target untouched, which the checks after the submission confirm.
    fs::create_symlink(outside, Saved());
    CEditConfigurationWindow* editor = OpenWithForm(CFormSettings::kMethodPOST);
    ASSERT_NE(editor, nullptr);
    mServer->ResetStats();
    Click(editor, P::kTest);
    // The streamed text is evaluated just when the check fails, and the list then has a front
    // element.
    EXPECT_TRUE(mModalTexts.empty()) << mModalTexts.front();
    const std::string answer = ReadBytes(Saved());
    EXPECT_EQ(answer.rfind("POST /echo HTTP/1.1\r\n", 0), 0u) << answer;
    // The empty line ends the headers, so what follows is the body: the same query string the GET
    // puts in its URL.
    EXPECT_TRUE(answer.ends_with("\r\n\r\nq=a+b&lang=en")) << answer;
    EXPECT_NE(mServer->RequestLog().find("POST /echo\n"), std::string::npos) << mServer->RequestLog();
    EXPECT_FALSE(fs::is_symlink(Saved()));
    EXPECT_EQ(ReadBytes(outside), "not yours");
    EXPECT_EQ(mOpener.WaitForArguments().size(), 2u);
    delete editor;
}

TEST_F(TestSubmissionTest, NoAnswerIsReportedAndACancelledSaveWritesNothing)
{
    CEditConfigurationWindow* editor = OpenWithForm(CFormSettings::kMethodPOST);
    ASSERT_NE(editor, nullptr);
    // Nothing listens at the action: said in words, nothing asked, nothing saved.
    Type(editor, P::kActionURL, "http://127.0.0.1:1/echo");
    AnswerAlert();
    EXPECT_FALSE(Panel(editor)->TestSubmission());
    ASSERT_EQ(mModalTexts.size(), 1u);
    EXPECT_EQ(mModalTexts.front(), "The test submission failed.");
    // No action URL at all.
    Type(editor, P::kActionURL, "");
    AnswerAlert();
    EXPECT_FALSE(Panel(editor)->TestSubmission());
    EXPECT_EQ(mModalTexts.back(), "The form has no action URL.");
    // The chooser has not been asked in either case: an answer must have arrived before the user
    // is asked for a place to save it.
    EXPECT_TRUE(mOffered.empty());

    // The user cancels the save: the answer is dropped silently.
    Type(editor, P::kActionURL, mServer->URL("/echo"));
    mCancel = true;
    EXPECT_FALSE(Panel(editor)->TestSubmission());
    EXPECT_EQ(mOffered.size(), 1u);
    EXPECT_FALSE(fs::exists(Saved()));
    EXPECT_FALSE(mOpener.WasRun());
    EXPECT_EQ(mModalTexts.size(), 2u);

    // A folder that cannot be written into: said in words, never reported as saved.
    mCancel = false;
    // Without write permission no entry can be created in the folder, though it can still be
    // listed and entered.
    fs::permissions(mFolder, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(mFolder.c_str(), W_OK) != 0) // not when the tests run with every right
    {
        AnswerAlert();
        EXPECT_FALSE(Panel(editor)->TestSubmission());
        EXPECT_EQ(mModalTexts.back(), "The answer could not be saved as \"" + Saved().string() + "\".");
        EXPECT_FALSE(mOpener.WasRun());
    }
    // Write permission returns so that the folder's entries can be removed again.
    fs::permissions(mFolder, fs::perms::owner_all);
    delete editor;
}

TEST_F(InputItemsPanelTest, ClearEmptiesTheFormButKeepsTheMethodAndClosingAsks)
{
    SaveNamed(WithForm("http://site.example/form", "http://site.example/do", CFormSettings::kMethodGET,
                       {{"a", "1"}}),
              "Cleared");
    CEditConfigurationWindow* editor = OpenForm("Cleared");
    ASSERT_NE(editor, nullptr);
    Click(editor, P::kClear);
    EXPECT_EQ(PaneText(editor, P::kFormURL), "");
    EXPECT_EQ(PaneText(editor, P::kActionURL), "");
    EXPECT_TRUE(Rows(Table(editor)).empty());
    EXPECT_EQ(Method(editor), P::kGETItem);
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_EQ(mModalTitles.size(), 1u);
    const CConfiguration saved = LoadNamed("Cleared");
    EXPECT_TRUE(saved.form.inputItemList.IsEmpty());
    EXPECT_STREQ(saved.form.formURL.c_str(), "");
    EXPECT_STREQ(saved.form.formActionURL.c_str(), "");
    EXPECT_EQ(saved.form.method, CFormSettings::kMethodGET);
}

TEST_F(InputItemsPanelTest, NewEditAndDeleteActOnTheTableThroughTheirDialogs)
{
    CEditConfigurationWindow* editor = OpenForm("Items");
    ASSERT_NE(editor, nullptr);
    CInputItemsTable* table = Table(editor);
    ASSERT_NE(table, nullptr);
    // Edit and Delete with no row do nothing (no dialog).
    Click(editor, P::kEdit);
    Click(editor, P::kDelete);
    // Each new row goes on top, so adding a, the nameless one and c leaves them in the reverse
    // order.
    for (const Row& row : {Row{"a", "1"}, Row{"", "2"}, Row{"c", "3"}})
    {
        AnswerItem(row);
        Click(editor, P::kNew);
    }
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"c", "3"}, {"", "2"}, {"a", "1"}}));
    AnswerWith(901); // Cancel changes nothing
    Click(editor, P::kNew);
    EXPECT_EQ(Rows(table).size(), 3u);
    // What a configuration file cannot keep is refused in words.
    for (const Row& row : {Row{"a,b", "1"}, Row{"a", "1\t2"}})
    {
        // Two answers are queued in the order they are needed: the item dialog first, then the
        // alert that refuses what was typed there.
        AnswerItem(row);
        AnswerAlert();
        Click(editor, P::kNew);
        EXPECT_EQ(mModalTexts.back(), "An input item cannot hold a comma or a tab.");
    }
    EXPECT_EQ(Rows(table).size(), 3u);

    // Edit shows the row; the keyboard goes to the value, or to the name when it is empty.
    const std::pair<TableIndexT, PaneIDT> targets[] = {{1, P::kValueField}, {2, P::kNameField}};
    for (const auto& [row, target] : targets)
    {
        table->SelectCell(STableCell(row, 1));
        // The row is copied now, while the table still holds the old cells; the dialog runs inside
        // the Edit click below.
        mAnswers.push_back(
            [expected = table->GetRow(row), focused = target](LWindow* inModal)
            {
                EXPECT_EQ(PaneText(inModal, P::kNameField), expected.first);
                EXPECT_EQ(PaneText(inModal, P::kValueField), expected.second);
                EXPECT_EQ(LCommander::GetTarget(), inModal->FindPaneByIDAs<LEditText>(focused));
                // Only the name is typed, so the value left in its field must come back with it:
                // c,3 becomes b,3 and the nameless row b,2.
                Type(inModal, P::kNameField, "b");
                Click(inModal, 900);
            });
        Click(editor, P::kEdit);
    }
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"b", "3"}, {"b", "2"}, {"a", "1"}}));

    AnswerWith(901);
    Click(editor, P::kDelete);
    EXPECT_EQ(Rows(table).size(), 3u);
    // Row 2 is still selected from the last pass above, so it is the row deleted; a,1 moves up to
    // row 2 and takes the selection.
    AnswerWith(900);
    Click(editor, P::kDelete);
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"b", "3"}, {"a", "1"}}));
    EXPECT_EQ(table->GetSelectedRow(), 2u) << "the row in its place";

    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    EXPECT_EQ(Items(LoadNamed("Items").form.inputItemList), (std::vector<Row>{{"b", "3"}, {"a", "1"}}));
}

TEST(InputItemsTableTextTest, RowsLeaveAsNameCommaValueAndTextComesInSplitAtCommas)
{
    EXPECT_EQ(CInputItemsTable::OutwardText({"user", "me"}), "user,me");
    // The first comma ends the name and a second one ends the value, with the rest dropped:
    // "note,a, b" gives note and a. Without a comma the whole text is the name.
    const std::pair<const char*, Row> cases[] = {
        {"user,me", {"user", "me"}}, {"note,a, b", {"note", "a"}}, {"only", {"only", ""}},
        {",value", {"", "value"}},   {"a,b,c", {"a", "b"}},        {"", {"", ""}},
    };
    for (const auto& [text, row] : cases)
        EXPECT_EQ(CInputItemsTable::RowFromText(text), row) << text;
}

TEST_F(InputItemsPanelTest, TextDroppedFromElsewhereBecomesARowAtTheEnd)
{
    SaveNamed(WithForm("", "", CFormSettings::kMethodPOST, {{"a", "1"}}), "Dropped");
    CEditConfigurationWindow* editor = OpenForm("Dropped");
    ASSERT_NE(editor, nullptr);
    CInputItemsTable* table = Table(editor);
    ASSERT_NE(table, nullptr);
    DragReference drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const std::string text = "note,a, b";
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0), noErr);
    EXPECT_TRUE(table->AcceptsDragItem(drag, 1));
    Rect bounds{};
    // The drag must live until this returns, since the table reads the text from it.
    table->ReceiveDragItem(drag, 0, 1, bounds);
    DisposeDrag(drag);
    EXPECT_EQ(Rows(table), (std::vector<Row>{{"a", "1"}, {"note", "a"}}));
    EXPECT_EQ(table->GetSelectedRow(), 2u);
    delete editor;
}
} // namespace
