/*
 * Paints the progress picture in layers, back to front, and passes plain progress on to the
 * launcher. DrawProgressPicture draws the icon through the bitmap context, then the disc, pie and
 * number with cairo on the same memory, and at last the pause icon through the context again.
 * RenderProgressJPEG runs it on a small white bitmap and encodes the result.
 */
#include "ProgressPicture.h"

#include "CAppGlobals.h"
#include "Icons.h"
#include "LauncherProgress.h"
#include "PictureCodec.h"

#include <cairo.h>

#include <numbers>
#include <string>

namespace
{
constexpr SInt32 kJPEGSide = 128;
constexpr int kBestJPEGQuality = 100;

double Radians(double inDegrees)
{
    return inDegrees * std::numbers::pi / 180.0;
}

void DrawIcon(CBitmapContext& ioContext, IconRef inIcon, const PieRect& inRect)
{
    // A missing icon, or one without a picture, is left out and the rest is still drawn.
    if (!inIcon)
        return;
    if (auto picture = IconRefPicture(inIcon))
        ioContext.DrawPicture(*picture, inRect.mLeft, inRect.mTop, inRect.mWidth, inRect.mHeight);
}
} // namespace

void AddPieArc(cairo_t* inContext, const PieRect& inRect, int inStartDegrees, int inSweepDegrees)
{
    if (!inContext || inRect.mWidth <= 0 || inRect.mHeight <= 0)
        return;
    cairo_save(inContext);
    // With the origin at the centre and half the width and height as units, a circle of radius 1
    // becomes the ellipse that fills the rectangle.
    cairo_translate(inContext, inRect.mLeft + inRect.mWidth / 2, inRect.mTop + inRect.mHeight / 2);
    cairo_scale(inContext, inRect.mWidth / 2, inRect.mHeight / 2);
    // 12 o'clock is -90 degrees on this y-down surface, and angles grow clockwise.
    const double from = Radians(double(inStartDegrees) - 90);
    // A start of 0 and a sweep of 90 run from -90 to 0 degrees, which is from 12 to 3 o'clock.
    const double to = Radians(double(inStartDegrees) + double(inSweepDegrees) - 90);
    // cairo_arc raises an end angle below its start by full turns, so a negative sweep needs the
    // other call to run backwards.
    if (inSweepDegrees >= 0)
        cairo_arc(inContext, 0, 0, 1, from, to);
    else
        cairo_arc_negative(inContext, 0, 0, 1, from, to);
    // Restoring undoes the scaling but keeps the path, which cairo does not count as part of the
    // saved state.
    cairo_restore(inContext);
}

void FillPie(cairo_t* inContext, const PieRect& inRect, int inStartDegrees, int inSweepDegrees)
{
    if (!inContext)
        return;
    cairo_new_path(inContext);
    // Starting at the centre makes cairo join it to the arc with a straight line; closing the path
    // adds the second edge.
    cairo_move_to(inContext, inRect.mLeft + inRect.mWidth / 2, inRect.mTop + inRect.mHeight / 2);
    AddPieArc(inContext, inRect, inStartDegrees, inSweepDegrees);
    cairo_close_path(inContext);
    cairo_fill(inContext);
}

int ProgressPieDegrees(SInt64 inDone, SInt64 inTotal)
{
    if (inTotal <= 0 || inDone <= 0)
        return 0;
    if (inDone >= inTotal)
        return 360;
    // Dividing as doubles avoids overflow from multiplying large byte counts: 1 of 7 gives 51.4,
    // so 51, and 999 of 1000 gives 359, so the disc is full only when done reaches the total.
    return int(double(inDone) / double(inTotal) * 360.0);
}

void DrawProgressPicture(CBitmapContext& ioContext, const PieRect& inRect, SInt32 inNumber, SInt64 inDone,
                         SInt64 inTotal, bool inDockForm, bool inPaused)
{
    DrawIcon(ioContext, gAppGlobals ? gAppGlobals->mApplicationIcon : nullptr, inRect);

    // The disc, the pie and the number are drawn with cairo straight into the pixels.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(ioContext.Data(), CAIRO_FORMAT_ARGB32, ioContext.Width(),
                                            ioContext.Height(), int(ioContext.RowBytes()));
    cairo_t* cr = cairo_create(surface);
    // A surface that could not be made puts its context into an error state too, so this one test
    // covers both.
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS)
    {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        FillPie(cr, inRect, 0, 360);
        const int degrees = ProgressPieDegrees(inDone, inTotal);
        if (degrees > 0)
        {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
            FillPie(cr, inRect, 0, degrees);
        }
        const std::string number = inDockForm && inNumber < 0 ? std::string("B") : std::to_string(inNumber);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_select_font_face(cr, "Lucida Grande", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 48);
        // In a 128-pixel square the text starts at x 20 with its baseline at y 96.
        cairo_move_to(cr, inRect.mLeft + 20, inRect.mTop + inRect.mHeight - 32);
        cairo_show_text(cr, number.c_str());
    }
    cairo_destroy(cr);
    // Cairo's pending drawing has to reach the memory before the context is told of the change and
    // draws the pause icon over it.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    ioContext.PixelsChanged();

    if (inPaused)
        DrawIcon(ioContext, gAppGlobals ? gAppGlobals->mPauseIcon : nullptr, inRect);
}

void DrawDockProgress(SInt32, SInt64 inDone, SInt64 inTotal)
{
    ShowLauncherProgress(inDone, inTotal);
}

void DrawDockProgressPaused(SInt32, SInt64 inDone, SInt64 inTotal)
{
    // The launcher has no paused form: its bar stays where the grab paused.
    ShowLauncherProgress(inDone, inTotal);
}

void RestoreDockTile()
{
    HideLauncherProgress();
}

Handle RenderProgressJPEG(SInt32 inNumber, SInt64 inDone, SInt64 inTotal)
{
    // Stays empty when no bitmap can be made, which leads to the handle of size 0.
    std::vector<UInt8> jpeg;
    if (auto context = CreateRGBBitmapContext(kJPEGSide, kJPEGSide))
    {
        context->Clear();
        // JPEG has no transparency, so the bitmap is made opaque before the translucent layers go
        // on.
        context->SetFillColor(1, 1, 1, 1);
        context->FillRect(0, 0, kJPEGSide, kJPEGSide);
        DrawProgressPicture(*context, PieRect{0, 0, double(kJPEGSide), double(kJPEGSide)}, inNumber, inDone,
                            inTotal, false, false);
        jpeg = EncodeJPEG(*context, kBestJPEGQuality);
    }
    return NewHandleFromData(jpeg.data(), SInt64(jpeg.size()));
}
