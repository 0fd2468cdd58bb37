// The configurations window, headless: its rows are the folder's configuration
// files; New, Duplicate, Rename and Delete change the files and the rows follow
// the folder; names that cannot be a configuration's are refused in words; a
// failed file operation is reported; Edit and a double click open the editor
// and close the window; every message tells the windows that show
// configurations.

#include "CConfigurationsWindow.h"
#include "CConfigurationTable.h"
#include "CEditConfigurationWindow.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using W = CConfigurationsWindow;

class ConfigurationsWindowTest : public EditorWindowFixture
{
protected:
    CConfigurationsWindow* OpenWindow() { return ShowConfigurationsWindow(&mApp); }

    void MakeFile(const std::string& inName, SInt32 inLinkDepth = 99)
    {
        CConfiguration configuration;
        configuration.linkDepth = inLinkDepth;
        SaveNamed(configuration, inName);
    }
    // The rows as a screen reader reads them.
    static std::vector<std::string> Rows(CConfigurationsWindow* inWindow)
    {
        std::vector<std::string> rows;
        CConfigurationTable* table = inWindow->GetTable();
        for (TableIndexT row = 1; row <= table->CountAccessibleRows(); ++row)
            rows.push_back(table->GetCellAccessibleText(STableCell{row, 1}));
        return rows;
    }
    static std::string Selected(CConfigurationsWindow* inWindow)
    {
        return inWindow->GetTable()->GetSelectedName();
    }
    void Select(CConfigurationsWindow* inWindow, TableIndexT inRow)
    {
        inWindow->GetTable()->SelectCell(STableCell{inRow, 1});
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(ConfigurationsFolder()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ConfigurationsWindowTest, TheRowsAreTheFolderFilesAndAnEmptyFolderLeavesOnlyNew)
{
    MakeFile("beta");
    MakeFile("Alpha");
    std::filesystem::create_directory(ConfigurationsFolder() / "a folder");
    WriteBytes(ConfigurationsFolder() / ".hidden", "x");
    CConfigurationsWindow* window = OpenWindow();
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(Selected(window), "Alpha");
    EXPECT_EQ(window->GetStateKey(), "Configurations Window");
    std::string tag;
    EXPECT_TRUE(window->GetHelpTag(W::kTableID, tag));
    EXPECT_EQ(tag, "Your configuration files");

    std::filesystem::remove(ConfigurationsFolder() / "beta");
    std::filesystem::remove(ConfigurationsFolder() / "Alpha");
    CConfigurationsWindow* empty = OpenWindow();
    EXPECT_TRUE(Rows(empty).empty());
    for (PaneIDT button : {W::kDuplicateID, W::kRenameID, W::kDeleteID, W::kEditID})
        EXPECT_FALSE(empty->FindPaneByID(button)->IsEnabled()) << button;
    // Even with nothing to act on, the message goes out.
    const int before = mChanges;
    empty->ListenToMessage(W::msg_Delete, nullptr);
    empty->ListenToMessage(W::msg_Edit, nullptr);
    EXPECT_EQ(mChanges, before + 2);
    EXPECT_EQ(Files(), (std::vector<std::string>{".hidden", "a folder"}));
}

TEST_F(ConfigurationsWindowTest, NewDuplicateRenameAndDeleteChangeTheFilesAndTheRowsFollow)
{
    MakeFile("Site", 4);
    CConfigurationsWindow* window = OpenWindow();
    int changes = mChanges;

    AnswerName("Another");
    Click(window, W::kNewID);
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"Another", "Site"}));
    EXPECT_EQ(Selected(window), "Another");
    EXPECT_TRUE(LoadNamed("Another").Equals(CConfiguration()));
    EXPECT_EQ(mChanges, ++changes);

    Select(window, 2);
    AnswerName("Site copy");
    Click(window, W::kDuplicateID);
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"Another", "Site", "Site copy"}));
    EXPECT_EQ(FileBytes("Site copy"), FileBytes("Site"));
    EXPECT_EQ(Selected(window), "Site copy");

    AnswerName("Renamed");
    Click(window, W::kRenameID);
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"Another", "Renamed", "Site"}));
    EXPECT_EQ(Selected(window), "Renamed");
    EXPECT_EQ(LoadNamed("Renamed").linkDepth, 4);
    EXPECT_FALSE(FileExists("Site copy"));

    // Delete asks nothing; the row that followed takes the selection.
    Click(window, W::kDeleteID);
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"Another", "Site"}));
    EXPECT_EQ(Selected(window), "Site");
    Click(window, W::kDeleteID);
    EXPECT_EQ(Selected(window), "");
    EXPECT_FALSE(window->FindPaneByID(W::kEditID)->IsEnabled());
    EXPECT_EQ(Files(), std::vector<std::string>{"Another"});

    // Cancel changes nothing.
    mAnswers.push_back([](LWindow* inModal) { Click(inModal, 901); });
    Click(window, W::kNewID);
    EXPECT_EQ(Files(), std::vector<std::string>{"Another"});
    EXPECT_EQ(mChanges, changes + 5);
}

TEST_F(ConfigurationsWindowTest, NamesThatCannotBeAConfigurationsAreRefusedInWords)
{
    MakeFile("Site");
    CConfigurationsWindow* window = OpenWindow();
    const std::string before = FileBytes("Site");
    struct Case
    {
        std::string name;
        const char* why;
    };
    const Case cases[] = {
        {".", "period"},
        {"..", "period"},
        {".profile", "period"},
        {"a/b", "slash"},
        // 128 MacRoman characters that take 256 bytes as a file name.
        {std::string(128, '\xC3'), "255 bytes"},
        {"Default", "built-in"},
        {"DEFAULT", "built-in"},
        {"Site", "exists already"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mModalTexts.clear();
        mModalExplanations.clear();
        AnswerName(c.name);
        AnswerAlert();
        Click(window, W::kNewID);
        ASSERT_EQ(mModalTexts.size(), 2u);
        EXPECT_EQ(mModalTexts[1], "The name \"" + c.name + "\" cannot be used.");
        EXPECT_NE(mModalExplanations[1].find(c.why), std::string::npos) << mModalExplanations[1];
        EXPECT_EQ(Files(), std::vector<std::string>{"Site"});
    }
    // An empty name ends the command quietly.
    AnswerName("");
    Click(window, W::kNewID);
    // A name differing from another only in case is a name of its own.
    AnswerName("site");
    Click(window, W::kNewID);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Site", "site"}));
    EXPECT_EQ(FileBytes("Site"), before);
    // Renaming onto a name in use is refused the same way.
    Select(window, 1);
    AnswerName("site");
    AnswerAlert();
    Click(window, W::kRenameID);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Site", "site"}));
}

TEST_F(ConfigurationsWindowTest, AFileOperationThatFailsIsReportedAndTheRowsStayTheFolders)
{
    CConfigurationsWindow* window = OpenWindow();
    // A folder has the name, so no file of that name can be made.
    std::filesystem::create_directory(ConfigurationsFolder() / "Taken");
    AnswerName("Taken");
    AnswerAlert();
    Click(window, W::kNewID);
    ASSERT_EQ(mModalTexts.size(), 2u);
    EXPECT_EQ(mModalTexts[1], "The configuration \"Taken\" could not be made.");
    EXPECT_TRUE(Rows(window).empty());
}

TEST_F(ConfigurationsWindowTest, EditAndADoubleClickOpenTheEditorAndCloseTheWindowAfterwards)
{
    MakeFile("Site", 4);
    CConfigurationsWindow* window = OpenWindow();
    Click(window, W::kEditID);
    EXPECT_FALSE(window->IsVisible());
    ASSERT_TRUE(IsOpen(window)); // deleted at the loop's next pass
    auto* editor = dynamic_cast<CEditConfigurationWindow*>(LWindow::GetActiveWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetConfigurationName(), "Site");
    EXPECT_EQ(editor->GetEdited().linkDepth, 4);
    const int before = mChanges;
    gCleanupList.DeleteAll();
    EXPECT_FALSE(IsOpen(window));
    EXPECT_EQ(mChanges, before + 1); // closing tells too
    delete editor;

    // A double click on a row is Edit; a triple click only selects.
    window = OpenWindow();
    CConfigurationTable* table = window->GetTable();
    Rect cell;
    ASSERT_TRUE(table->GetLocalCellRect(STableCell{1, 1}, cell));
    Point point{SInt16(cell.top + 4), SInt16(cell.left + 10)};
    table->LocalToPortPoint(point);
    window->ClickInContent(point, 0, 3);
    EXPECT_TRUE(window->IsVisible());
    window->ClickInContent(point, 0, 2);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_NE(dynamic_cast<CEditConfigurationWindow*>(LWindow::GetActiveWindow()), nullptr);
}

TEST_F(ConfigurationsWindowTest, HelpOpensTheWindowsPageAndStillTellsTheOtherWindows)
{
    CConfigurationsWindow* window = OpenWindow();
    const int before = mChanges;
    Click(window, W::kHelpID);
    EXPECT_EQ(mHelpPages, std::vector<std::string>{"ConfigurationsWindow.html"});
    EXPECT_EQ(mChanges, before + 1);
    // Each opening is another window with rows of its own.
    CConfigurationsWindow* second = OpenWindow();
    EXPECT_NE(second, window);
}
} // namespace
