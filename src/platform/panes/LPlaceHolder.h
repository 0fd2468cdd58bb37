#pragma once
// The class library's placeholder: a view that marks where another pane goes. A
// pane installed as its occupant is moved inside it and aligned in its frame;
// removing the occupant puts the pane back where it was before. A window swaps
// panels in and out of a placeholder this way.

#include "LView.h"

// How an occupant is aligned in the placeholder (the platform's values): the low
// two bits place it vertically (none, centre, top, bottom), the next two
// horizontally (none, centre, left, right). kAlignNone makes the occupant fill
// the placeholder's frame.
enum : SInt16
{
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = 0x05,
    kAlignCenterTop = 0x06,
    kAlignCenterBottom = 0x07,
    kAlignLeft = 0x08,
    kAlignCenterLeft = 0x09,
    kAlignTopLeft = 0x0A,
    kAlignBottomLeft = 0x0B,
    kAlignRight = 0x0C,
    kAlignCenterRight = 0x0D,
    kAlignTopRight = 0x0E,
    kAlignBottomRight = 0x0F,
};

class LPlaceHolder : public LView
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("plac");
    // InstallOccupant's alignment that means the placeholder's own.
    static constexpr SInt16 kUseOwnAlignment = -1;

    LPlaceHolder() = default;
    LPlaceHolder(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, SInt16 inAlignment);
    // The view's fields, then the occupant alignment (16).
    explicit LPlaceHolder(LStream* inStream);
    // Gives the occupant back to the view it came from; an occupant that came
    // from no other view goes with the placeholder.
    ~LPlaceHolder() override;

    // Makes inOccupant the occupant, giving up the previous one first.
    void InstallOccupant(LPane* inOccupant, SInt16 inAlignment = kUseOwnAlignment);
    // Puts the occupant back in the superview and place it had before it was
    // installed, and returns it; null when there is none.
    LPane* RemoveOccupant();
    LPane* GetOccupant() const { return mOccupant; }
    SInt16 GetOccupantAlignment() const { return mOccupantAlignment; }

private:
    void AlignOccupant(SInt16 inAlignment);

    SInt16 mOccupantAlignment = kAlignNone;
    LPane* mOccupant = nullptr;
    LView* mOccupantSuperView = nullptr;
    SPoint32 mOccupantLocation;
    SDimension16 mOccupantSize;
};
