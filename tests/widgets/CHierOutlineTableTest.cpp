// The search-results outline, headless: the result tree (a file listed once,
// folders by exact name, files before folders in the order found), the rows it
// builds, what they draw, their clicks (Quick Look, opening with a stand-in
// xdg-open), clearing; and the empty three-column outline.

#include "TableWindowFixture.h"

#include "CItemItem.h"
#include "CNodeItem.h"
#include "RecordingCanvas.h"
#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testing_support::RecordingCanvas;

namespace
{
CFixedStringList Path(std::initializer_list<const char*> inNames)
{
    CFixedStringList list;
    for (const char* name : inNames)
        list.Append(name);
    return list;
}

CResultFileEntry Entry(const std::string& inPath, UInt64 inSize = 10)
{
    CResultFileEntry entry;
    entry.file = FSRef{inPath};
    entry.name.Assign(fs::path(inPath).filename().c_str());
    entry.size = inSize;
    entry.modified = 3'900'000'000; // 2027
    return entry;
}

class HierOutlineTableTest : public testing_support::TableWindowFixture
{
protected:
    void SetUp() override
    {
        TableWindowFixture::SetUp();
        mTable = Pane<CHierOutlineTable>(5);
        ASSERT_NE(mTable, nullptr);
        mTable->InsertCols(3, 0, nullptr, 0, false);
    }
    void TearDown() override
    {
        CHierOutlineTable::SetQuickLookHandler(nullptr);
        TableWindowFixture::TearDown();
    }

    // Each row as its indent and name.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        TableIndexT count = 0;
        TableIndexT cols = 0;
        mTable->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row)
        {
            LOutlineItem* item = mTable->FindItemForRow(row);
            std::string name;
            if (auto* node = dynamic_cast<CNodeItem*>(item))
                name = node->GetNode()->name.c_str();
            else if (auto* file = dynamic_cast<CItemItem*>(item))
                name = file->GetNameText() + " " + file->GetSizeText();
            rows.push_back(std::string(item->GetIndentDepth(), ' ') + name);
        }
        return rows;
    }
    // A click (or double click) on a row's name, port coordinates.
    void ClickRow(TableIndexT inRow, UInt16 inClicks)
    {
        Rect frame;
        mTable->CalcPortFrameRect(frame);
        Press(mWindow.get(), SInt16(frame.left + 120), SInt16(frame.top + (inRow - 1) * 20 + 10), 0,
              inClicks);
    }

    testing_support::Sandbox mSandbox;
    CHierOutlineTable* mTable = nullptr;
};
} // namespace

TEST_F(HierOutlineTableTest, TheTreeListsEachFileOnceAndTheRowsFollowIt)
{
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Search Results"}));
    CResultFolderNode* docs = mTable->AddResult(Path({"Root", "home", "docs"}), Entry("/home/docs/a.txt"));
    EXPECT_EQ(mTable->AddResult(Path({"Root", "home", "docs"}), Entry("/home/docs/a.txt")),
              docs); // again: once
    mTable->AddResult(Path({"Root", "home"}), Entry("/home/b.txt", 3'000'000'000));
    mTable->AddResult(Path({"Root", "home", "Docs"}),
                      Entry("/home/Docs/c.txt")); // another folder: case counts
    mTable->AddResult(Path({"Root", "home", "docs"}), Entry("/home/docs/d.txt"));
    EXPECT_EQ(docs->files.Count(), 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Search Results"})); // the search adds no rows

    mTable->RefreshResults();
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Search Results", " Root", "  home", "   b.txt 3000000000", "   docs",
                                        "    a.txt 10", "    d.txt 10", "   Docs", "    c.txt 10"}));

    // Files found after a row was opened get no row until the next search.
    mTable->AddResult(Path({"Root", "home"}), Entry("/home/e.txt"));
    mTable->RefreshResults();
    EXPECT_EQ(Rows().size(), 9u);

    mTable->ClearResults();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Search Results"}));
    EXPECT_TRUE(mTable->GetRoot().children.IsEmpty());
    EXPECT_STREQ(mTable->GetRoot().name.c_str(), "Search Results");
    mTable->AddResult(Path({}), Entry("/top.txt")); // no components: the root holds it
    mTable->RefreshResults();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Search Results", " top.txt 10"}));
}

TEST_F(HierOutlineTableTest, RowsDrawFolderAndFileContents)
{
    mTable->SetColWidth(120, 1, 3); // every column in the 400-pixel frame
    mTable->AddResult(Path({"Root"}), Entry("/x.txt", 1234));
    mTable->RefreshResults();
    RecordingCanvas canvas;
    mTable->Draw(canvas);
    std::vector<std::string> texts = canvas.Texts();
    ASSERT_EQ(texts.size(), 9u); // three rows of three columns
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"Search Results", "-", "-", "Root", "-", "-"}));
    EXPECT_EQ(texts[6], "x.txt");
    EXPECT_EQ(texts[7], "1234");
    CFixedString256 date;
    FormatDateTimeLong(3'900'000'000, date);
    EXPECT_EQ(texts[8], date.c_str());
    EXPECT_EQ(canvas.Calls("text")[0].style.face, kFaceBold);
    EXPECT_EQ(canvas.Calls("text")[6].style.face, kFaceNormal);
    // The file row's band: its rectangle inset by one pixel at the top, left and right.
    const auto fills = canvas.Calls("fill");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, MakeRect(1, 41, 359, 60));
    EXPECT_EQ(fills[0].color, CItemItem::kBandColor);
    EXPECT_EQ(canvas.Calls("triangle").size(), 2u); // every folder row, none on the file
}

TEST_F(HierOutlineTableTest, ClicksShowOpenAndOpenFolders)
{
    testing_support::XdgOpenStandIn xdgOpen(mSandbox.Root());
    const fs::path folder = mSandbox.Root() / "found";
    fs::create_directories(folder);
    const fs::path file = folder / "f.txt";
    std::ofstream(file) << "text";
    std::vector<std::string> shown;
    CHierOutlineTable::SetQuickLookHandler([&](const std::string& inPath) { shown.push_back(inPath); });

    // The path's components as an HFS path names them: the volume, then each folder.
    CFixedStringList components;
    components.Append("Root");
    for (const auto& part : folder.relative_path())
        components.Append(part.c_str());
    mTable->AddResult(components, Entry(file.string()));
    mTable->RefreshResults();
    const TableIndexT fileRow = TableIndexT(Rows().size());

    ClickRow(fileRow, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{file.string()}));
    EXPECT_FALSE(xdgOpen.WasRun());
    ClickRow(fileRow, 2); // a second press: the double click opens it
    EXPECT_EQ(xdgOpen.WaitForArguments(), (std::vector<std::string>{"1", file.string()}));
    EXPECT_EQ(shown.size(), 1u);

    ClickRow(fileRow - 1, 1); // the file's folder row: no Quick Look for folders
    ClickRow(fileRow - 1, 2);
    EXPECT_EQ(xdgOpen.WaitForArguments(), (std::vector<std::string>{"1", folder.string()}));

    ClickRow(1, 2); // "Search Results" names no folder: nothing opens
    EXPECT_FALSE(xdgOpen.WasRun());
}

TEST_F(HierOutlineTableTest, TheEmptyOutlineHasThreeColumnsAndNoRows)
{
    auto* outline = Pane<COutlineTable>(6);
    ASSERT_NE(outline, nullptr);
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    outline->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(cols, 3u);
    EXPECT_EQ(outline->GetColWidth(3), 250);
}
