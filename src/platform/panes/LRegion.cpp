#include "LRegion.h"

#include <algorithm>
#include <utility>

namespace
{
using Span = std::pair<SInt32, SInt32>; // [left, right)

// The spans of the region's rectangles that cover the whole band [inTop, inBottom),
// sorted and merged. In canonical form a rectangle either covers a band whole or
// not at all, since the bands are cut at every rectangle's edges.
std::vector<Span> SpansIn(const std::vector<Rect>& inRects, SInt32 inTop, SInt32 inBottom)
{
    std::vector<Span> spans;
    for (const Rect& rect : inRects)
        if (rect.top <= inTop && rect.bottom >= inBottom)
            spans.emplace_back(rect.left, rect.right);
    std::sort(spans.begin(), spans.end());
    std::vector<Span> merged;
    for (const Span& span : spans)
    {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

bool Covers(const std::vector<Span>& inSpans, SInt32 inX)
{
    for (const Span& span : inSpans)
        if (inX >= span.first && inX < span.second)
            return true;
    return false;
}
} // namespace

LRegion::LRegion(const Rect& inRect)
{
    if (!EmptyRect(inRect))
        mRects.push_back(inRect);
}

Rect LRegion::Bounds() const
{
    if (mRects.empty())
        return Rect{};
    Rect bounds = mRects.front();
    for (const Rect& rect : mRects)
    {
        bounds.top = std::min(bounds.top, rect.top);
        bounds.left = std::min(bounds.left, rect.left);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
        bounds.right = std::max(bounds.right, rect.right);
    }
    return bounds;
}

bool LRegion::Contains(Point inPoint) const
{
    return std::any_of(mRects.begin(), mRects.end(),
                       [&](const Rect& rect) { return PtInRect(inPoint, rect); });
}

void LRegion::Offset(SInt16 inHoriz, SInt16 inVert)
{
    for (Rect& rect : mRects)
    {
        rect.left = SInt16(rect.left + inHoriz);
        rect.right = SInt16(rect.right + inHoriz);
        rect.top = SInt16(rect.top + inVert);
        rect.bottom = SInt16(rect.bottom + inVert);
    }
}

LRegion LRegion::Union(const LRegion& inA, const LRegion& inB)
{
    return Combine(inA, inB, EOp::kUnion);
}

LRegion LRegion::Intersection(const LRegion& inA, const LRegion& inB)
{
    return Combine(inA, inB, EOp::kIntersection);
}

LRegion LRegion::Difference(const LRegion& inA, const LRegion& inB)
{
    return Combine(inA, inB, EOp::kDifference);
}

LRegion LRegion::Xor(const LRegion& inA, const LRegion& inB)
{
    return Combine(inA, inB, EOp::kXor);
}

// A sweep over horizontal bands cut at every rectangle's top and bottom: in each
// band the two regions are sets of spans, combined at every span edge. Bands whose
// spans equal the band above (and touch it) are merged, which keeps the form
// canonical. Regions here hold a handful of rectangles, so the quadratic sweep is cheap.
LRegion LRegion::Combine(const LRegion& inA, const LRegion& inB, EOp inOp)
{
    std::vector<SInt32> ys;
    for (const auto* region : {&inA, &inB})
        for (const Rect& rect : region->mRects)
        {
            ys.push_back(rect.top);
            ys.push_back(rect.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    LRegion result;
    std::vector<Span> previousSpans;
    std::size_t previousBandStart = 0; // index of the previous band's first rectangle
    SInt32 previousBottom = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i)
    {
        const SInt32 top = ys[i];
        const SInt32 bottom = ys[i + 1];
        const std::vector<Span> a = SpansIn(inA.mRects, top, bottom);
        const std::vector<Span> b = SpansIn(inB.mRects, top, bottom);
        std::vector<SInt32> xs;
        for (const auto* spans : {&a, &b})
            for (const Span& span : *spans)
            {
                xs.push_back(span.first);
                xs.push_back(span.second);
            }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

        std::vector<Span> spans;
        for (std::size_t j = 0; j + 1 < xs.size(); ++j)
        {
            const bool inA = Covers(a, xs[j]);
            const bool inB = Covers(b, xs[j]);
            bool in = false;
            switch (inOp)
            {
            case EOp::kUnion:
                in = inA || inB;
                break;
            case EOp::kIntersection:
                in = inA && inB;
                break;
            case EOp::kDifference:
                in = inA && !inB;
                break;
            case EOp::kXor:
                in = inA != inB;
                break;
            }
            if (!in)
                continue;
            if (!spans.empty() && spans.back().second == xs[j])
                spans.back().second = xs[j + 1];
            else
                spans.emplace_back(xs[j], xs[j + 1]);
        }
        if (spans.empty())
            continue;
        if (spans == previousSpans && previousBottom == top)
        {
            // The same spans as the band just above: that band grows down.
            for (std::size_t k = previousBandStart; k < result.mRects.size(); ++k)
                result.mRects[k].bottom = SInt16(bottom);
        }
        else
        {
            previousBandStart = result.mRects.size();
            for (const Span& span : spans)
                result.mRects.push_back(MakeRect(span.first, top, span.second, bottom));
            previousSpans = spans;
        }
        previousBottom = bottom;
    }
    return result;
}
