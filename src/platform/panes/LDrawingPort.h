#pragma once
// Drawing for the panes that draw themselves (the link button, the tables): the
// current port, a place to draw with a fore colour, text traits and a pen, in the
// drawing pane's local coordinates. The toolkit's port draws with cairo and Pango
// into the pane's widget; a test's port may record what is drawn.
//
// Text traits are the class library's text styles by ID (font, size, style,
// justification, colour). Measuring text needs the toolkit's fonts; until the
// toolkit installs its measure, text is measured with a fixed average width so
// that models can be laid out without a display.

#include "PaneTypes.h"

#include <functional>
#include <string>
#include <string_view>

struct RGBColor
{
    UInt16 red = 0;
    UInt16 green = 0;
    UInt16 blue = 0;
    friend bool operator==(const RGBColor&, const RGBColor&) = default;
};

// Style bits.
enum : UInt8
{
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
};

// Justification.
enum : SInt16
{
    teFlushDefault = 0, // the system's direction: left here
    teCenter = 1,
    teFlushRight = -1,
    teFlushLeft = -2,
};

struct STextTraits
{
    std::string fontName; // empty: the system font
    SInt16 size = 0;      // 0: the system font's size
    UInt8 style = normal;
    SInt16 justification = teFlushDefault;
    RGBColor color;
};

// The text traits of an ID: 0 (and any unknown ID) is the system font in black;
// 179 is the look of a link (the system font, underlined, in blue). The program
// may define more.
const STextTraits& GetTextTraits(ResIDT inTraitsID);
void SetTextTraitsRecord(ResIDT inTraitsID, const STextTraits& inTraits);

// How large a line of (program) text is in a face: its width, the height of a
// line, and the baseline's offset from the line's bottom, negative as the
// platform gives it (the descent below the baseline, negated).
struct STextExtent
{
    SInt16 width = 0;
    SInt16 height = 0;
    SInt16 baseline = 0;
};
using TextMeasure = std::function<STextExtent(std::string_view inText, const STextTraits& inTraits)>;
// The toolkit installs its measure; null puts the fixed one back.
void SetTextMeasure(TextMeasure inMeasure);
STextExtent MeasureText(std::string_view inText, const STextTraits& inTraits);
// The height of a text wrapped at inWidth (lines at CR or LF, and where a word
// no longer fits), in whole lines.
SInt16 MeasureWrappedTextHeight(std::string_view inText, const STextTraits& inTraits, SInt16 inWidth);

class LDrawingPort
{
public:
    virtual ~LDrawingPort() = default;

    virtual void SetForeColor(const RGBColor& inColor) { mForeColor = inColor; }
    const RGBColor& GetForeColor() const { return mForeColor; }
    // Takes the traits' face and size (and their colour as the fore colour).
    virtual void ApplyTextTraits(const STextTraits& inTraits);
    const STextTraits& GetTextFace() const { return mFace; }
    // XOR drawing: what is drawn twice is gone.
    virtual void SetXORMode(Boolean inXOR) { mXOR = inXOR; }
    Boolean IsXORMode() const { return mXOR; }

    void MoveTo(SInt16 inH, SInt16 inV) { mPen = Point{inV, inH}; }
    Point GetPen() const { return mPen; }

    // One line of text in the rectangle with the port's face and fore colour.
    virtual void DrawText(const Rect& inRect, std::string_view inText, SInt16 inJustification) = 0;
    virtual void EraseRect(const Rect& inRect) = 0; // with the background
    virtual void PaintRect(const Rect& inRect) = 0; // with the fore colour
    virtual void InvertRect(const Rect& inRect) = 0;
    virtual void FrameRect(const Rect& inRect) = 0;
    virtual void LineTo(SInt16 inH, SInt16 inV) = 0; // from the pen, which moves there
    virtual STextExtent Measure(std::string_view inText) { return MeasureText(inText, mFace); }

    // The port panes draw into now; null outside drawing.
    static LDrawingPort* GetCurrentPort() { return sCurrent; }

protected:
    RGBColor mForeColor;
    STextTraits mFace;
    Point mPen;
    bool mXOR = false;

private:
    friend class StDrawingPort;
    static LDrawingPort* sCurrent;
};

// Makes a port current for a scope, and puts back the previous one.
class StDrawingPort
{
public:
    explicit StDrawingPort(LDrawingPort* inPort) : mSaved(LDrawingPort::sCurrent)
    {
        LDrawingPort::sCurrent = inPort;
    }
    ~StDrawingPort() { LDrawingPort::sCurrent = mSaved; }
    StDrawingPort(const StDrawingPort&) = delete;
    StDrawingPort& operator=(const StDrawingPort&) = delete;

private:
    LDrawingPort* mSaved;
};

// Saves a port's fore colour, face and mode, and restores them.
class StColorPenState
{
public:
    explicit StColorPenState(LDrawingPort& inPort);
    ~StColorPenState();
    StColorPenState(const StColorPenState&) = delete;
    StColorPenState& operator=(const StColorPenState&) = delete;

private:
    LDrawingPort& mPort;
    RGBColor mColor;
    STextTraits mFace;
    bool mXOR;
    Point mPen;
};
