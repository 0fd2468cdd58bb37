/*
 * Lends a pane's place to this view: installing an occupant records its superview, location and
 * size, moves it in here and aligns it, and removal plays the record back. One record serves one
 * occupant, so a new occupant can only come in after the old one has gone out.
 */
#include "LPlaceHolder.h"

#include "LStream.h"

LPlaceHolder::LPlaceHolder(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, SInt16 inAlignment)
    : LView(inPaneInfo, inViewInfo), mOccupantAlignment(inAlignment)
{
}

LPlaceHolder::LPlaceHolder(LStream* inStream) : LView(inStream)
{
    *inStream >> mOccupantAlignment;
}

LPlaceHolder::~LPlaceHolder()
{
    // An occupant without a former superview, or already inside this placeholder, has nowhere else
    // to return to and stays a subpane.
    if (mOccupant && mOccupantSuperView && mOccupantSuperView != this)
        RemoveOccupant();
}

void LPlaceHolder::InstallOccupant(LPane* inOccupant, SInt16 inAlignment)
{
    if (!inOccupant || inOccupant == mOccupant)
        return;
    // Must come before the fields below are overwritten, since it restores the previous occupant
    // from them.
    RemoveOccupant();
    mOccupant = inOccupant;
    // Recorded before PutInside, which replaces the superview.
    mOccupantSuperView = inOccupant->GetSuperView();
    mOccupantLocation = inOccupant->GetLocationInSuperImage();
    inOccupant->GetFrameSize(mOccupantSize);
    inOccupant->PutInside(this);
    AlignOccupant(inAlignment == kUseOwnAlignment ? mOccupantAlignment : inAlignment);
}

LPane* LPlaceHolder::RemoveOccupant()
{
    LPane* occupant = mOccupant;
    if (!occupant)
        return nullptr;
    mOccupant = nullptr;
    occupant->PutInside(mOccupantSuperView);
    occupant->PlaceInSuperImageAt(mOccupantLocation.h, mOccupantLocation.v, false);
    occupant->ResizeFrameTo(mOccupantSize.width, mOccupantSize.height, false);
    mOccupantSuperView = nullptr;
    return occupant;
}

void LPlaceHolder::AlignOccupant(SInt16 inAlignment)
{
    if (inAlignment == kAlignNone)
    {
        mOccupant->PlaceInSuperImageAt(0, 0, false);
        mOccupant->ResizeFrameTo(mFrameSize.width, mFrameSize.height, true);
        return;
    }
    SDimension16 size;
    mOccupant->GetFrameSize(size);
    const auto place = [](int inCode, SInt32 inRoom, SInt32 inSize) -> SInt32
    {
        switch (inCode)
        {
        case 1: // centre
            return (inRoom - inSize) / 2;
        case 3: // bottom or right
            return inRoom - inSize;
        default: // none, top or left
            return 0;
        }
    };
    // For 0x09, in a frame 100 high with an occupant 40 high, the low bits give 1 and top is (100
    // - 40) / 2 = 30; the next two bits give 2, so left is 0.
    const SInt32 top = place(inAlignment & 0x3, mFrameSize.height, size.height);
    const int horizontal = (inAlignment >> 2) & 0x3;
    // Horizontal codes: 1 centre, 2 left, 3 right (the vertical ones: 1 centre, 2 top, 3 bottom).
    const SInt32 left = place(horizontal, mFrameSize.width, size.width);
    mOccupant->PlaceInSuperImageAt(left, top, true);
}
