// The filter panels, headless: every field of the three filter sets shown and
// saved unchanged, edits kept across set switches, sizes in thousands of bytes,
// file types as four characters, long lists kept whole, the script chooser.

#include "CFilterListsPanel.h"
#include "CNegativeFiltersPanel.h"
#include "COtherFiltersPanel.h"
#include "CPositiveFiltersPanel.h"
#include "FileChooser.h"
#include "FilterFields.h"
#include "LPopupButton.h"
#include "LTabsControl.h"

#include "EditorWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using O = COtherFiltersPanel;
// Values ShowTab hands to the tabs control. They must follow the tab order of the editor window; a
// shift would install a different panel, and the tests would read fields of the wrong lists.
constexpr SInt32 kNegativeTab = 3;
constexpr SInt32 kPositiveTab = 4;
constexpr SInt32 kOtherTab = 5;

// Copies the list into plain strings, so one EXPECT_EQ checks words, count and order together and
// prints both sides when they differ.
std::vector<std::string> Words(const CFixedStringList& inList)
{
    std::vector<std::string> words;
    for (const CFixedString256& word : inList)
        words.emplace_back(word.c_str());
    return words;
}

// Each set's every field filled with words of its own.
CConfiguration UnusualFilters()
{
    CConfiguration c;
    int set = 0;
    for (CFilterSet* f : {&c.grabFilters, &c.crawlFilters, &c.saveFilters})
    {
        // Counts before use: the grab set gets tag 1, the crawl set 2 and the save set 3, the same
        // numbers the list panels' popup uses for them.
        const std::string tag = std::to_string(++set);
        // Position in this table gives the number in a word: filenameDoesNotContain is ninth, so
        // the grab set holds "w1_9", and mimeDoesNotContain is thirteenth, "w1_13". The tests
        // below expect those strings, so a new entry belongs at the end.
        CFixedStringList CFilterSet::*lists[] = {
            &CFilterSet::filenameContains,       &CFilterSet::filenameBeginsWith,
            &CFilterSet::filenameEndsWith,       &CFilterSet::suffixIs,
            &CFilterSet::mimeContains,           &CFilterSet::pathContains,
            &CFilterSet::pathBeginsWith,         &CFilterSet::pathEndsWith,
            &CFilterSet::filenameDoesNotContain, &CFilterSet::filenameDoesNotBeginWith,
            &CFilterSet::filenameDoesNotEndWith, &CFilterSet::suffixIsNot,
            &CFilterSet::mimeDoesNotContain,     &CFilterSet::pathDoesNotContain,
            &CFilterSet::pathDoesNotBeginWith,   &CFilterSet::pathDoesNotEndWith,
        };
        int n = 0;
        for (auto list : lists)
        {
            (f->*list).Clear();
            (f->*list).Append(("w" + tag + "_" + std::to_string(++n)).c_str());
            (f->*list).Append(("x" + tag).c_str());
        }
        // The grab set keeps its defaults for sizes, dates, content, file types and script; the
        // other-filters panel is tested here with the crawl and save sets.
        if (set > 1)
        {
            f->sizeLessThan = 2000 * set;
            f->sizeGreaterThan = 1000 * set;
            f->afterDate = ("2020-01-0" + tag).c_str();
            f->beforeDate = ("2021-02-0" + tag).c_str();
            f->contentQuery.Clear();
            f->contentQuery.Append(("needle" + tag).c_str());
            f->fileTypes.Clear();
            // Two codes that differ only in case, so a save or a panel that folded case would show
            // up as a changed file.
            f->fileTypes.Append(FOUR_CHAR_CODE("TEXT"));
            f->fileTypes.Append(FOUR_CHAR_CODE("text"));
            f->pathToScript = ("/opt/scripts/after" + tag + ".sh").c_str();
        }
        // Comes after the last field is written, so the predicates are built from the words above
        // and not from the defaults.
        f->BuildPredicates();
    }
    return c;
}

class FilterPanelsTest : public EditorWindowFixture
{
protected:
    static void ShowTab(CEditConfigurationWindow* inEditor, SInt32 inTab)
    {
        inEditor->FindPaneByIDAs<LTabsControl>(CEditConfigurationWindow::kTabsID)->SetValue(inTab);
    }
    static void ChooseSet(LWindow* inWindow, SInt16 inItem)
    {
        // Both kinds of panel answer to this one popup ID, but its items differ: on the list
        // panels 1 is grab, 2 crawl and 3 save, on the other-filters panel 1 is crawl and 2 save.
        inWindow->FindPaneByIDAs<LPopupButton>(CFilterListsPanel::kSetPopup)->ChooseItem(inItem);
    }
    static bool Visible(LWindow* inWindow, PaneIDT inPane)
    {
        return inWindow->FindPaneByID(inPane)->IsVisible();
    }
};

TEST_F(FilterPanelsTest, VisitingEverySetOfEveryPanelSavesTheSameFile)
{
    SaveNamed(UnusualFilters(), "Filters");
    const std::string before = FileBytes("Filters");
    CEditConfigurationWindow* editor = OpenEditor("Filters");
    ASSERT_NE(editor, nullptr);
    for (SInt32 tab : {kNegativeTab, kPositiveTab})
    {
        ShowTab(editor, tab);
        ASSERT_NE(dynamic_cast<CFilterListsPanel*>(editor->GetInstalledPanel()), nullptr) << tab;
        // The panel starts on set 1, so 2, 3, 1 makes each choice a real switch and ends where it
        // began.
        for (const SInt16 set : {SInt16(2), SInt16(3), SInt16(1)})
            ChooseSet(editor, set);
    }
    ShowTab(editor, kOtherTab);
    ASSERT_NE(dynamic_cast<COtherFiltersPanel*>(editor->GetInstalledPanel()), nullptr);
    ChooseSet(editor, 2);
    ChooseSet(editor, 1);
    // Moves the fields of the last shown set into the working copy, so the three comparisons below
    // include it; they tell which set changed, which the byte comparison of the file cannot.
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_TRUE(editor->GetEdited().grabFilters.Equals(editor->GetSaved().grabFilters));
    EXPECT_TRUE(editor->GetEdited().crawlFilters.Equals(editor->GetSaved().crawlFilters));
    EXPECT_TRUE(editor->GetEdited().saveFilters.Equals(editor->GetSaved().saveFilters));
    editor->AttemptClose(); // unchanged: no question
    EXPECT_FALSE(IsOpen(editor));
    EXPECT_EQ(FileBytes("Filters"), before);
}

TEST_F(FilterPanelsTest, ListPanelsShowTheChosenSetAndKeepEditsAcrossSwitches)
{
    SaveNamed(UnusualFilters(), "Lists");
    CEditConfigurationWindow* editor = OpenEditor("Lists");
    ASSERT_NE(editor, nullptr);
    ShowTab(editor, kNegativeTab);
    // The grab set first, its MIME-type field hidden but filled.
    EXPECT_EQ(PaneText(editor, 1), "w1_9 x1");
    EXPECT_EQ(PaneText(editor, 4), "w1_12 x1");
    EXPECT_EQ(PaneText(editor, 8), "w1_13 x1");
    for (PaneIDT pane :
         {CFilterListsPanel::kMimeField, CFilterListsPanel::kMimeCaption, CFilterListsPanel::kMimeNote})
        EXPECT_FALSE(Visible(editor, pane)) << pane;
    EXPECT_EQ(LCommander::GetTarget(), editor->FindPaneByIDAs<LEditText>(1));

    // The double space is gone when the set is shown again below, which proves that the text was
    // split into words, stored and joined again instead of being kept as typed.
    Type(editor, 1, "tmp  cache");
    ChooseSet(editor, 2);
    EXPECT_EQ(PaneText(editor, 1), "w2_9 x2");
    EXPECT_TRUE(Visible(editor, CFilterListsPanel::kMimeField));
    // Typed into the field the grab set hides. If storing the grab set read that field too,
    // "video" could replace its "w1_13 x1", which the check on the saved file rules out.
    Type(editor, 8, "video");
    ChooseSet(editor, 1);
    EXPECT_EQ(PaneText(editor, 1), "tmp cache");
    EXPECT_FALSE(Visible(editor, CFilterListsPanel::kMimeField));

    // Both sets reach the file; the hidden grab MIME list is kept as it was.
    AnswerWith(CEditConfigurationWindow::msg_Save);
    editor->AttemptClose();
    ASSERT_FALSE(IsOpen(editor));
    CConfiguration saved = LoadNamed("Lists");
    EXPECT_EQ(Words(saved.grabFilters.filenameDoesNotContain), (std::vector<std::string>{"tmp", "cache"}));
    EXPECT_EQ(Words(saved.crawlFilters.mimeDoesNotContain), (std::vector<std::string>{"video"}));
    EXPECT_EQ(Words(saved.grabFilters.mimeDoesNotContain), (std::vector<std::string>{"w1_13", "x1"}));
    EXPECT_EQ(Words(saved.saveFilters.filenameDoesNotContain), (std::vector<std::string>{"w3_9", "x3"}));
}

TEST_F(FilterPanelsTest, ThePositivePanelEditsThePositiveLists)
{
    CEditConfigurationWindow* editor = OpenEditor("Positive");
    ASSERT_NE(editor, nullptr);
    ShowTab(editor, kPositiveTab);
    ChooseSet(editor, 2); // the crawl set's defaults
    EXPECT_EQ(PaneText(editor, 4), ".css .js .rss .xml");
    EXPECT_EQ(PaneText(editor, 8), "text");
    Type(editor, 4, ".css .html");
    // Choosing another set stores the crawl set's fields first; the save set's are stored by the
    // explicit StoreControls below.
    ChooseSet(editor, 3);
    Type(editor, 5, "/docs/");
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_EQ(Words(editor->GetEdited().crawlFilters.suffixIs), (std::vector<std::string>{".css", ".html"}));
    EXPECT_EQ(Words(editor->GetEdited().saveFilters.pathContains), (std::vector<std::string>{"/docs/"}));
    EXPECT_TRUE(editor->GetEdited().grabFilters.Equals(CFilterSet()));
    // Deleted directly, since closing with these edits would ask whether to save them.
    delete editor;
}

TEST_F(FilterPanelsTest, ALongListIsShownWholeAndKeptWhole)
{
    CConfiguration c;
    std::vector<std::string> words;
    // Ten words of 8 characters and thirty of 9, with 39 spaces between, make 389 characters, well
    // past the 255 a length-byte string can hold.
    for (int i = 0; i < 40; ++i)
    {
        words.push_back("segment" + std::to_string(i));
        c.grabFilters.pathDoesNotContain.Append(words.back().c_str());
    }
    SaveNamed(c, "Long");
    CEditConfigurationWindow* editor = OpenEditor("Long");
    ASSERT_NE(editor, nullptr);
    ShowTab(editor, kNegativeTab);
    EXPECT_GT(PaneText(editor, 5).size(), 255u);
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_EQ(Words(editor->GetEdited().grabFilters.pathDoesNotContain), words);
    delete editor;
}

TEST_F(FilterPanelsTest, OtherPanelShowsSizesInThousandsAndStoresThemBack)
{
    CConfiguration c;
    // Not a whole thousand, so it is shown as 1500 / 1000 = 1; reading that text back would give
    // 1000.
    c.crawlFilters.sizeLessThan = 1500;
    c.crawlFilters.sizeGreaterThan = -1;
    // Shown as "0", a real bound, and not as the empty field that -1, no bound, gives.
    c.saveFilters.sizeLessThan = 999;
    SaveNamed(c, "Sizes");
    CEditConfigurationWindow* editor = OpenEditor("Sizes");
    ASSERT_NE(editor, nullptr);
    ShowTab(editor, kOtherTab);
    EXPECT_EQ(PaneText(editor, O::kSizeLessThan), "1");
    EXPECT_EQ(PaneText(editor, O::kSizeGreaterThan), "");
    EXPECT_EQ(PaneText(editor, O::kFileTypes), "text TEXT");
    EXPECT_EQ(LCommander::GetTarget(), editor->FindPaneByIDAs<LEditText>(O::kSizeLessThan));
    ChooseSet(editor, 2);
    EXPECT_EQ(PaneText(editor, O::kSizeLessThan), "0");
    ChooseSet(editor, 1);
    editor->GetInstalledPanel()->StoreControls();
    // Bounds the user left alone keep their bytes, though shown in thousands.
    EXPECT_EQ(editor->GetEdited().crawlFilters.sizeLessThan, 1500);
    EXPECT_EQ(editor->GetEdited().crawlFilters.sizeGreaterThan, -1);
    EXPECT_EQ(editor->GetEdited().saveFilters.sizeLessThan, 999);
    // Typed bounds are thousands; an emptied field is no bound.
    Type(editor, O::kSizeLessThan, "0");
    Type(editor, O::kSizeGreaterThan, "3");
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_EQ(editor->GetEdited().crawlFilters.sizeLessThan, 0);
    EXPECT_EQ(editor->GetEdited().crawlFilters.sizeGreaterThan, 3000);
    Type(editor, O::kSizeGreaterThan, "");
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_EQ(editor->GetEdited().crawlFilters.sizeGreaterThan, -1);

    // Words become four-byte codes: "TEXTfile" is cut to TEXT, "PDF" is filled up with a zero byte
    // to 0x50444600, and the double space adds no empty code.
    Type(editor, O::kFileTypes, "TEXTfile PDF  text");
    Type(editor, O::kContent, "alpha beta");
    // Unlike the content field, this one is not split into words, so the space in the path must
    // survive.
    Type(editor, O::kScript, "/home/me/after grab.sh");
    editor->GetInstalledPanel()->StoreControls();
    const CFilterSet& crawl = editor->GetEdited().crawlFilters;
    std::vector<OSType> codes;
    crawl.fileTypes.ForEach([&](OSType inCode) { codes.push_back(inCode); });
    EXPECT_EQ(codes,
              (std::vector<OSType>{FOUR_CHAR_CODE("TEXT"), OSType(0x50444600), FOUR_CHAR_CODE("text")}));
    EXPECT_EQ(Words(crawl.contentQuery), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_STREQ(crawl.pathToScript.c_str(), "/home/me/after grab.sh");
    delete editor;
}

TEST(FilterFieldsTest, SizeTextReadsLikeAUserMeansIt)
{
    // Blank or negative text means no bound, -1. Otherwise the leading digits count, times 1000:
    // "7kb" gives 7000 and "abc", with none, gives 0. A number too large stops at the greatest
    // whole thousand, 9223372036854775000, so the multiplication cannot overflow.
    const std::pair<const char*, SInt64> cases[] = {
        {"", -1},      {"   ", -1}, {"0", 0},   {"12", 12000},
        {"7kb", 7000}, {"abc", 0},  {"-5", -1}, {"99999999999999999999999", INT64_MAX / 1000 * 1000},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(filter_fields::SizeFromText(text), bytes) << text;
    EXPECT_EQ(filter_fields::SizeText(-1), "");
    EXPECT_EQ(filter_fields::SizeText(1999), "1");
}

TEST(FilterFieldsTest, CommasSeparateWordsAsTheFileDoes)
{
    CFixedStringList words;
    // A comma separates words like a space, and the blank stretch between two commas yields no
    // empty word.
    filter_fields::SplitWords(" a,b  c, ,d ", words);
    EXPECT_EQ(Words(words), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(FilterPanelsTest, TheScriptChooserFillsOnlyThePath)
{
    const auto script = mSandbox.Root() / "after.sh";
    WriteBytes(script, "#!/bin/sh\n");
    std::vector<SFileChooserRequest> asked;
    // The chooser below captures this by reference, so resetting it between the clicks turns the
    // next request into a cancelled one.
    std::optional<std::string> answer = script.string();
    const FileChooser previous = SetFileChooser(
        [&](const SFileChooserRequest& inRequest)
        {
            asked.push_back(inRequest);
            return answer;
        });
    CEditConfigurationWindow* editor = OpenEditor("Script");
    ASSERT_NE(editor, nullptr);
    ShowTab(editor, kOtherTab);
    Click(editor, O::kChooseScript);
    EXPECT_EQ(PaneText(editor, O::kScript), script.string());
    answer.reset();
    Click(editor, O::kChooseScript); // cancelled: nothing changes
    EXPECT_EQ(PaneText(editor, O::kScript), script.string());
    // Put back before the locals go away, since the installed chooser holds references to them.
    SetFileChooser(previous);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, SFileChooserRequest::kChooseFile);
    // The second request starts in the folder of the path already in the field.
    EXPECT_EQ(asked[1].folder, mSandbox.Root().string());
    editor->GetInstalledPanel()->StoreControls();
    EXPECT_STREQ(editor->GetEdited().crawlFilters.pathToScript.c_str(), script.string().c_str());
    delete editor;
}
} // namespace
