/*
 * Wraps a borrowed cairo context as the canvas panes draw on. The constructor saves the context
 * and shifts its origin, and the destructor undoes both, so the context must outlive the canvas.
 * Coordinates are whole local pixels; strokes are moved by half a pixel to land on them. Texts
 * pass through MakeLayout, which turns program text and a style into a Pango layout that its
 * caller releases. Decoded pictures and the gray pattern are shared by all canvases and kept until
 * the process ends.
 */
#include "CGtkCanvas.h"

#include "TextEncoding.h"

#include <algorithm>
#include <map>
#include <string>

namespace
{
// Maps a 16-bit channel to cairo's 0 to 1 range: 0xFFFF gives 1.0, and 0x6666 (26214) gives 0.4.
double Component(UInt16 inValue)
{
    return inValue / 65535.0;
}

// Adds to the current path and paints nothing. The caller's fill or clip consumes the path; one
// left behind would join the next shape, since cairo_save does not cover the path.
void AddRect(cairo_t* inCairo, const Rect& inRect)
{
    cairo_rectangle(inCairo, inRect.left, inRect.top, RectWidth(inRect), RectHeight(inRect));
}

// Icons are small files drawn again at every expose: each is decoded once a run.
GdkPixbuf* CachedPicture(const std::string& inPath, int inWidth, int inHeight)
{
    // The cache owns the pixbufs, so callers must not unref what they get. The size is part of the
    // key: one file drawn at 16 and at 32 pixels has two entries.
    static std::map<std::string, GdkPixbuf*>* cache = new std::map<std::string, GdkPixbuf*>;
    const std::string key = inPath + "@" + std::to_string(inWidth) + "x" + std::to_string(inHeight);
    if (const auto found = cache->find(key); found != cache->end())
        return found->second;
    // TRUE keeps the proportions, so the picture can be smaller than asked on one side: a 100 × 50
    // file asked for at 32 × 32 comes back 32 × 16.
    GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_scale(inPath.c_str(), inWidth, inHeight, TRUE, nullptr);
    (*cache)[key] = picture; // a missing file is remembered as missing too
    return picture;
}

// The 2 × 2 gray pattern of the XOR bars: white on two diagonal pixels.
cairo_pattern_t* GrayPattern()
{
    // Made at the first call and then reused. The pattern holds its own reference to the surface,
    // which is why the surface can be destroyed here.
    static cairo_pattern_t* pattern = []
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
        cairo_t* cr = cairo_create(surface);
        // The two pixels not filled stay fully transparent, so they leave what lies under them
        // unchanged.
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_rectangle(cr, 0, 0, 1, 1);
        cairo_rectangle(cr, 1, 1, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_pattern_t* made = cairo_pattern_create_for_surface(surface);
        cairo_surface_destroy(surface);
        // Repeating tiles the 2 × 2 cell over any area; the nearest filter keeps its pixels sharp
        // instead of blending them.
        cairo_pattern_set_extend(made, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(made, CAIRO_FILTER_NEAREST);
        return made;
    }();
    return pattern;
}
} // namespace

CGtkCanvas::CGtkCanvas(cairo_t* inCairo, GtkWidget* inWidget, double inOffsetH, double inOffsetV)
    : mCairo(inCairo), mWidget(inWidget)
{
    // This save is the bottom of the canvas's stack and is not counted in mClipDepth; the
    // destructor's last restore matches it.
    cairo_save(mCairo);
    cairo_translate(mCairo, inOffsetH, inOffsetV);
}

CGtkCanvas::~CGtkCanvas()
{
    // Clips still pushed are undone first, because cairo restores its states in the reverse order
    // of the saves.
    while (mClipDepth > 0)
        PopClip();
    cairo_restore(mCairo);
}

void CGtkCanvas::PushClip(const Rect& inRect)
{
    // A cairo clip can only narrow the one in force, so the wider clip is saved here for PopClip
    // to bring back. The colour and other state set after the push are undone with it.
    cairo_save(mCairo);
    AddRect(mCairo, inRect);
    cairo_clip(mCairo);
    ++mClipDepth;
}

void CGtkCanvas::PopClip()
{
    // An extra pop is ignored; otherwise it would undo the constructor's save and lose the
    // translation.
    if (mClipDepth == 0)
        return;
    cairo_restore(mCairo);
    --mClipDepth;
}

// Sets the source for what is painted next, and it stays set afterwards unless a restore brings
// back another.
void CGtkCanvas::SetColor(const RGBColor& inColor)
{
    cairo_set_source_rgb(mCairo, Component(inColor.red), Component(inColor.green), Component(inColor.blue));
}

void CGtkCanvas::SetThemeColor(const char* inName, double inRed, double inGreen, double inBlue)
{
    // Starts as the fallback colour, which stays when there is no widget or the theme does not
    // define the name.
    GdkRGBA color{inRed, inGreen, inBlue, 1};
    if (mWidget)
        gtk_style_context_lookup_color(gtk_widget_get_style_context(mWidget), inName, &color);
    gdk_cairo_set_source_rgba(mCairo, &color);
}

void CGtkCanvas::FillRect(const Rect& inRect, const RGBColor& inColor)
{
    SetColor(inColor);
    AddRect(mCairo, inRect);
    cairo_fill(mCairo);
}

void CGtkCanvas::FrameRect(const Rect& inRect, const RGBColor& inColor)
{
    // An empty rectangle would get a negative width or height once the line's pixel is taken off.
    if (EmptyRect(inRect))
        return;
    SetColor(inColor);
    cairo_save(mCairo);
    cairo_set_line_width(mCairo, 1);
    // The line runs through pixel centres to stay sharp and inside the rectangle: from left 10 to
    // right 20 it goes from 10.5 to 19.5 and covers pixels 10 to 19.
    cairo_rectangle(mCairo, inRect.left + 0.5, inRect.top + 0.5, RectWidth(inRect) - 1,
                    RectHeight(inRect) - 1);
    cairo_stroke(mCairo);
    cairo_restore(mCairo);
}

void CGtkCanvas::DrawLine(Point inFrom, Point inTo, const RGBColor& inColor)
{
    SetColor(inColor);
    cairo_save(mCairo);
    cairo_set_line_width(mCairo, 1);
    // Square caps add half a pixel at each end, so both end pixels are painted: from h 3 to h 7
    // the line covers 3 to 8, which is pixels 3 through 7.
    cairo_set_line_cap(mCairo, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(mCairo, inFrom.h + 0.5, inFrom.v + 0.5);
    cairo_line_to(mCairo, inTo.h + 0.5, inTo.v + 0.5);
    cairo_stroke(mCairo);
    cairo_restore(mCairo);
}

void CGtkCanvas::EraseRect(const Rect& inRect)
{
    SetThemeColor("theme_base_color", 1, 1, 1);
    AddRect(mCairo, inRect);
    cairo_fill(mCairo);
}

// Returns a new layout that the caller must unref. With a widget it starts from the widget's own
// font; without one, from the cairo context's defaults.
PangoLayout* CGtkCanvas::MakeLayout(std::string_view inText, const STextStyle& inStyle)
{
    PangoLayout* layout =
        mWidget ? gtk_widget_create_pango_layout(mWidget, nullptr) : pango_cairo_create_layout(mCairo);
    const std::string text = ProgramTextToUTF8(std::string(inText));
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    const PangoFontDescription* base = pango_context_get_font_description(pango_layout_get_context(layout));
    // A copy is changed, since the base description belongs to the layout's context.
    PangoFontDescription* font = base ? pango_font_description_copy(base) : pango_font_description_new();
    // A size of zero or less keeps the base font's size. Pango counts in 1024ths, so 12 is passed
    // as 12288.
    if (inStyle.size > 0)
        pango_font_description_set_size(font, inStyle.size * PANGO_SCALE);
    if (inStyle.face & kFaceBold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    if (inStyle.face & kFaceItalic)
        pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, font);
    // The layout has taken its own copy of the description.
    pango_font_description_free(font);
    // Underlining is not part of a font description, so it goes in as an attribute without a
    // range, which covers the whole text.
    if (inStyle.face & kFaceUnderline)
    {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    return layout;
}

void CGtkCanvas::DrawText(std::string_view inText, Point inBaseline, const STextStyle& inStyle)
{
    PangoLayout* layout = MakeLayout(inText, inStyle);
    SetColor(inStyle.color);
    // Pango draws from the layout's top while the caller gives the baseline. With a baseline 13
    // below the top, text asked for at v 40 starts at v 27.
    const double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    cairo_move_to(mCairo, inBaseline.h, inBaseline.v - baseline);
    pango_cairo_show_layout(mCairo, layout);
    g_object_unref(layout);
}

SInt16 CGtkCanvas::TextWidth(std::string_view inText, const STextStyle& inStyle)
{
    PangoLayout* layout = MakeLayout(inText, inStyle);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    return SInt16(width);
}

void CGtkCanvas::DrawSelection(const Rect& inRect, bool inActive)
{
    cairo_save(mCairo);
    AddRect(mCairo, inRect);
    if (inActive)
    {
        // The highlight colour behind the contents: white becomes it, black stays.
        GdkRGBA color{0.21, 0.52, 0.89, 1};
        if (mWidget)
            gtk_style_context_lookup_color(gtk_widget_get_style_context(mWidget), "theme_selected_bg_color",
                                           &color);
        const double lighten = 0.55; // as light as the platform's highlight, so text stays readable
        // Each channel moves 55% of the way to white: a red of 0.21 becomes 0.21 + 0.79 × 0.55 =
        // 0.6445.
        cairo_set_source_rgb(mCairo, color.red + (1 - color.red) * lighten,
                             color.green + (1 - color.green) * lighten,
                             color.blue + (1 - color.blue) * lighten);
        cairo_set_operator(mCairo, CAIRO_OPERATOR_MULTIPLY);
        cairo_fill(mCairo);
    }
    else
    {
        // The rectangle's path must be dropped by hand, as the restore would leave it for
        // FrameRect to stroke as well. The early return avoids a second restore.
        cairo_new_path(mCairo);
        cairo_restore(mCairo);
        FrameRect(inRect, RGBColor{0x6666, 0x6666, 0x6666});
        return;
    }
    cairo_restore(mCairo);
}

void CGtkCanvas::DrawDisclosureTriangle(const Rect& inRect, bool inExpanded)
{
    const double cx = inRect.left + RectWidth(inRect) / 2.0;
    const double cy = inRect.top + RectHeight(inRect) / 2.0;
    // A quarter of the shorter side, so the triangle fits in the middle. In a 16 × 16 box at the
    // origin r is 4, and the expanded triangle has its corners at (4, 6), (12, 6) and (8, 12).
    const double r = std::min(RectWidth(inRect), RectHeight(inRect)) / 4.0;
    cairo_save(mCairo);
    cairo_set_source_rgb(mCairo, 0.35, 0.35, 0.35);
    if (inExpanded)
    {
        cairo_move_to(mCairo, cx - r, cy - r / 2);
        cairo_line_to(mCairo, cx + r, cy - r / 2);
        cairo_line_to(mCairo, cx, cy + r);
    }
    else
    {
        cairo_move_to(mCairo, cx - r / 2, cy - r);
        cairo_line_to(mCairo, cx + r, cy);
        cairo_line_to(mCairo, cx - r / 2, cy + r);
    }
    cairo_close_path(mCairo);
    cairo_fill(mCairo);
    cairo_restore(mCairo);
}

void CGtkCanvas::DrawHeadingButton(const Rect& inRect, std::string_view inTitle, SInt16 inTextOffset,
                                   bool inPressed, bool inEnabled)
{
    if (EmptyRect(inRect))
        return;
    const double shade = inPressed ? 0.80 : 0.94;
    cairo_save(mCairo);
    cairo_set_source_rgb(mCairo, shade, shade, shade);
    AddRect(mCairo, inRect);
    cairo_fill(mCairo);
    cairo_restore(mCairo);
    FrameRect(inRect, RGBColor{0xA8A8, 0xA8A8, 0xA8A8});
    if (inTitle.empty())
        return;
    // One pixel is kept free at the left and right so that a long title cannot paint over the
    // frame's sides.
    PushClip(Rect{inRect.top, SInt16(inRect.left + 1), inRect.bottom, SInt16(inRect.right - 1)});
    STextStyle style;
    style.color = inEnabled ? kBlackColor : RGBColor{0x8888, 0x8888, 0x8888};
    // This layout is made for measuring alone; DrawText builds its own from the same text and
    // style.
    PangoLayout* layout = MakeLayout(inTitle, style);
    int height = 0;
    pango_layout_get_pixel_size(layout, nullptr, &height);
    const double baseline = double(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    // Centres the text's height and then goes down to its baseline: in a box from 10 to 30, text
    // 14 high starts at 13, and a baseline of 11 puts it at 24.
    const SInt16 top = SInt16(inRect.top + (RectHeight(inRect) - height) / 2);
    DrawText(inTitle, Point{SInt16(top + baseline), SInt16(inRect.left + inTextOffset)}, style);
    PopClip();
}

void CGtkCanvas::DrawWell(const Rect& inRect)
{
    FillRect(inRect, RGBColor{0xDEDE, 0xDEDE, 0xDEDE});
    // DrawLine paints its end pixel too, so the far ends are right - 1 and bottom - 1. Just the
    // top and left edges are darkened, which makes the area look sunken.
    DrawLine(Point{inRect.top, inRect.left}, Point{inRect.top, SInt16(inRect.right - 1)},
             RGBColor{0x8C8C, 0x8C8C, 0x8C8C});
    DrawLine(Point{inRect.top, inRect.left}, Point{SInt16(inRect.bottom - 1), inRect.left},
             RGBColor{0x8C8C, 0x8C8C, 0x8C8C});
}

void CGtkCanvas::DrawPictureFile(const std::string& inPath, const Rect& inRect)
{
    if (inPath.empty() || EmptyRect(inRect))
        return;
    GdkPixbuf* picture = CachedPicture(inPath, RectWidth(inRect), RectHeight(inRect));
    if (!picture)
        return;
    const int width = gdk_pixbuf_get_width(picture);
    const int height = gdk_pixbuf_get_height(picture);
    // Centred on whole pixels: a half-pixel origin would blur the picture.
    const int left = inRect.left + (RectWidth(inRect) - width) / 2;
    const int top = inRect.top + (RectHeight(inRect) - height) / 2;
    cairo_save(mCairo);
    gdk_cairo_set_source_pixbuf(mCairo, picture, left, top);
    // The whole rectangle is filled, but the source is transparent outside the picture, so the
    // margins keep what was there.
    AddRect(mCairo, inRect);
    cairo_fill(mCairo);
    cairo_restore(mCairo);
}

void CGtkCanvas::DrawPixels(const UInt8* inPixels, SInt32 inWidth, SInt32 inHeight, Point inTopLeft)
{
    // The rows must be packed at four bytes a pixel. For a width too large for it, cairo answers
    // -1, which fails this comparison too.
    if (!inPixels || inWidth <= 0 || inHeight <= 0 ||
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, inWidth) != inWidth * 4)
        return;
    // cairo only reads the pixels here; the surface does not outlive the call.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<UInt8*>(inPixels), CAIRO_FORMAT_ARGB32, inWidth, inHeight, inWidth * 4);
    cairo_save(mCairo);
    cairo_set_source_surface(mCairo, surface, inTopLeft.h, inTopLeft.v);
    cairo_rectangle(mCairo, inTopLeft.h, inTopLeft.v, inWidth, inHeight);
    cairo_fill(mCairo);
    cairo_restore(mCairo);
    // The restore before this has already dropped the context's hold on the surface, so the
    // caller's pixels are free again on return.
    cairo_surface_destroy(surface);
}

void CGtkCanvas::PaintXORRegion(const LRegion& inRegion)
{
    if (inRegion.IsEmpty())
        return;
    cairo_save(mCairo);
    // The rectangles are gathered into one path and filled once; filling them one by one would
    // invert an overlap twice and so undo it.
    for (const Rect& rect : inRegion.Rects())
        AddRect(mCairo, rect);
    // Against white, difference turns a value of 0.2 into 0.8, and a second painting turns it back
    // to 0.2. Painting the same region again therefore removes it.
    cairo_set_operator(mCairo, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source(mCairo, GrayPattern());
    cairo_fill(mCairo);
    cairo_restore(mCairo);
}
