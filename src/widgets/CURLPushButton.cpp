/*
 * Draws a title as link text and turns a mouse press into either a text drag or a broadcast.
 * Shift-click goes to DragURL; another click starts hot spot tracking, whose callbacks switch the
 * pressed state as the mouse crosses the edge and finally send the value message. That state,
 * together with the pressed colour, the pressed traits and the invert flag, decides how Draw and
 * GetTitleColor show the title.
 */
#include "CURLPushButton.h"

#include "LDragTask.h"
#include "LStream.h"

CURLPushButton::CURLPushButton(LStream* inStream) : LControl(inStream)
{
    Str255 title;
    Str255 url;
    SInt16 traits = 0;
    SInt16 pressedTraits = 0;
    UInt8 usePressedColor = 0;
    RGBColor pressedColor;
    // The title comes before the link, and the look fields must be consumed too, or whatever is
    // read next from the stream would start in the wrong place.
    inStream->ReadPString(title);
    inStream->ReadPString(url);
    *inStream >> traits >> pressedTraits >> usePressedColor >> pressedColor.red >> pressedColor.green >>
        pressedColor.blue;
    mTitle = PStringToText(title);
    mURL = PStringToText(url);
    // The description's look is read and replaced: every link looks alike.
    SetDefaults();
}

CURLPushButton::CURLPushButton(const SPaneInfo& inPaneInfo, MessageT inMessage, std::string inTitle,
                               std::string inURL)
    : LControl(inPaneInfo, inMessage, 0, 0, 0), mTitle(std::move(inTitle)), mURL(std::move(inURL))
{
    SetDefaults();
}

void CURLPushButton::SetDefaults()
{
    mValue = 0;
    mTextTraitsID = kLinkTextTraits;
    // A negative ID means no pressed traits, so the pressed colour below takes effect.
    mPressedTextTraitsID = -1;
    mUsePressedColor = true;
    mPressedColor = RGBColor{0, 65535, 65535};
    mInvertOnPress = false;
    mDraggable = true;
}

void CURLPushButton::SetValue(SInt32) {}

StringPtr CURLPushButton::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mTitle, outDescriptor);
    return outDescriptor;
}

void CURLPushButton::SetDescriptor(ConstStr255Param inDescriptor)
{
    // While the URL is empty the title also serves as the link, so this changes what is opened and
    // dragged.
    mTitle = PStringToText(inDescriptor);
    Changed(kPaneTextChanged);
    Refresh();
}

void CURLPushButton::CopyURLText(Str255 outText) const
{
    TextToPString(GetURLText(), outText);
}

void CURLPushButton::SetTextTraitsID(ResIDT inTraitsID)
{
    mTextTraitsID = inTraitsID;
    Refresh();
}

std::string CURLPushButton::GetDragText() const
{
    std::string text = GetURLText();
    // "<a>" gives "a", while "<>" has only two characters and stays as it is.
    if (text.size() >= 3 && text.front() == '<' && text.back() == '>')
        text = text.substr(1, text.size() - 2);
    return text;
}

void CURLPushButton::DragURL(const EventRecord& inMouseDown)
{
    const std::string text = GetDragText();
    Rect frame;
    CalcPortFrameRect(frame);
    Point topLeft{frame.top, frame.left};
    PortToGlobalPoint(topLeft);
    // Only the corner is converted to global coordinates; the size is carried over from the port
    // frame.
    const Rect outline =
        MakeRect(topLeft.h, topLeft.v, topLeft.h + RectWidth(frame), topLeft.v + RectHeight(frame));
    LDragTask drag(inMouseDown, outline, 1, kDragFlavorTypeText, text.data(), SInt64(text.size()), 0);
    drag.SetSourcePane(this);
    drag.DoDrag();
}

void CURLPushButton::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    if (mDraggable && (inMouseDown.macEvent.modifiers & shiftKey))
    {
        DragURL(inMouseDown.macEvent);
        return;
    }
    BeginHotSpotTracking(kControlButtonPart);
}

void CURLPushButton::HotSpotAction(SInt16, Boolean inCurrInside, Boolean inPrevInside)
{
    // Redraws only when the mouse crosses the edge, not at each tracking step.
    if (inCurrInside == inPrevInside)
        return;
    mPressed = inCurrInside;
    Refresh();
}

void CURLPushButton::HotSpotResult(SInt16)
{
    // Cleared before the broadcast, so the listener finds the button no longer pressed.
    mPressed = false;
    Refresh();
    BroadcastValueMessage();
}

RGBColor CURLPushButton::GetTitleColor() const
{
    RGBColor color = GetTextTraits(mTextTraitsID).color;
    if (mPressed && !mInvertOnPress)
    {
        if (mPressedTextTraitsID >= 0)
            color = GetTextTraits(mPressedTextTraitsID).color;
        else if (mUsePressedColor)
            color = mPressedColor;
    }
    // Applied last, so it lightens whichever colour was chosen above: a part of 0 becomes 32767
    // and 65535 stays.
    if (!IsActive())
    {
        // Half-way to white.
        color.red = UInt16((UInt32(color.red) + 65535) / 2);
        color.green = UInt16((UInt32(color.green) + 65535) / 2);
        color.blue = UInt16((UInt32(color.blue) + 65535) / 2);
    }
    return color;
}

void CURLPushButton::Draw(LCanvas& inCanvas)
{
    Rect frame;
    if (!CalcLocalFrameRect(frame))
        return;
    const bool pressedLook = mPressed && !mInvertOnPress;
    const bool pressedTraits = pressedLook && mPressedTextTraitsID >= 0;
    // Without a pressed colour or traits the platform drew the title a second
    // time in XOR: the title is gone while pressed.
    if (pressedLook && !pressedTraits && !mUsePressedColor)
        return;
    const STextTraits& traits = GetTextTraits(pressedTraits ? mPressedTextTraitsID : mTextTraitsID);
    STextStyle style{traits.size, traits.style, GetTitleColor()};
    if (mPressed && mInvertOnPress)
    {
        // The frame inverted: what was white is black, the title its opposite colour.
        inCanvas.FillRect(frame, kBlackColor);
        // Blue (0, 0, 65535) becomes yellow (65535, 65535, 0); for an inactive button the
        // lightened colour is the one inverted.
        style.color = RGBColor{UInt16(65535 - style.color.red), UInt16(65535 - style.color.green),
                               UInt16(65535 - style.color.blue)};
    }
    // The extent gives the vertical position: a top of 10, a height of 15 and a baseline of -4 put
    // the text at 21. The width is taken from the canvas instead, in the style about to be drawn.
    const STextExtent extent = MeasureText(mTitle, traits);
    const SInt16 width = inCanvas.TextWidth(mTitle, style);
    SInt16 left = frame.left;
    // A title 60 wide in a frame 100 wide starts 20 from the left; a justification other than
    // these two keeps the left edge.
    if (traits.justification == teCenter)
        left = SInt16(frame.left + (RectWidth(frame) - width) / 2);
    else if (traits.justification == teFlushRight)
        left = SInt16(frame.right - width);
    // The baseline: a line's height down, less the descent (extent.baseline is negative).
    inCanvas.DrawText(mTitle, Point{SInt16(frame.top + extent.height + extent.baseline), left}, style);
}
