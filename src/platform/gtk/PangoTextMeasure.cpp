/*
 * Measures a line with a Pango layout made for the one call and thrown away after it. FontFor puts
 * the traits on top of the desktop's font, LayoutFor joins text, font and underline, and ExtentOf
 * reads the result in pixels. The context comes from the default Cairo font map, so no widget or
 * window is needed.
 */
#include "PangoTextMeasure.h"

#include "TextEncoding.h"

#include <string>

#include <gtk/gtk.h>

namespace
{
// The system font when the traits name none; the traits' size and style on it.
PangoFontDescription* FontFor(const STextTraits& inTraits)
{
    // g_object_get hands out a copy of the string, which is freed here. Without settings it stays
    // null and the fixed font name steps in.
    gchar* name = nullptr;
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-font-name", &name, nullptr);
    PangoFontDescription* font = pango_font_description_from_string(name ? name : "Sans 10");
    g_free(name);
    if (!inTraits.fontName.empty())
        pango_font_description_set_family(font, inTraits.fontName.c_str());
    // An absolute size is in device units, not points: 12 becomes 12 * PANGO_SCALE and means 12
    // pixels whatever the resolution. Zero or less keeps the desktop font's size.
    if (inTraits.size > 0)
        pango_font_description_set_absolute_size(font, double(inTraits.size) * PANGO_SCALE);
    if (inTraits.style & bold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    if (inTraits.style & italic)
        pango_font_description_set_style(font, PANGO_STYLE_ITALIC);
    return font;
}

PangoLayout* LayoutFor(PangoContext* inContext, std::string_view inText, const STextTraits& inTraits)
{
    PangoLayout* layout = pango_layout_new(inContext);
    const std::string utf8 = ProgramTextToUTF8(inText);
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    PangoFontDescription* font = FontFor(inTraits);
    pango_layout_set_font_description(layout, font);
    // The layout has its own copy of the description. The layout itself goes to the caller, who
    // must unref it.
    pango_font_description_free(font);
    if (inTraits.style & underline)
    {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    // Keeps a line break in the text from starting a second line, which would double the height.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    return layout;
}

STextExtent ExtentOf(PangoLayout* inLayout)
{
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(inLayout, &width, &height);
    // The baseline is measured from the top in Pango units. With height 18 and baseline 14 the
    // third value is -(18 - 14) = -4, so the part below the baseline is negative.
    const int baseline = pango_layout_get_baseline(inLayout) / PANGO_SCALE;
    return STextExtent{SInt16(width), SInt16(height), SInt16(-(height - baseline))};
}
} // namespace

STextExtent PangoTextMeasure(std::string_view inText, const STextTraits& inTraits)
{
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = LayoutFor(context, inText, inTraits);
    const STextExtent extent = ExtentOf(layout);
    g_object_unref(layout);
    g_object_unref(context);
    return extent;
}
