/*
 * Lays a text out with Pango and prints it, or writes it to a PDF, through one GtkPrintOperation.
 * Run owns the SPrintState and lends it to the two signal handlers: BeginPrint breaks the text
 * into lines and pages once the page size is known, then DrawPage paints the lines of one page at
 * a time. The state can live on Run's stack because the operation is not set to run
 * asynchronously, so gtk_print_operation_run returns after the pages are drawn.
 */
#include "GtkTextPrinter.h"

#include "CGtkWindowPeer.h"
#include "LWindow.h"
#include "TextEncoding.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace
{
// The text laid out for the page width, and where each page's lines begin.
struct SPrintState
{
    std::string title;
    std::string text; // UTF-8, LF line ends
    // Made in BeginPrint and released by Run; stays null when printing is cancelled before it
    // begins.
    PangoLayout* layout = nullptr;
    std::vector<int> pageStarts; // the first line of each page
    double headingHeight = 0;
};

constexpr const char* kFont = "DejaVu Sans 9";

void BeginPrint(GtkPrintOperation* inOperation, GtkPrintContext* inContext, gpointer inState)
{
    auto* state = static_cast<SPrintState*>(inState);
    state->layout = gtk_print_context_create_pango_layout(inContext);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(state->layout, font);
    pango_font_description_free(font);
    // Pango counts PANGO_SCALE units to the point, hence the factor here and the divisions below.
    pango_layout_set_width(state->layout, int(gtk_print_context_get_width(inContext) * PANGO_SCALE));
    pango_layout_set_wrap(state->layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(state->layout, state->text.c_str(), int(state->text.size()));

    const double pageHeight = gtk_print_context_get_height(inContext);
    state->headingHeight = pageHeight / 20;
    const double room = pageHeight - state->headingHeight;
    state->pageStarts = {0};
    double used = 0;
    const int lines = pango_layout_get_line_count(state->layout);
    for (int line = 0; line < lines; ++line)
    {
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(state->layout, line), nullptr, &logical);
        const double height = double(logical.height) / PANGO_SCALE;
        // A line taller than the whole room still goes on a page of its own; without the second
        // test it would leave an empty page before it.
        if (used + height > room && used > 0)
        {
            state->pageStarts.push_back(line);
            used = 0;
        }
        used += height;
    }
    gtk_print_operation_set_n_pages(inOperation, int(state->pageStarts.size()));
}

void DrawPage(GtkPrintOperation*, GtkPrintContext* inContext, gint inPage, gpointer inState)
{
    auto* state = static_cast<SPrintState*>(inState);
    cairo_t* cr = gtk_print_context_get_cairo_context(inContext);
    cairo_set_source_rgb(cr, 0, 0, 0);

    // The heading: the title and the page's number.
    PangoLayout* heading = gtk_print_context_create_pango_layout(inContext);
    PangoFontDescription* font = pango_font_description_from_string(kFont);
    pango_layout_set_font_description(heading, font);
    pango_font_description_free(font);
    const std::string text =
        state->title + "    " + std::to_string(inPage + 1) + " / " + std::to_string(state->pageStarts.size());
    pango_layout_set_text(heading, text.c_str(), -1);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, heading);
    g_object_unref(heading);

    const int first = state->pageStarts[std::size_t(inPage)];
    const int end = std::size_t(inPage) + 1 < state->pageStarts.size()
                        ? state->pageStarts[std::size_t(inPage) + 1]
                        : pango_layout_get_line_count(state->layout);
    double y = state->headingHeight;
    for (int line = first; line < end; ++line)
    {
        PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(state->layout, line);
        PangoRectangle logical;
        pango_layout_line_get_extents(layoutLine, nullptr, &logical);
        // Line extents are relative to the baseline, so y is negative by the ascent: -10 points in
        // a 13 point line puts the baseline 10 below the line's top, and the next line starts 13
        // below it.
        const double baseline = double(-logical.y) / PANGO_SCALE;
        cairo_move_to(cr, double(logical.x) / PANGO_SCALE, y + baseline);
        pango_cairo_show_layout_line(cr, layoutLine);
        y += double(logical.height) / PANGO_SCALE;
    }
}

OSStatus Run(const SPrintRequest& inRequest, GtkPrintOperationAction inAction, const std::string& inPDFPath)
{
    SPrintState state;
    state.title = ProgramTextToUTF8(inRequest.title);
    state.text = ProgramTextToUTF8(inRequest.text);
    // One byte for one, so no UTF-8 sequence is disturbed.
    std::replace(state.text.begin(), state.text.end(), '\r', '\n');

    GtkPrintOperation* operation = gtk_print_operation_new();
    gtk_print_operation_set_job_name(operation, state.title.c_str());
    gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
    gtk_print_operation_set_embed_page_setup(operation, TRUE);
    if (!inPDFPath.empty())
        gtk_print_operation_set_export_filename(operation, inPDFPath.c_str());
    g_signal_connect(operation, "begin-print", G_CALLBACK(&BeginPrint), &state);
    g_signal_connect(operation, "draw-page", G_CALLBACK(&DrawPage), &state);

    GtkWindow* parent = nullptr;
    if (inRequest.window)
        if (auto* peer = dynamic_cast<CGtkWindowPeer*>(inRequest.window->GetPeer()))
            parent = GTK_WINDOW(peer->GetWidget());
    GError* error = nullptr;
    const GtkPrintOperationResult result = gtk_print_operation_run(operation, inAction, parent, &error);
    // The result code alone decides what is returned; the error's text is dropped.
    if (error)
        g_error_free(error);
    if (state.layout)
        g_object_unref(state.layout);
    g_object_unref(operation);
    switch (result)
    {
    case GTK_PRINT_OPERATION_RESULT_APPLY:
    case GTK_PRINT_OPERATION_RESULT_IN_PROGRESS:
        return noErr;
    case GTK_PRINT_OPERATION_RESULT_CANCEL:
        return userCanceledErr;
    default:
        return ioErr;
    }
}
} // namespace

OSStatus PrintTextWithGtkDialog(const SPrintRequest& inRequest)
{
    return Run(inRequest, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, {});
}

OSStatus ExportTextToPDF(const SPrintRequest& inRequest, const std::string& inPath)
{
    return Run(inRequest, GTK_PRINT_OPERATION_ACTION_EXPORT, inPath);
}
