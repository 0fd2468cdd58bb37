#include "AccessibleNames.h"

#include "LCanvas.h"
#include "LCaption.h"
#include "LControl.h"
#include "LEditText.h"
#include "LStaticText.h"
#include "LTextEditView.h"
#include "LView.h"
#include "LWindow.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
// How far a caption may end left of what it labels, and lie above it.
constexpr SInt32 kMaxGapLeft = 40;
constexpr SInt32 kMaxGapAbove = 12;
// How far a caption above may start from the left edge of what it labels.
constexpr SInt32 kMaxShiftAbove = 16;

struct SBox
{
    SInt32 left, top, right, bottom;
};

// The pane's frame in its superview's image.
SBox BoxOf(const LPane& inPane)
{
    const SPoint32 at = inPane.GetLocationInSuperImage();
    SDimension16 size;
    inPane.GetFrameSize(size);
    return SBox{at.h, at.v, at.h + size.width, at.v + size.height};
}

// Whether the pane asks a caption for its name: a control, a text view, a
// pane that draws itself (a table, a picture).
bool TakesLabel(const LPane& inPane)
{
    return dynamic_cast<const LControl*>(&inPane) || dynamic_cast<const LTextEditView*>(&inPane) ||
           dynamic_cast<const LDrawable*>(&inPane);
}

LPane* CaptionByID(const LPane& inPane, PaneIDT inID)
{
    LWindow* window = inPane.GetContainingWindow();
    LPane* caption = window ? window->FindPaneByID(inID) : nullptr;
    return caption && IsCaption(*caption) ? caption : nullptr;
}

// The caption placed beside the pane in its superview: the nearest one on its
// left on the same line, else the nearest one just above it.
LPane* CaptionBeside(const LPane& inPane)
{
    const LView* super = inPane.GetSuperView();
    if (!super)
        return nullptr;
    const SBox pane = BoxOf(inPane);
    const SInt32 paneMiddle = (pane.top + pane.bottom) / 2;
    LPane* left = nullptr;
    SInt32 leftGap = std::numeric_limits<SInt32>::max();
    LPane* above = nullptr;
    SInt32 aboveGap = std::numeric_limits<SInt32>::max();
    for (LPane* sub : super->GetSubPanes())
    {
        if (sub == &inPane || !IsCaption(*sub) || sub->GetVisibleState() == ETriState::Off ||
            sub->GetDescriptorText().empty())
            continue;
        const SBox caption = BoxOf(*sub);
        const SInt32 captionMiddle = (caption.top + caption.bottom) / 2;
        // On the left, on the same line: the middles of the two lie in each other.
        if (caption.right <= pane.left + 2 && pane.left - caption.right <= kMaxGapLeft &&
            captionMiddle >= pane.top && captionMiddle < pane.bottom && paneMiddle >= caption.top - 2 &&
            paneMiddle < caption.bottom + 2 && pane.left - caption.right < leftGap)
        {
            left = sub;
            leftGap = pane.left - caption.right;
        }
        // Above, starting near the pane's left edge.
        if (caption.bottom <= pane.top + 2 && pane.top - caption.bottom <= kMaxGapAbove &&
            std::abs(caption.left - pane.left) <= kMaxShiftAbove && pane.top - caption.bottom < aboveGap)
        {
            above = sub;
            aboveGap = pane.top - caption.bottom;
        }
    }
    return left ? left : above;
}
} // namespace

bool IsCaption(const LPane& inPane)
{
    return dynamic_cast<const LCaption*>(&inPane) || dynamic_cast<const LStaticText*>(&inPane);
}

bool OwnTextIsLabel(const LPane& inPane)
{
    return !dynamic_cast<const LEditText*>(&inPane) && !dynamic_cast<const LTextEditView*>(&inPane);
}

LPane* FindLabellingCaption(const LPane& inPane)
{
    if (IsCaption(inPane) || !TakesLabel(inPane))
        return nullptr;
    if (inPane.GetLabelledBy() != PaneIDT_Unspecified)
        return CaptionByID(inPane, inPane.GetLabelledBy());
    // A titled control says what it is itself.
    if (OwnTextIsLabel(inPane) && !inPane.GetDescriptorText().empty())
        return nullptr;
    return CaptionBeside(inPane);
}

std::string AccessibleHelpTag(const LPane& inPane)
{
    LWindow* window = inPane.GetContainingWindow();
    if (!window || window == &inPane || !window->GetHelpContentCallback())
        return std::string();
    Rect frame;
    inPane.CalcPortFrameRect(frame);
    Point middle{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
    inPane.PortToGlobalPoint(middle);
    Point topLeft{frame.top, frame.left};
    inPane.PortToGlobalPoint(topLeft);
    SHelpContent content;
    // The tag of a pane in front of this one at its middle is not this one's.
    if (!window->FindHelpTag(middle, content) || content.hotRect.top != topLeft.v ||
        content.hotRect.left != topLeft.h)
        return std::string();
    return content.text;
}

namespace
{
// A label's text as a name: "URL:" names the field "URL"; the platform's line
// ends (CR) are spaces.
std::string AsName(std::string inText)
{
    for (char& c : inText)
        if (c == '\r' || c == '\n')
            c = ' ';
    while (!inText.empty() && (inText.back() == ':' || inText.back() == ' '))
        inText.pop_back();
    return inText;
}
} // namespace

std::string AccessibleNameOf(const LPane& inPane)
{
    if (!inPane.GetAccessibleNameSetting().empty())
        return inPane.GetAccessibleNameSetting();
    // A caption says what it shows.
    if (IsCaption(inPane))
    {
        std::string text = inPane.GetDescriptorText();
        std::replace(text.begin(), text.end(), '\r', ' ');
        return text;
    }
    if (OwnTextIsLabel(inPane))
        if (std::string name = AsName(inPane.GetDescriptorText()); !name.empty())
            return name;
    if (const LPane* caption = FindLabellingCaption(inPane))
        if (std::string name = AsName(caption->GetDescriptorText()); !name.empty())
            return name;
    // Plain views and captions have no tags worth asking the window for.
    return TakesLabel(inPane) ? AsName(AccessibleHelpTag(inPane)) : std::string();
}
