// The batch window on GTK (cmake/RunUnderXvfb.sh): a list imported from a
// pattern and a dropped text, sorted, a run against the test server with the
// progress in the rows, the filter and login sheets, and the list kept from one
// window to the next. What GTK shows (labels, the list's accessible cells) is
// checked, not only the models.

#include "CBatchDownloadWindow.h"
#include "CBatchListView.h"
#include "CHeadingTable.h"
#include "DragManager.h"
#include "LDragAndDrop.h"
#include "LEditText.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "URegistrar.h"
#include "WindowResources.h"

#include "GtkTestFixture.h"
#include "HttpTestServer.h"
#include "ProgramWindowsOnGtk.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atk/atk.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
std::string LabelText(GtkWidget* inWidget)
{
    if (inWidget && GTK_IS_LABEL(inWidget))
        return gtk_label_get_text(GTK_LABEL(inWidget));
    if (inWidget && GTK_IS_BUTTON(inWidget) && gtk_button_get_label(GTK_BUTTON(inWidget)))
        return gtk_button_get_label(GTK_BUTTON(inWidget));
    return {};
}

class BatchWindow : public testing_support::ProgramWindowsOnGtk
{
protected:
    void SetUp() override
    {
        ProgramWindowsOnGtk::SetUp();
        mSite = mSandbox.Root() / "site";
        mFolder = mSandbox.Root() / "downloads";
        fs::create_directories(mSite);
        fs::create_directories(mFolder);
        for (int i = 1; i <= 3; ++i)
            std::ofstream(mSite / ("f" + std::to_string(i) + ".txt")) << "file " << i;
        mServer = std::make_unique<testing_support::HttpTestServer>(mSite);
    }
    void TearDown() override
    {
        SetModalScript(nullptr);
        if (CBatchDownloadWindow* window = CBatchDownloadWindow::Get())
        {
            CBatchDownloadWindow::CloseForQuit();
            (void)window;
        }
        GtkFixture::TearDown();
    }
    CBatchDownloadWindow* OpenWindow()
    {
        CBatchDownloadWindow* window = CBatchDownloadWindow::Open(mApp.get());
        EXPECT_TRUE(WaitUntilLaidOut(window));
        window->SetFolder(mFolder.string(), false);
        return window;
    }
    // The texts of the list's cells as assistive technology reads them (ATK).
    static std::vector<std::string> AtkColumn(CBatchListView* inList, int inColumn)
    {
        std::vector<std::string> texts;
        AtkObject* table =
            inList->GetPeer() ? gtk_widget_get_accessible(inList->GetPeer()->GetAccessibleWidget()) : nullptr;
        if (!table || !ATK_IS_TABLE(table))
            return texts;
        const int rows = atk_table_get_n_rows(ATK_TABLE(table));
        for (int row = 0; row < rows; ++row)
        {
            AtkObject* cell = atk_table_ref_at(ATK_TABLE(table), row, inColumn);
            texts.emplace_back(cell && atk_object_get_name(cell) ? atk_object_get_name(cell) : "");
            if (cell)
                g_object_unref(cell);
        }
        return texts;
    }
    static void Drop(CBatchDownloadWindow* inWindow, const std::string& inText)
    {
        DragReference drag = nullptr;
        NewDrag(&drag);
        AddDragItemFlavor(drag, 1, kDragFlavorTypeText, inText.data(), SInt64(inText.size()), 0);
        Rect frame;
        inWindow->GetListView()->CalcPortFrameRect(frame);
        Point point{SInt16(frame.top + 30), SInt16(frame.left + 40)};
        inWindow->GetListView()->PortToGlobalPoint(point);
        EXPECT_EQ(LDragAndDrop::DropAt(drag, inWindow, point), noErr);
        DisposeDrag(drag);
    }

    testing_support::Sandbox mSandbox;
    fs::path mSite;
    fs::path mFolder;
    std::unique_ptr<testing_support::HttpTestServer> mServer;
};
} // namespace

TEST_F(BatchWindow, ImportsSortsAndDownloadsWithProgressInTheRows)
{
    SetPreference("true", kPrefBDDisplayDownloadFilename);
    CBatchDownloadWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    CBatchListView* list = window->GetListView();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))), "0 Items");
    EXPECT_FALSE(gtk_widget_get_sensitive(Widget(window->FindPaneByID(CBatchDownloadWindow::kExportID))));

    // A pattern adds its URLs last first; a dropped text adds each line as it is.
    window->ImportPattern(mServer->URL("/f[1-3].txt"));
    SetPreference("false", kPrefClearBatchOnImport);
    Drop(window, "http://B.example/b.html\r\nhttp://a.example/a.html\n");
    ASSERT_EQ(window->GetList().Count(), 5u);
    EXPECT_EQ(window->GetList().At(0).mURL, mServer->URL("/f3.txt"));
    EXPECT_EQ(window->GetList().At(2).mURL, mServer->URL("/f1.txt"));
    EXPECT_EQ(window->GetList().At(3).mURL, "http://B.example/b.html");
    ASSERT_TRUE(RunUntil(
        [&]
        { return LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))) == "5 Items"; }));
    EXPECT_TRUE(gtk_widget_get_sensitive(Widget(window->FindPaneByID(CBatchDownloadWindow::kExportID))));

    // Sorting by URL ignores case; the names column names each file.
    window->FindPaneByIDAs<CHeadingTable>(CBatchDownloadWindow::kHeadingID)->SetValue(2);
    ASSERT_TRUE(RunUntil([&] { return AtkColumn(list, 1).size() == 5; }));
    const std::vector<std::string> urls = AtkColumn(list, 1);
    EXPECT_EQ(urls[0], mServer->URL("/f1.txt"));
    EXPECT_EQ(urls[3], "http://a.example/a.html");
    EXPECT_EQ(urls[4], "http://B.example/b.html");
    EXPECT_EQ(AtkColumn(list, 2)[3], "a.html");

    // The two example rows go; the run downloads the three files.
    list->SelectEntries({3, 4});
    window->ListenToMessage(CBatchDownloadWindow::cmd_Delete, nullptr);
    ASSERT_EQ(window->GetList().Count(), 3u);
    window->StartOrStopDownload();
    ASSERT_TRUE(RunUntil([&] { return !window->IsBusy(); }, 20s));
    ASSERT_TRUE(RunUntil([&] { return AtkColumn(list, 5) == std::vector<std::string>(3, "100%"); }));
    EXPECT_EQ(AtkColumn(list, 4), std::vector<std::string>(3, "200"));
    const auto label = [&](PaneIDT inID) { return LabelText(Widget(window->FindPaneByID(inID))); };
    EXPECT_TRUE(RunUntil([&] { return label(CBatchDownloadWindow::kCountID) == "3/3 (100%)"; }, 5s))
        << label(CBatchDownloadWindow::kCountID);
    EXPECT_TRUE(RunUntil([&] { return label(CBatchDownloadWindow::kStatusID) == "3 files saved."; }, 5s))
        << label(CBatchDownloadWindow::kStatusID);
    EXPECT_EQ(label(CBatchDownloadWindow::kDownloadID), "Download");
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(fs::exists(mFolder / ("f" + std::to_string(i) + ".txt")));
    EXPECT_EQ(Capture(window, (mSandbox.Root() / "batch.png").string()), noErr);

    // A second run finds every name taken and saves nothing.
    window->StartOrStopDownload();
    ASSERT_TRUE(RunUntil([&] { return !window->IsBusy(); }, 20s));
    EXPECT_EQ(AtkColumn(list, 4), std::vector<std::string>(3, "0"));
    EXPECT_EQ(window->GetStatus(), "0 files saved, 3 skipped (already there).");
}

TEST_F(BatchWindow, TheListAndItsNamesSurviveTheWindow)
{
    CBatchDownloadWindow* window = OpenWindow();
    window->AddDroppedText("http://x.example/1\nhttp://x.example/2\n");
    window->GetList().Names()["http://x.example/2"] = "Second";
    CBatchDownloadWindow::CloseForQuit();
    ASSERT_EQ(CBatchDownloadWindow::Get(), nullptr);

    window = OpenWindow();
    ASSERT_EQ(window->GetList().Count(), 2u);
    EXPECT_EQ(AtkColumn(window->GetListView(), 6), (std::vector<std::string>{"", "Second"}));
    EXPECT_EQ(LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))), "2 Items");
}

TEST_F(BatchWindow, TheFilterSheetSetsTheFilterAndTheLoginSheetTheLogin)
{
    CBatchDownloadWindow* window = OpenWindow();
    std::vector<std::string> titles;
    SetModalScript(
        [&](LWindow* inSheet)
        {
            titles.push_back(inSheet->GetDescriptorText());
            auto* field = inSheet->FindPaneByIDAs<LEditText>(1);
            ASSERT_NE(field, nullptr);
            field->SetDescriptorText(titles.size() == 1 ? "jpg  png" : "ann");
            inSheet->FindPaneByIDAs<LPushButton>(FOUR_CHAR_CODE("ok  "))
                ->SimulateHotSpotClick(kControlButtonPart);
        });
    window->ListenToMessage(CBatchDownloadWindow::cmd_ExtensionFilter, nullptr);
    EXPECT_EQ(window->GetFilters().GetExtensionText(), "jpg  png");
    EXPECT_TRUE(window->PassesFilters("http://h/a.PNG"));
    EXPECT_FALSE(window->PassesFilters("http://h/a.gif"));

    window->ListenToMessage(CBatchDownloadWindow::cmd_Login, nullptr);
    EXPECT_EQ(window->GetLoginUser(), "ann");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Extension Filter");
    EXPECT_EQ(titles[1], "Batch Download Login");
    char* stored = GetPreference(kPrefBatchDownloadLoginUsername);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, "ann");
    delete[] stored;
}

TEST_F(BatchWindow, TenThousandURLsImportAndShowEveryRow)
{
    CBatchDownloadWindow* window = OpenWindow();
    std::string text;
    for (int i = 0; i < 10'000; ++i)
        text += "http://host" + std::to_string(i % 97) + ".example/dir/file" + std::to_string(i) + ".html\n";
    const auto start = std::chrono::steady_clock::now();
    window->ImportPlainText(text);
    ASSERT_TRUE(WaitUntilLaidOut(window));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("10,000 URLs imported and drawn in %.2f s\n", seconds);
    EXPECT_EQ(window->GetList().Count(), 10'000u);
    EXPECT_EQ(LabelText(Widget(window->FindPaneByID(CBatchDownloadWindow::kCountID))), "10000 Items");
    AtkObject* table = gtk_widget_get_accessible(window->GetListView()->GetPeer()->GetAccessibleWidget());
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(table)), 10'000);
    // Sorting the whole list by name.
    const auto sortStart = std::chrono::steady_clock::now();
    window->GetListView()->SetSort(3, true);
    ASSERT_TRUE(WaitUntilLaidOut(window));
    std::printf("sorted by name and drawn in %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sortStart).count());
    EXPECT_EQ(window->GetListView()->EntryOfRow(1), 0u) << "file0.html sorts first";
    EXPECT_EQ(window->GetListView()->EntryOfRow(2), 1u) << "file1.html before file10.html";
}
