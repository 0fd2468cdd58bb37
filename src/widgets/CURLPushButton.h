#pragma once
// A push button drawn as a line of link text with a pointing hand over it,
// registered as 'URpb' (the About box's web and mail links). A click broadcasts
// the value message (with the value, always 0); the listener asks for the link
// (GetURLText: the URL, or the title when the URL is empty) and opens it. With
// Shift held the link is dragged out as text instead.
//
// Its look while pressed: the pressed colour over the normal look, or the pressed
// text traits, or the frame inverted (mInvertOnPress); an inactive button draws
// its title half-way to white. It draws itself on a canvas (LDrawable) and asks
// for the pointing hand over it.

#include "LCanvas.h"
#include "LControl.h"
#include "LDrawingPort.h"

#include <string>

class CURLPushButton : public LControl, public LDrawable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("URpb");
    static constexpr ResIDT kLinkTextTraits = 179;

    // The control's fields, then title, link, text traits (16), pressed text traits
    // (16), use-pressed-colour (8) and the pressed colour (three 16-bit parts). All
    // but the two texts then take the button's own defaults.
    explicit CURLPushButton(LStream* inStream);
    CURLPushButton(const SPaneInfo& inPaneInfo, MessageT inMessage, std::string inTitle, std::string inURL);

    // The value is always 0; nothing is broadcast.
    void SetValue(SInt32 inValue) override;
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;

    // ---- the link
    const std::string& GetURLText() const { return mURL.empty() ? mTitle : mURL; }
    // The link in a length-prefixed string (its first 255 bytes).
    void CopyURLText(Str255 outText) const;
    void SetURLText(std::string inURL) { mURL = std::move(inURL); }
    const std::string& GetTitleText() const { return mTitle; }

    // ---- the look
    Boolean GetInvertOnPress() const { return mInvertOnPress; }
    void SetInvertOnPress(Boolean inInvert) { mInvertOnPress = inInvert; }
    Boolean GetInvertHilite() const { return mInvertOnPress; }
    void SetInvertHilite(Boolean inInvert) { mInvertOnPress = inInvert; }
    ResIDT GetTextTraitsID() const { return mTextTraitsID; }
    void SetTextTraitsID(ResIDT inTraitsID);
    ResIDT GetPressedTextTraitsID() const { return mPressedTextTraitsID; }
    void SetPressedTextTraitsID(ResIDT inTraitsID) { mPressedTextTraitsID = inTraitsID; }
    Boolean GetUsePressedColor() const { return mUsePressedColor; }
    void SetUsePressedColor(Boolean inUse) { mUsePressedColor = inUse; }
    const RGBColor& GetPressedColor() const { return mPressedColor; }
    void SetPressedColor(const RGBColor& inColor) { mPressedColor = inColor; }
    void SetPressedColor(UInt16 inRed, UInt16 inGreen, UInt16 inBlue)
    {
        mPressedColor = {inRed, inGreen, inBlue};
    }
    Boolean GetDraggable() const { return mDraggable; }
    void SetDraggable(Boolean inDraggable) { mDraggable = inDraggable; }
    // Whether it shows its pressed look now (the mouse is down inside it).
    Boolean IsShowingPressed() const { return mPressed; }

    // Drags the link out as text (without the angle brackets of "<link>").
    void DragURL(const EventRecord& inMouseDown);
    // The text a drag carries.
    std::string GetDragText() const;

    // ---- drawing
    void Draw(LCanvas& inCanvas) override;
    SInt16 GetCursorAt(Point) override { return kThemePointingHandCursor; }
    EAccessibleRole GetAccessibleRole() const override { return EAccessibleRole::kLink; }
    // The colour the title is drawn in now.
    RGBColor GetTitleColor() const;

protected:
    // Shift-click (when draggable): the drag; else the press is tracked.
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;
    void HotSpotResult(SInt16 inHotSpot) override;
    void ActivateSelf() override { Refresh(); }
    void DeactivateSelf() override { Refresh(); }

private:
    void SetDefaults();

    std::string mTitle;
    ResIDT mTextTraitsID = kLinkTextTraits;
    std::string mURL;
    ResIDT mPressedTextTraitsID = -1;
    bool mUsePressedColor = true;
    RGBColor mPressedColor{0, 65535, 65535};
    bool mInvertOnPress = false;
    bool mDraggable = true;
    bool mPressed = false;
};
