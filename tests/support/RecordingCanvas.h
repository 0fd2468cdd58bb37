/*
 * Stands in for a real canvas by appending a CanvasCall to the public list mCalls for nearly every
 * drawing call, in the order the calls come. The overrides start from MakeCall, which sets the
 * kind and rectangle, and then fill in the fields that kind uses. Tests read mCalls directly or
 * filter it with Calls and Texts. PopClip and TextWidth leave no record, and clipping is not
 * applied, so drawing outside a clip is recorded too.
 */
#pragma once
// A canvas for the drawing tests of the panes: it records each call (kind,
// rectangle or point, text, style) so a test reads back what a pane drew and
// where, with no display. Text widths are 6 pixels a byte.

#include "LCanvas.h"

#include <string>
#include <vector>

namespace testing_support
{
// One record shape serves all kinds; fields that a kind doesn't use keep their defaults, so check
// the kind before reading them.
struct CanvasCall
{
    std::string kind; // "fill", "frame", "line", "erase", "text", "selection", "triangle", "heading",
                      // "well", "picture", "pixels", "xor", "clip"
    Rect rect;
    // The start of a line, the baseline of a text or the top left corner of pixels; point2 is the
    // end of a line.
    Point point;
    Point point2;
    // The text drawn, a heading's title or a picture's path, depending on the kind.
    std::string text;
    STextStyle style;
    RGBColor color;
    bool flag = false; // selection: active; triangle: expanded; heading: pressed
    LRegion region;
    // A heading keeps its text offset here.
    SInt32 width = 0; // pixels: size
    SInt32 height = 0;
};

inline CanvasCall MakeCall(const char* inKind, const Rect& inRect = Rect{})
{
    CanvasCall call;
    call.kind = inKind;
    call.rect = inRect;
    return call;
}

class RecordingCanvas : public LCanvas
{
public:
    // Nothing in the class empties this list; a test that draws twice clears it in between to see
    // the second drawing alone.
    std::vector<CanvasCall> mCalls;

    // Returns copies in drawing order, which stay valid when more calls are recorded. A misspelt
    // kind gives an empty list, not an error.
    std::vector<CanvasCall> Calls(const std::string& inKind) const
    {
        std::vector<CanvasCall> calls;
        for (const CanvasCall& call : mCalls)
            if (call.kind == inKind)
                calls.push_back(call);
        return calls;
    }
    // Covers DrawText alone; titles of headings are found through Calls("heading").
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const CanvasCall& call : Calls("text"))
            texts.push_back(call.text);
        return texts;
    }

    void PushClip(const Rect& inRect) override { mCalls.push_back(MakeCall("clip", inRect)); }
    // Not recorded, so the "clip" calls count the pushes and don't show where a clip ended.
    void PopClip() override {}
    void FillRect(const Rect& inRect, const RGBColor& inColor) override
    {
        CanvasCall call = MakeCall("fill", inRect);
        call.color = inColor;
        mCalls.push_back(call);
    }
    void FrameRect(const Rect& inRect, const RGBColor& inColor) override
    {
        CanvasCall call = MakeCall("frame", inRect);
        call.color = inColor;
        mCalls.push_back(call);
    }
    void DrawLine(Point inFrom, Point inTo, const RGBColor& inColor) override
    {
        CanvasCall call = MakeCall("line");
        call.point = inFrom;
        call.point2 = inTo;
        call.color = inColor;
        mCalls.push_back(call);
    }
    void EraseRect(const Rect& inRect) override { mCalls.push_back(MakeCall("erase", inRect)); }
    void DrawText(std::string_view inText, Point inBaseline, const STextStyle& inStyle) override
    {
        CanvasCall call = MakeCall("text");
        call.point = inBaseline;
        // Copied because the view's characters may be gone by the time the test reads the record.
        call.text = std::string(inText);
        call.style = inStyle;
        mCalls.push_back(call);
    }
    // The style has no influence, which keeps layouts independent of installed fonts: "abc" is 18
    // wide in any style. Bytes count, not characters, so a two-byte UTF-8 letter is 12 wide.
    SInt16 TextWidth(std::string_view inText, const STextStyle&) override
    {
        return SInt16(inText.size() * 6);
    }
    void DrawSelection(const Rect& inRect, bool inActive) override
    {
        CanvasCall call = MakeCall("selection", inRect);
        call.flag = inActive;
        mCalls.push_back(call);
    }
    void DrawDisclosureTriangle(const Rect& inRect, bool inExpanded) override
    {
        CanvasCall call = MakeCall("triangle", inRect);
        call.flag = inExpanded;
        mCalls.push_back(call);
    }
    // The last flag is left unnamed and is not recorded, so a test can't tell its two values
    // apart.
    void DrawHeadingButton(const Rect& inRect, std::string_view inTitle, SInt16 inTextOffset, bool inPressed,
                           bool) override
    {
        CanvasCall call = MakeCall("heading", inRect);
        call.text = std::string(inTitle);
        call.flag = inPressed;
        call.width = inTextOffset;
        mCalls.push_back(call);
    }
    void DrawWell(const Rect& inRect) override { mCalls.push_back(MakeCall("well", inRect)); }
    void DrawPictureFile(const std::string& inPath, const Rect& inRect) override
    {
        CanvasCall call = MakeCall("picture", inRect);
        call.text = inPath;
        mCalls.push_back(call);
    }
    // The pixel data is not kept, just its size and place; the rectangle stays at its default.
    void DrawPixels(const UInt8*, SInt32 inWidth, SInt32 inHeight, Point inTopLeft) override
    {
        CanvasCall call = MakeCall("pixels");
        call.point = inTopLeft;
        call.width = inWidth;
        call.height = inHeight;
        mCalls.push_back(call);
    }
    void PaintXORRegion(const LRegion& inRegion) override
    {
        // The rectangle holds the region's bounds for a quick check, while the region itself keeps
        // the exact shape.
        CanvasCall call = MakeCall("xor", inRegion.Bounds());
        call.region = inRegion;
        mCalls.push_back(call);
    }
};
} // namespace testing_support
