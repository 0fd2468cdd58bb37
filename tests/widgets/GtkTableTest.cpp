// The table widgets' GTK peers on an X server of their own
// (cmake/RunUnderXvfb.sh): tables, outlines and headings drawn from their
// models, a row's text dragged to a table of another window through XDND and a
// heading boundary dragged with the real mouse (xdotool), the picture view
// showing a PNG and a PDF's first page, the clipboard's text and PNG, and the
// windows captured to PNG (in the build's test folder) to look at.

#include "CDDTextField.h"
#include "CDragAndDropTable.h"
#include "CGtkPeerHost.h"
#include "CGtkWindowPeer.h"
#include "CHeadingButton.h"
#include "CHierOutlineTable.h"
#include "CQuickTimeView.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "Clipboard.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LAttachment.h"
#include "LPanePeer.h"
#include "LWindow.h"
#include "ThreadManager.h"

#include "CBitmapContext.h"
#include "ChildProcess.h"
#include "GtkTestFixture.h"
#include "SystemLibraryLeaks.h"
#include "TableWindowFixture.h"
#include "TestSupport.h"
#include "XInput.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

using namespace std::chrono_literals;

namespace
{
using testing_support::XInput;
constexpr ResIDT kDropTargetWindow = 21;
constexpr ResIDT kFieldDropTargetWindow = 22;

std::string Number(int inValue)
{
    return std::to_string(inValue);
}

class GtkTables : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        testing_support::RegisterTableWidgets();
    }

    static bool Drawn(LPane* inPane)
    {
        return Widget(inPane) && gtk_widget_get_mapped(Widget(inPane)) &&
               gtk_widget_get_allocated_width(Widget(inPane)) > 1;
    }

    LWindow* Open(ResIDT inResID, LPane* inMustShow = nullptr)
    {
        mWindows.emplace_back(LWindow::CreateWindow(inResID, mApp.get()));
        LWindow* window = mWindows.back().get();
        EXPECT_NE(window, nullptr);
        window->Show();
        EXPECT_TRUE(RunUntil([&] { return Drawn(window) && (!inMustShow || Drawn(inMustShow)); }, 60s));
        return window;
    }

    // The screen position of a port point of a window (the content's origin as the X server has it).
    static std::vector<std::string> ScreenPoint(LWindow* inWindow, SInt16 inH, SInt16 inV)
    {
        // The content, below the window's menu bar when it shows one.
        GtkWidget* content = static_cast<CGtkWindowPeer*>(inWindow->GetPeer())->GetContent();
        gint x = 0;
        gint y = 0;
        gdk_window_get_origin(gtk_widget_get_window(content), &x, &y);
        return {Number(x + inH), Number(y + inV)};
    }
    static std::vector<std::string> MoveTo(LWindow* inWindow, SInt16 inH, SInt16 inV)
    {
        std::vector<std::string> command = {"mousemove", "--sync"};
        for (const std::string& part : ScreenPoint(inWindow, inH, inV))
            command.push_back(part);
        return command;
    }

    bool Run(XInput& ioInput)
    {
        const bool done = RunUntil([&] { return ioInput.Done(); }, 60s);
        EXPECT_EQ(ioInput.Failure(), "");
        return done && !ioInput.Failed();
    }

    // The window as it is on the screen.
    std::unique_ptr<testing_support::CapturedPicture> Take(LWindow* inWindow, const std::string& inName)
    {
        return CapturePicture(inWindow, std::string(QUILLFIN_TEST_OUTPUT_DIR) + "/" + inName + ".png");
    }
};

std::vector<std::string> Rows(const CDragAndDropTable* inTable)
{
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    inTable->GetTableSize(rows, cols);
    std::vector<std::string> texts;
    for (TableIndexT row = 1; row <= rows; ++row)
        texts.push_back(inTable->GetCellText(STableCell(row, 1)));
    return texts;
}

// Sets up the tracker's heading with three columns 100, 60 and 80 wide and titles.
void SetUpHeading(CResizableHeading* inHeading)
{
    inHeading->InsertCols(3, 0);
    const char* titles[] = {"Name", "Size", "Last Modified"};
    const UInt16 widths[] = {100, 60, 80};
    for (TableIndexT col = 1; col <= 3; ++col)
    {
        inHeading->SetColWidth(widths[col - 1], col, col);
        Str255 title;
        TextToPString(titles[col - 1], title);
        inHeading->SetColumnHeading(col, title, CHeadingButton::kAlignFlushLeft, col == 1 ? 20 : 5);
    }
}
} // namespace

TEST_F(GtkTables, TablesOutlinesAndHeadingsShowTheirRows)
{
    LWindow* window = Open(testing_support::kTablesWindow);
    auto* table = window->FindPaneByIDAs<CDragAndDropTable>(1);
    auto* heading = window->FindPaneByIDAs<CResizableHeading>(4);
    auto* outline = window->FindPaneByIDAs<CHierOutlineTable>(5);
    SetUpHeading(heading);
    CFixedStringList path;
    for (const char* name : {"Root", "home", "docs"})
        path.Append(name);
    for (const char* file : {"/home/docs/a.txt", "/home/docs/b.txt"})
    {
        CResultFileEntry entry;
        entry.file = FSRef{file};
        entry.name.Assign(std::filesystem::path(file).filename().c_str());
        entry.size = 1000;
        outline->AddResult(path, entry);
    }
    outline->RefreshResults();
    table->SelectCell(STableCell(2, 1));
    ASSERT_TRUE(
        RunUntil([&] { return Drawn(table) && Drawn(outline) && Drawn(heading->GetColumnButton(3)); }));
    auto capture = Take(window, "tables");

    // The drag-and-drop table (port 10, 10; rows 20 high): text in each row, the
    // selected row in the highlight colour, nothing below the rows.
    for (int row = 0; row < 5; ++row)
        EXPECT_GT(capture->Dark(14, 10 + row * 20, 80, 10 + row * 20 + 20), 10) << "row " << row + 1;
    EXPECT_NE(capture->At(150, 40), "255,255,255") << "the selected row";
    EXPECT_EQ(capture->At(150, 80), "255,255,255") << "an unselected row";
    // The outline (port 10, 150): six rows, each with its text.
    for (int row = 0; row < 6; ++row)
        EXPECT_GT(capture->Dark(10, 150 + row * 20, 110, 150 + row * 20 + 20), 5)
            << "outline row " << row + 1;
    // The heading's titles (port 10, 130).
    EXPECT_GT(capture->Dark(30, 130, 110, 150), 5);
    EXPECT_GT(capture->Dark(175, 130, 250, 150), 5);
}

TEST_F(GtkTables, TextDraggedToATableOfAnotherWindowArrivesThroughXDND)
{
    LWindow* source = Open(testing_support::kTablesWindow);
    auto* from = source->FindPaneByIDAs<CDragAndDropTable>(1);
    LWindow* target = Open(kDropTargetWindow);
    auto* to = target->FindPaneByIDAs<CDragAndDropTable>(1);
    ASSERT_TRUE(RunUntil([&] { return Drawn(from) && Drawn(to); }));
    bool dragBegan = false;
    const gulong began = g_signal_connect_swapped(
        Widget(source), "drag-begin", G_CALLBACK(+[](bool* inBegan) { *inBegan = true; }), &dragBegan);

    // Row 2 ("two") of the first window's table onto boundary 1 of the other's.
    XInput input({
        {MoveTo(source, 60, 40), nullptr},
        {{"mousedown", "1"}, nullptr},
        {MoveTo(source, 66, 46), [&] { return from->GetSelectedCell() == STableCell(2, 1); }},
        {MoveTo(source, 80, 60), nullptr},
        {MoveTo(target, 60, 32), [&] { return dragBegan; }},
        {MoveTo(target, 62, 34), nullptr},
        {{"mouseup", "1"}, [&] { return to->GetDropRow() == 1; }},
    });
    EXPECT_TRUE(Run(input));
    EXPECT_TRUE(RunUntil([&] { return Rows(to).size() == 3; }, 30s));
    g_signal_handler_disconnect(Widget(source), began);
    EXPECT_EQ(Rows(to), (std::vector<std::string>{"alpha", "two", "beta"}));
    EXPECT_EQ(to->GetSelectedCell(), STableCell(2, 1));
    EXPECT_EQ(Rows(from), (std::vector<std::string>{"one", "two", "three", "four", "five"})); // a copy
    EXPECT_EQ(to->GetDropRow(), -1);
    Take(target, "drop-target");
}

// GTK's own drops on the entry are off: the field takes the dragged text as its
// whole text (an entry would have put it in at the drop point).
TEST_F(GtkTables, TextDraggedToAFieldReplacesItsText)
{
    URegistrar::RegisterClass_<CDDTextField>();
    LWindow* source = Open(testing_support::kTablesWindow);
    auto* from = source->FindPaneByIDAs<CDragAndDropTable>(1);
    LWindow* target = Open(kFieldDropTargetWindow);
    auto* field = target->FindPaneByIDAs<CDDTextField>(1);
    ASSERT_TRUE(RunUntil([&] { return Drawn(from) && Drawn(field); }));
    bool dragBegan = false;
    const gulong began = g_signal_connect_swapped(
        Widget(source), "drag-begin", G_CALLBACK(+[](bool* inBegan) { *inBegan = true; }), &dragBegan);

    XInput input({
        {MoveTo(source, 60, 40), nullptr},
        {{"mousedown", "1"}, nullptr},
        {MoveTo(source, 66, 46), [&] { return from->GetSelectedCell() == STableCell(2, 1); }},
        {MoveTo(source, 80, 60), nullptr},
        {MoveTo(target, 100, 40), [&] { return dragBegan; }},
        {MoveTo(target, 104, 42), nullptr},
        {{"mouseup", "1"}, [&] { return field->IsDropHilited(); }},
    });
    EXPECT_TRUE(Run(input));
    g_signal_handler_disconnect(Widget(source), began);
    EXPECT_TRUE(RunUntil([&] { return field->GetText() == "two"; }, 30s)) << field->GetText();
    EXPECT_TRUE(RunUntil([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(Widget(field)))) == "two"; }));
    EXPECT_FALSE(field->IsDropHilited());
}

TEST_F(GtkTables, AHeadingDragResizesTheColumns)
{
    LWindow* window = Open(testing_support::kTablesWindow);
    auto* heading = window->FindPaneByIDAs<CResizableHeading>(4);
    auto* outline = window->FindPaneByIDAs<CHierOutlineTable>(5);
    auto* tracker = window->FindPaneByIDAs<CResizerTrackerView>(3);
    SetUpHeading(heading);
    ASSERT_TRUE(RunUntil([&] { return Drawn(heading->GetColumnButton(3)); }));
    bool barShown = false;

    // The boundary after "Name" is at port (110, 140); drag it 40 pixels right.
    XInput input({
        {MoveTo(window, 110, 140), nullptr},
        {{"mousedown", "1"}, nullptr},
        {MoveTo(window, 120, 140), [&] { return tracker->IsTracking(); }},
        {MoveTo(window, 150, 141), nullptr},
        {{"mouseup", "1"},
         [&]
         {
             // Mid-drag: the bar shows where the boundary goes; the width has not changed yet.
             if (tracker->GetXORRegion().Bounds().left != 149 - 10) // tracker-local: port less 10
                 return false;
             barShown = heading->GetColWidth(1) == 100;
             Take(window, "heading-drag");
             return true;
         }},
    });
    EXPECT_TRUE(Run(input));
    EXPECT_TRUE(RunUntil([&] { return !tracker->IsTracking(); }, 30s));
    EXPECT_TRUE(barShown);
    EXPECT_EQ(heading->GetColWidth(1), 140);
    EXPECT_EQ(outline->GetColWidth(1), 140);
    EXPECT_EQ(heading->GetColumnButton(2)->GetLocationInSuperImage().h, 140);
    Take(window, "heading-after");
}

TEST_F(GtkTables, ThePictureViewShowsAPNGAndAPDFsFirstPage)
{
    testing_support::Sandbox sandbox;
    const auto png = sandbox.Root() / "blue.png";
    {
        auto picture = CBitmapContext::Create(50, 20);
        picture->SetFillColor(0, 0, 1);
        picture->FillRect(0, 0, 50, 20);
        const std::vector<UInt8> bytes = picture->EncodePNG();
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const auto pdf = sandbox.Root() / "paper.pdf";
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 200, 100);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 1, 0); // page 1
        cairo_paint(cr);
        cairo_show_page(cr);
        cairo_set_source_rgb(cr, 0, 0, 0); // page 2
        cairo_paint(cr);
        cairo_show_page(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    LWindow* window = Open(testing_support::kTablesWindow);
    auto* view = window->FindPaneByIDAs<CQuickTimeView>(7); // port 450, 20; 100 × 80
    view->SetImageFile(FSRef{png.string()});
    ASSERT_TRUE(RunUntil([&] { return Drawn(view); }));
    auto shown = Take(window, "picture-png");
    EXPECT_EQ(shown->At(500, 60), "0,0,255");     // natural size, centred
    EXPECT_EQ(shown->At(500, 35), "255,255,255"); // above the picture, inside the box
    EXPECT_NE(shown->At(446, 60), "255,255,255"); // the well just outside the frame

    view->SetImageFile(FSRef{pdf.string()});
    auto page = Take(window, "picture-pdf");
    EXPECT_EQ(page->At(500, 60), "0,255,0"); // the first page, fitted to the width
}

TEST_F(GtkTables, TheClipboardCarriesTextAndPNG)
{
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    const std::string programText = "caf\x8E"; // "café" in the program's MacRoman
    ClearClipboard();
    PutClipboardText(programText);
    auto picture = CBitmapContext::Create(7, 5);
    picture->SetFillColor(0, 0, 1);
    picture->FillRect(0, 0, 7, 5);
    PutClipboardPNG(picture->EncodePNG());
    gchar* text = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "caf\xC3\xA9");
    g_free(text);
    GdkPixbuf* image = gtk_clipboard_wait_for_image(clipboard);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(image), 7);
    g_object_unref(image);

    // Another owner's text and picture, read back.
    gtk_clipboard_set_text(clipboard, "na\xC3\xAFve", -1);
    EXPECT_EQ(GetClipboardText(), std::optional<std::string>("na\x95ve"));
    EXPECT_EQ(GetClipboardPNG(), std::nullopt);
    GdkPixbuf* other = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
    gtk_clipboard_set_image(clipboard, other);
    g_object_unref(other);
    const auto png = GetClipboardPNG();
    ASSERT_TRUE(png.has_value());
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    EXPECT_EQ(gdk_pixbuf_get_width(gdk_pixbuf_loader_get_pixbuf(loader)), 3);
    g_object_unref(loader);
}
