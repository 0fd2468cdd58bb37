/*
 * Keeps the table of text traits, measures text and saves and restores a port's drawing state.
 * MeasureText uses the installed measure or else a fixed estimate, and MeasureWrappedTextHeight
 * builds on it, so line breaks follow whichever measure is in force. The traits table, the measure
 * and the current port are shared by the whole program.
 */
#include "LDrawingPort.h"

#include <algorithm>
#include <map>

LDrawingPort* LDrawingPort::sCurrent = nullptr;

namespace
{
constexpr SInt16 kSystemFontSize = 12;

std::map<ResIDT, STextTraits>& TraitsTable()
{
    static std::map<ResIDT, STextTraits> table = []
    {
        std::map<ResIDT, STextTraits> made;
        made[0] = STextTraits{};
        // A link: the system font, underlined, in the platform's link blue.
        made[179] = STextTraits{"", 0, underline, teFlushDefault, RGBColor{0, 0, 0xEEEE}};
        return made;
    }();
    return table;
}

TextMeasure& Measure()
{
    static TextMeasure measure;
    return measure;
}

// Without fonts: an average character is 0.6 of the size wide, a line 4/3 of it
// high with a quarter of the size below the baseline.
STextExtent FixedMeasure(std::string_view inText, const STextTraits& inTraits)
{
    const SInt32 size = inTraits.size > 0 ? inTraits.size : kSystemFontSize;
    STextExtent extent;
    // Rounds up to a whole pixel: 3 characters at size 12 are 21.6 wide and give 22. The product
    // is taken in 64 bits and capped, so a long text cannot overflow the 16-bit width.
    extent.width = SInt16(std::min<SInt64>(32767, (SInt64(inText.size()) * size * 6 + 9) / 10));
    extent.height = SInt16((size * 4 + 2) / 3);
    extent.baseline = SInt16(-(size / 4));
    return extent;
}
} // namespace

const STextTraits& GetTextTraits(ResIDT inTraitsID)
{
    auto& table = TraitsTable();
    auto found = table.find(inTraitsID);
    // The reference points into the table, so a later SetTextTraitsRecord for the same ID changes
    // what its holder sees.
    return found != table.end() ? found->second : table[0];
}

void SetTextTraitsRecord(ResIDT inTraitsID, const STextTraits& inTraits)
{
    TraitsTable()[inTraitsID] = inTraits;
}

void SetTextMeasure(TextMeasure inMeasure)
{
    Measure() = std::move(inMeasure);
}

STextExtent MeasureText(std::string_view inText, const STextTraits& inTraits)
{
    return Measure() ? Measure()(inText, inTraits) : FixedMeasure(inText, inTraits);
}

SInt16 MeasureWrappedTextHeight(std::string_view inText, const STextTraits& inTraits, SInt16 inWidth)
{
    const SInt16 lineHeight = MeasureText("", inTraits).height;
    SInt64 lines = 0;
    std::size_t start = 0;
    // The test is <= so that an empty text counts as one line, and a text ending in a line break
    // gets an empty last line.
    while (start <= inText.size())
    {
        std::size_t end = inText.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = inText.size();
        // Words go on the line while they fit; a word wider than the line has one of its own.
        std::string_view paragraph = inText.substr(start, end - start);
        std::string line;
        SInt64 paragraphLines = 1;
        std::size_t pos = 0;
        while (pos < paragraph.size())
        {
            std::size_t next = paragraph.find(' ', pos);
            // A word keeps its trailing space, which counts in the measured width. With the fixed
            // measure at size 12, "ab cd" is 36 wide; at a wrap width of 30, "cd" starts a second
            // line and the height is 2 * 16 = 32.
            next = next == std::string_view::npos ? paragraph.size() : next + 1;
            std::string candidate = line + std::string(paragraph.substr(pos, next - pos));
            if (!line.empty() && MeasureText(candidate, inTraits).width > inWidth)
            {
                ++paragraphLines;
                line = std::string(paragraph.substr(pos, next - pos));
            }
            else
            {
                line = std::move(candidate);
            }
            pos = next;
        }
        lines += paragraphLines;
        if (end == inText.size())
            break;
        // A CR followed by LF is one line break, not two.
        const bool crlf = inText[end] == '\r' && end + 1 < inText.size() && inText[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return SInt16(std::min<SInt64>(32767, lines * lineHeight));
}

void LDrawingPort::ApplyTextTraits(const STextTraits& inTraits)
{
    mFace = inTraits;
    SetForeColor(inTraits.color);
}

StColorPenState::StColorPenState(LDrawingPort& inPort)
    : mPort(inPort), mColor(inPort.GetForeColor()), mFace(inPort.GetTextFace()), mXOR(inPort.IsXORMode()),
      mPen(inPort.GetPen())
{
}

StColorPenState::~StColorPenState()
{
    // ApplyTextTraits also sets the fore colour from the face, so the saved colour has to be put
    // back after it.
    mPort.ApplyTextTraits(mFace);
    mPort.SetForeColor(mColor);
    mPort.SetXORMode(mXOR);
    mPort.MoveTo(mPen.h, mPen.v);
}
