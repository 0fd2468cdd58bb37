#pragma once
// A region: any area made of rectangles, as the platform's drawing layer knew
// it. The panes use regions for drop highlights, the limits of a drag and the
// bars that were drawn in XOR mode; here a region is a value (a list of
// rectangles) that the toolkit's layer paints from the model's state.
//
// The rectangles are kept in one canonical form: horizontal bands from top to
// bottom, each band's rectangles from left to right, never touching or
// overlapping, and bands with the same spans merged. Two regions covering the
// same pixels therefore compare equal.

#include "PaneTypes.h"

#include <vector>

class LRegion
{
public:
    LRegion() = default;
    // The rectangle's area (nothing for an empty rectangle).
    explicit LRegion(const Rect& inRect);

    bool IsEmpty() const { return mRects.empty(); }
    // The smallest rectangle holding the region; all zeros for an empty region.
    Rect Bounds() const;
    // The region's rectangles in the canonical order.
    const std::vector<Rect>& Rects() const { return mRects; }
    bool Contains(Point inPoint) const;
    void Clear() { mRects.clear(); }
    void Offset(SInt16 inHoriz, SInt16 inVert);

    static LRegion Union(const LRegion& inA, const LRegion& inB);
    static LRegion Intersection(const LRegion& inA, const LRegion& inB);
    // What inA covers and inB does not.
    static LRegion Difference(const LRegion& inA, const LRegion& inB);
    // What exactly one of the two covers.
    static LRegion Xor(const LRegion& inA, const LRegion& inB);

    LRegion& operator|=(const LRegion& inOther) { return *this = Union(*this, inOther); }
    LRegion& operator&=(const LRegion& inOther) { return *this = Intersection(*this, inOther); }
    LRegion& operator-=(const LRegion& inOther) { return *this = Difference(*this, inOther); }
    LRegion& operator^=(const LRegion& inOther) { return *this = Xor(*this, inOther); }

    friend bool operator==(const LRegion&, const LRegion&) = default;

private:
    enum class EOp
    {
        kUnion,
        kIntersection,
        kDifference,
        kXor
    };
    static LRegion Combine(const LRegion& inA, const LRegion& inB, EOp inOp);

    std::vector<Rect> mRects;
};
