#pragma once
// Drawing for the panes that draw themselves (tables, outlines, headings, the
// picture view). Such a pane is an LDrawable: it draws its contents onto an
// LCanvas, in its own local coordinates, from the state it holds; the toolkit's
// layer gives it a canvas over the pane's widget whenever the widget is exposed,
// and a test gives it a canvas that records the calls. What the platform drew
// in XOR mode (insertion lines, drag bars) is state here too, painted last as an
// overlay (DrawOverlay), so nothing has to be erased by drawing it twice.
//
// Texts are program texts (MacRoman where they are not UTF-8, see TextEncoding.h).

#include "AccessibleNames.h" // EAccessibleRole
#include "LDrawingPort.h"    // RGBColor
#include "LRegion.h"
#include "PaneTypes.h"

#include <string>
#include <string_view>

inline constexpr RGBColor kBlackColor{0, 0, 0};
inline constexpr RGBColor kWhiteColor{0xFFFF, 0xFFFF, 0xFFFF};

// Text faces (the platform's style bits).
enum : UInt8
{
    kFaceNormal = 0,
    kFaceBold = 1,
    kFaceItalic = 2,
    kFaceUnderline = 4,
};

struct STextStyle
{
    SInt16 size = 0; // points; 0 is the system font's size
    UInt8 face = kFaceNormal;
    RGBColor color = kBlackColor;
    friend bool operator==(const STextStyle&, const STextStyle&) = default;
};

class LCanvas
{
public:
    virtual ~LCanvas() = default;

    // Limits drawing to the rectangle (within the current limit) until PopClip.
    virtual void PushClip(const Rect& inRect) = 0;
    virtual void PopClip() = 0;

    virtual void FillRect(const Rect& inRect, const RGBColor& inColor) = 0;
    // A one-pixel outline just inside the rectangle.
    virtual void FrameRect(const Rect& inRect, const RGBColor& inColor) = 0;
    // A one-pixel line covering the pixels from inFrom to inTo, both included.
    virtual void DrawLine(Point inFrom, Point inTo, const RGBColor& inColor) = 0;
    // The background of a document window (what the platform's theme brush erased with).
    virtual void EraseRect(const Rect& inRect) = 0;

    // Text on one line, its baseline's left end at inBaseline.
    virtual void DrawText(std::string_view inText, Point inBaseline, const STextStyle& inStyle) = 0;
    virtual SInt16 TextWidth(std::string_view inText, const STextStyle& inStyle) = 0;

    // The selection's look over a cell or row: the highlight colour behind what is
    // there (as the platform's hilite mode did) when active, a thin outline when not.
    virtual void DrawSelection(const Rect& inRect, bool inActive) = 0;
    // A disclosure triangle in the rectangle, pointing right or down.
    virtual void DrawDisclosureTriangle(const Rect& inRect, bool inExpanded) = 0;
    // A bevel button's face (a table heading) with its title flush left at inTextOffset.
    virtual void DrawHeadingButton(const Rect& inRect, std::string_view inTitle, SInt16 inTextOffset,
                                   bool inPressed, bool inEnabled) = 0;
    // A sunken well (the frame around a picture).
    virtual void DrawWell(const Rect& inRect) = 0;
    // The picture file (an icon's PNG) scaled into the rectangle.
    virtual void DrawPictureFile(const std::string& inPath, const Rect& inRect) = 0;
    // Pixels as premultiplied 0xAARRGGBB words, rows of inWidth words, drawn at
    // their size with their top-left at inTopLeft.
    virtual void DrawPixels(const UInt8* inPixels, SInt32 inWidth, SInt32 inHeight, Point inTopLeft) = 0;
    // What the platform drew in XOR mode with a gray pattern: a bar or line over
    // the contents, shown while the model holds it.
    virtual void PaintXORRegion(const LRegion& inRegion) = 0;
};

// A pane that draws itself (see above).
class LDrawable
{
public:
    virtual ~LDrawable() = default;
    // The contents, in the pane's local coordinates; the canvas is clipped to the frame.
    virtual void Draw(LCanvas& inCanvas) = 0;
    // What is painted over the contents and the subpanes (the XOR overlays).
    virtual void DrawOverlay(LCanvas& /*inCanvas*/) {}
    // How far drawing may reach outside the frame on each side (a picture's well).
    virtual SInt16 GetDrawingOutset() const { return 0; }
    // Whether the toolkit shows scroll bars for the pane's image (tables do; they
    // stand in for the scrollers the platform put around them).
    virtual bool ShowsScrollBars() const { return false; }
    // The cursor over a point of the pane (port coordinates): 0 the arrow,
    // kThemePointingHandCursor the pointing hand (a link), any other ID a resize
    // cursor (the toolkit's column-resize cursor).
    virtual SInt16 GetCursorAt(Point /*inPortPt*/) { return 0; }
    // What the pane is to assistive technology.
    virtual EAccessibleRole GetAccessibleRole() const { return EAccessibleRole::kDefault; }
};
