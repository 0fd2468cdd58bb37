#pragma once
// The pane layer's canvas on cairo, for the peers of the panes that draw
// themselves: the pane's local coordinates are translated to the widget's, texts
// go through Pango in the theme's font, and the looks the platform's theme drew
// (selection, triangles, heading buttons, wells) are drawn plainly with the
// theme's colours. What was drawn in XOR mode is painted with a gray pattern in
// cairo's difference mode, so it inverts every other pixel as the pattern did.
// Main thread only.

#include "LCanvas.h"

#include <gtk/gtk.h>

class CGtkCanvas : public LCanvas
{
public:
    // inCairo is translated so that the pane's local (0, 0) is at (inOffsetH, inOffsetV)
    // of what it draws on; inWidget gives the theme's colours and font.
    CGtkCanvas(cairo_t* inCairo, GtkWidget* inWidget, double inOffsetH, double inOffsetV);
    ~CGtkCanvas() override;
    CGtkCanvas(const CGtkCanvas&) = delete;
    CGtkCanvas& operator=(const CGtkCanvas&) = delete;

    void PushClip(const Rect& inRect) override;
    void PopClip() override;
    void FillRect(const Rect& inRect, const RGBColor& inColor) override;
    void FrameRect(const Rect& inRect, const RGBColor& inColor) override;
    void DrawLine(Point inFrom, Point inTo, const RGBColor& inColor) override;
    void EraseRect(const Rect& inRect) override;
    void DrawText(std::string_view inText, Point inBaseline, const STextStyle& inStyle) override;
    SInt16 TextWidth(std::string_view inText, const STextStyle& inStyle) override;
    void DrawSelection(const Rect& inRect, bool inActive) override;
    void DrawDisclosureTriangle(const Rect& inRect, bool inExpanded) override;
    void DrawHeadingButton(const Rect& inRect, std::string_view inTitle, SInt16 inTextOffset, bool inPressed,
                           bool inEnabled) override;
    void DrawWell(const Rect& inRect) override;
    void DrawPictureFile(const std::string& inPath, const Rect& inRect) override;
    void DrawPixels(const UInt8* inPixels, SInt32 inWidth, SInt32 inHeight, Point inTopLeft) override;
    void PaintXORRegion(const LRegion& inRegion) override;

private:
    PangoLayout* MakeLayout(std::string_view inText, const STextStyle& inStyle);
    void SetColor(const RGBColor& inColor);
    void SetThemeColor(const char* inName, double inRed, double inGreen, double inBlue);

    cairo_t* mCairo;
    GtkWidget* mWidget;
    int mClipDepth = 0;
};
