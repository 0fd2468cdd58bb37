/*
 * Keeps the region shown and the region last changed in step, and calls XORChanged once both are
 * set.
 */
#include "XORDrawing.h"

void XORDrawing::XORDraw()
{
    mXORRegion.Clear();
    CalcXORRegion(mXORRegion);
    mLastPaint = mXORRegion;
    XORChanged();
}

void XORDrawing::XORUpdate()
{
    LRegion region;
    CalcXORRegion(region);
    // Must come before the assignment below, or the difference would be empty.
    mLastPaint = LRegion::Xor(mXORRegion, region);
    mXORRegion = region;
    XORChanged();
}

void XORDrawing::XORErase()
{
    mLastPaint = mXORRegion;
    mXORRegion.Clear();
    XORChanged();
}

void XORDrawing::XORReset()
{
    mLastPaint.Clear();
    mXORRegion.Clear();
    XORChanged();
}
