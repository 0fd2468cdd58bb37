#pragma once
// Progress pictures: a pie of done against total over the application icon,
// with a number. RenderProgressJPEG draws it into a 128 x 128 JPEG (the picture
// the grabber windows show and the progress mails carry). The desktop has no
// dock tile to draw into: DrawDockProgress and DrawDockProgressPaused put the
// progress on the desktop's launcher instead (LauncherProgress.h), and
// RestoreDockTile takes it off; DrawProgressPicture draws the picture into any
// bitmap context for whoever shows one.
//
// The picture: the application icon; the whole disc in black at alpha 0.25; the
// pie from 12 o'clock clockwise over done / total x 360 degrees (truncated to
// whole degrees, at most the whole disc) in black at alpha 0.4, and no pie when
// the total is 0 or less; the number in black, 48 points, its baseline's left end
// 20 pixels from the left and 32 from the bottom.

#include "CBitmapContext.h"
#include "MacMemory.h"
#include "MacTypes.h"

// cairo's drawing context, as <cairo.h> declares it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): cairo's own name for it, not one we made up.
typedef struct _cairo cairo_t;

// A rectangle in pixels, y growing downwards.
struct PieRect
{
    double mLeft = 0;
    double mTop = 0;
    double mWidth = 0;
    double mHeight = 0;
};

// Adds to the context's path the arc of the ellipse inscribed in the rectangle
// from inStartDegrees over inSweepDegrees, both counted clockwise from 12 o'clock
// (a negative sweep runs counter-clockwise). The drawing state is left as it was.
void AddPieArc(cairo_t* inContext, const PieRect& inRect, int inStartDegrees, int inSweepDegrees);
// Fills the slice from the centre over that arc in the current source.
void FillPie(cairo_t* inContext, const PieRect& inRect, int inStartDegrees, int inSweepDegrees);

// The pie's sweep in whole degrees: 0 for a total of 0 or less, else done / total
// x 360 truncated and kept within 0 to 360.
int ProgressPieDegrees(SInt64 inDone, SInt64 inTotal);

// Draws the progress picture into the rectangle of the context. inDockForm draws
// a negative number as "B" (the batch window's); inPaused puts the "Pause" icon
// over the whole picture.
void DrawProgressPicture(CBitmapContext& ioContext, const PieRect& inRect, SInt32 inNumber, SInt64 inDone,
                         SInt64 inTotal, bool inDockForm, bool inPaused);

// The launcher's progress bar shows done / total (the number is the picture's only).
void DrawDockProgress(SInt32 inNumber, SInt64 inDone, SInt64 inTotal);
void DrawDockProgressPaused(SInt32 inNumber, SInt64 inDone, SInt64 inTotal);
// The launcher shows no progress any more (the end of a grab or a batch run).
void RestoreDockTile();

// The progress picture as a 128 x 128 JPEG over opaque white, in a new handle the
// caller disposes of; an empty handle (size 0) when it cannot be drawn or encoded.
Handle RenderProgressJPEG(SInt32 inNumber, SInt64 inDone, SInt64 inTotal);
