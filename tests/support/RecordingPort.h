#pragma once
// A drawing port that records what is drawn on it (texts with their colour and
// rectangle, inversions, erasures), for the tests of panes that draw themselves.

#include "LDrawingPort.h"

#include <string>
#include <vector>

namespace testing_support
{
class RecordingPort : public LDrawingPort
{
public:
    struct Drawn
    {
        std::string what; // "text", "erase", "paint", "invert", "frame", "line"
        Rect rect;
        std::string text;
        RGBColor color;
        bool xorMode = false;
    };

    void DrawText(const Rect& inRect, std::string_view inText, SInt16) override
    {
        mDrawn.push_back(Drawn{"text", inRect, std::string(inText), mForeColor, mXOR});
    }
    void EraseRect(const Rect& inRect) override
    {
        mDrawn.push_back(Drawn{"erase", inRect, "", mForeColor, mXOR});
    }
    void PaintRect(const Rect& inRect) override
    {
        mDrawn.push_back(Drawn{"paint", inRect, "", mForeColor, mXOR});
    }
    void InvertRect(const Rect& inRect) override
    {
        mDrawn.push_back(Drawn{"invert", inRect, "", mForeColor, mXOR});
    }
    void FrameRect(const Rect& inRect) override
    {
        mDrawn.push_back(Drawn{"frame", inRect, "", mForeColor, mXOR});
    }
    void LineTo(SInt16 inH, SInt16 inV) override
    {
        mDrawn.push_back(Drawn{"line", MakeRect(mPen.h, mPen.v, inH, inV), "", mForeColor, mXOR});
        MoveTo(inH, inV);
    }

    std::vector<Drawn> mDrawn;
};
} // namespace testing_support
