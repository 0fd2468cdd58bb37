// The search window and the Quick Look window on an X server of their own
// (cmake/RunUnderXvfb.sh): a search typed into the field and started with
// Return, its results drawn in the outline, a click on a found file showing it in
// the Quick Look window with its words, and Stop. Every GTK warning or critical
// fails the test. The windows are captured to PNG (in the build's test folder).

#include "CDDTextField.h"
#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "CHierOutlineTable.h"
#include "CItemItem.h"
#include "CNodeItem.h"
#include "CQuickLookWindow.h"
#include "CSearchIterator.h"
#include "CSearcher.h"
#include "FilePreview.h"
#include "GtkFileIcons.h"
#include "GtkTestFixture.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LPanePeer.h"
#include "LPushButton.h"
#include "LTextEditView.h"
#include "RegisterClasses.h"
#include "SearchWindows.h"
#include "WindowResources.h"

#include "SystemLibraryLeaks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
class GtkSearch : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        RegisterClasses();
        InstallWindowResources();
        SetFileIconSource(&ThemeIconPNGForFile);
        StartQuickLook();
        mSite = mSandbox.Root() / "site";
        Write("index.html", "<html><title>Web grab</title><body>Web grabbing with Quillfin</body></html>");
        Write("about.txt", "grab the web");
        Write("notes/readme.txt", "nothing relevant here");
        Write("notes/deep/grabber.txt", "a grabber only");
    }

    void TearDown() override
    {
        mSearch.reset();
        delete gQuickLookWindow;
        SetFileIconSource(nullptr);
        GtkFixture::TearDown();
    }

    void Write(const std::string& inName, const std::string& inText)
    {
        const fs::path path = mSite / inName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inText;
    }

    template <class T> T* Pane(PaneIDT inID) { return mSearch->FindPaneByIDAs<T>(inID); }

    // A click through the X server at a point of a window's content.
    static void ClickAt(LWindow* inWindow, SInt16 inH, SInt16 inV)
    {
        auto* peer = static_cast<CGtkWindowPeer*>(inWindow->GetPeer());
        GdkWindow* content = gtk_layout_get_bin_window(GTK_LAYOUT(peer->GetContent()));
        ASSERT_TRUE(gdk_test_simulate_button(content, inH, inV, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
        ASSERT_TRUE(gdk_test_simulate_button(content, inH, inV, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
    }
    // Keys typed on the window, to the widget that has the focus.
    static void Type(LWindow* inWindow, const std::string& inText)
    {
        GdkWindow* window = gtk_widget_get_window(Widget(inWindow));
        for (const char c : inText)
        {
            const guint key =
                c == '\r' ? GDK_KEY_Return : gdk_unicode_to_keyval(static_cast<unsigned char>(c));
            ASSERT_TRUE(gdk_test_simulate_key(window, 10, 10, key, GdkModifierType(0), GDK_KEY_PRESS));
            ASSERT_TRUE(gdk_test_simulate_key(window, 10, 10, key, GdkModifierType(0), GDK_KEY_RELEASE));
        }
    }
    // The middle of a pane, in its window's port coordinates.
    static Point Middle(LPane* inPane)
    {
        Rect frame;
        inPane->CalcPortFrameRect(frame);
        return Point{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
    }

    // The window's picture, laid out, written to the build's test folder and read back.
    std::unique_ptr<testing_support::CapturedPicture> Picture(LWindow* inWindow, const std::string& inName)
    {
        return CapturePicture(inWindow, std::string(QUILLFIN_TEST_OUTPUT_DIR) + "/" + inName + ".png");
    }
    static bool Drawn(LPane* inPane) { return Mapped(inPane) && AllocatedWidth(inPane) > 1; }
    static std::string Label(LPane* inPane)
    {
        GtkWidget* widget = Widget(inPane);
        if (GTK_IS_LABEL(widget))
            return gtk_label_get_text(GTK_LABEL(widget));
        if (GTK_IS_BUTTON(widget))
            return gtk_button_get_label(GTK_BUTTON(widget));
        return "(no label)";
    }
    testing_support::Sandbox mSandbox;
    fs::path mSite;
    std::unique_ptr<CSearcher> mSearch;
};
} // namespace

TEST_F(GtkSearch, ASearchTypedAndRunShowsItsFilesAndAClickShowsOneWithItsWords)
{
    mSearch.reset(OpenSearchWindow(mSite.c_str()));
    auto* query = Pane<CDDTextField>(CSearcher::kQueryFieldID);
    auto* results = mSearch->GetResults();
    ASSERT_TRUE(RunUntil([&] { return Drawn(mSearch.get()) && Drawn(query) && Drawn(results); }));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(Widget(Pane<CDDTextField>(CSearcher::kDirectoryFieldID)))),
                 mSite.c_str());

    // Typed into the field, started with Return.
    const Point field = Middle(query);
    ClickAt(mSearch.get(), field.h, field.v);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_has_focus(Widget(query)); }));
    Type(mSearch.get(), "web grab\r");
    ASSERT_TRUE(RunUntil([&] { return mSearch->IsBusy() || results->GetRootRow()->IsExpanded(); }));
    ASSERT_TRUE(RunUntil([&] { return mSearch->GetSearchThread() == nullptr; }));
    EXPECT_EQ(query->GetText(), "web grab");
    ASSERT_TRUE(RunUntil([&] { return Label(Pane<LPane>(CSearcher::kMatchesCaptionID)) == "2"; }));
    EXPECT_TRUE(RunUntil([&] { return Label(Pane<LPane>(CSearcher::kSearchedCaptionID)) == "4"; }));
    EXPECT_TRUE(RunUntil([&] { return Label(Pane<LPane>(CSearcher::kSearchButtonID)) == "Search"; }));

    // The tree is open down to the two files, each row drawn with its text.
    std::vector<CItemItem*> files;
    std::function<void(LOutlineItem*)> collect = [&](LOutlineItem* inItem)
    {
        EXPECT_TRUE(inItem->IsExpanded() || !inItem->CanExpand());
        for (LOutlineItem* sub : inItem->GetSubItems())
            if (auto* file = dynamic_cast<CItemItem*>(sub))
                files.push_back(file);
            else
                collect(sub);
    };
    collect(results->GetRootRow());
    ASSERT_EQ(files.size(), 2u);
    const auto picture = Picture(mSearch.get(), "search-results");
    ASSERT_NE(picture->Get(), nullptr);
    Rect outline;
    results->CalcPortFrameRect(outline);
    const TableIndexT rows = results->FindRowForItem(files.back());
    for (TableIndexT row = 1; row <= rows; ++row)
        EXPECT_GT(picture->Dark(outline.left + 20, outline.top + (row - 1) * 20, outline.left + 300,
                                outline.top + row * 20),
                  5)
            << "row " << row;

    // A click on a file shows it in the Quick Look window, with its words.
    CItemItem* about = files[0]->GetNameText() == "about.txt" ? files[0] : files[1];
    const TableIndexT row = results->FindRowForItem(about);

    // Assistive technology reads the same rows as a tree table.
    AtkObject* tree = gtk_widget_get_accessible(results->GetPeer()->GetAccessibleWidget());
    ASSERT_TRUE(ATK_IS_TABLE(tree));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(tree)), gint(rows));
    EXPECT_EQ(atk_table_get_n_columns(ATK_TABLE(tree)), 3);
    for (const auto& [column, text] :
         std::vector<std::pair<gint, std::string>>{{0, "about.txt"}, {1, "12 bytes"}})
    {
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(tree), gint(row - 1), column);
        ASSERT_NE(cell, nullptr);
        EXPECT_STREQ(atk_object_get_name(cell), text.c_str());
        g_object_unref(cell);
    }
    ClickAt(mSearch.get(), SInt16(outline.left + 100), SInt16(outline.top + (row - 1) * 20 + 10));
    ASSERT_NE(gQuickLookWindow, nullptr);
    LWindow* quickLook = gQuickLookWindow->GetWindow();
    ASSERT_TRUE(RunUntil([&] { return Drawn(quickLook) && !gQuickLookWindow->IsFindingWords(); }));
    EXPECT_EQ(gQuickLookWindow->GetPath(), (mSite / "about.txt").string());
    EXPECT_EQ(gQuickLookWindow->GetWords(), "grab\nthe\nweb\n");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Widget(quickLook))), "about.txt");

    Picture(quickLook, "quick-look");

    // Words shows the sheet with them.
    auto* toggle = quickLook->FindPaneByIDAs<LPane>(CQuickLookWindow::kToggleWordsCommand);
    const Point words = Middle(toggle);
    ClickAt(quickLook, words.h, words.v);
    auto* wordsView = quickLook->FindPaneByIDAs<LTextEditView>(CQuickLookWindow::kWordsViewID);
    ASSERT_TRUE(RunUntil([&] { return Drawn(wordsView); }));
    GtkWidget* textView = gtk_bin_get_child(GTK_BIN(Widget(wordsView)));
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(textView));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(textView));
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    EXPECT_STREQ(text, "grab\nthe\nweb\n");
    g_free(text);
    Picture(quickLook, "quick-look-words");

    // Done hides it again.
    auto* done = quickLook->FindPaneByIDAs<LPane>(FOUR_CHAR_CODE("DONE"));
    const Point donePoint = Middle(done);
    ClickAt(quickLook, donePoint.h, donePoint.v);
    ASSERT_TRUE(RunUntil([&] { return !gtk_widget_get_mapped(Widget(wordsView)); }));
    EXPECT_FALSE(gQuickLookWindow->IsWordsSheetVisible());
}

TEST_F(GtkSearch, StopEndsARunningSearch)
{
    // A large file keeps the extractor busy long enough to be stopped.
    {
        std::ofstream big(mSite / "big.txt");
        const std::string line = "grab web offline mirror pages words and more words\n";
        for (int i = 0; i < 600'000; ++i)
            big << line;
    }
    mSearch.reset(OpenSearchWindow(mSite.c_str()));
    auto* button = Pane<LPushButton>(CSearcher::kSearchButtonID);
    ASSERT_TRUE(RunUntil([&] { return Drawn(button); }));
    Pane<CDDTextField>(CSearcher::kQueryFieldID)->SetText("grab");
    const Point middle = Middle(button);
    ClickAt(mSearch.get(), middle.h, middle.v);
    ASSERT_TRUE(RunUntil([&] { return Label(button) == "Stop"; }));
    EXPECT_TRUE(mSearch->IsBusy());
    ClickAt(mSearch.get(), middle.h, middle.v);
    ASSERT_TRUE(RunUntil([&] { return Label(button) == "Search"; }));
    EXPECT_FALSE(mSearch->IsBusy());
    ASSERT_TRUE(RunUntil([&] { return mSearch->GetSearchThread() == nullptr; }, 30s));
    EXPECT_TRUE(
        RunUntil([&] { return !gtk_widget_get_visible(Widget(Pane<LPane>(CSearcher::kProgressBarID))); }));
}
