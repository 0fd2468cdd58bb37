/*
 * Ties a control's value to a menu's item numbers, so that choosing an item is just setting the
 * value. The menu is built with the button, empty or filled from a list in the stream, and lives
 * as long as the button does.
 */
#include "LPopupButton.h"

#include "ControlData.h"
#include "LStream.h"

#include <algorithm>

LPopupButton::LPopupButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::string inTitle,
                           ResIDT inMenuID)
    : LTitledControl(inPaneInfo, inValueMessage, 0, 0, 0, std::move(inTitle)),
      mMenu(std::make_unique<LMenu>(inMenuID, ""))
{
    mMenu->SetOwnerPane(this);
}

LPopupButton::LPopupButton(LStream* inStream) : LTitledControl(inStream)
{
    SInt16 menuID = 0;
    Str255 items;
    *inStream >> menuID;
    inStream->ReadPString(items);
    mMenu = std::make_unique<LMenu>(menuID, "");
    const std::string list = PStringToText(items);
    // "A;B" appends "A" (start 0, end 1) and "B" (start 2, end 3), then start 4 passes the size 3
    // and ends the loop.
    for (std::size_t start = 0; !list.empty() && start <= list.size();)
    {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        mMenu->AppendItem(list.substr(start, end - start));
        start = end + 1;
    }
    // A stream with a zero maximum leaves the range to be taken from the items.
    if (mMaxValue == 0 && mMenu->CountItems() > 0)
    {
        mMinValue = 1;
        mMaxValue = mMenu->CountItems();
    }
    // Zero stays zero, meaning no item, instead of being raised to the minimum; with items 1 to 3,
    // a value of 7 becomes 3.
    mValue = mMaxValue < mMinValue || mValue == 0 ? 0 : std::clamp(mValue, mMinValue, mMaxValue);
    mMenu->SetOwnerPane(this);
}

LPopupButton::~LPopupButton()
{
    mMenu->SetOwnerPane(nullptr);
}

Boolean LPopupButton::ChooseItem(SInt16 inItem)
{
    if (!IsVisible() || !IsEnabled() || !mMenu->IsItemEnabled(inItem))
        return false;
    SetValue(inItem);
    // Read back because SetValue may settle on another value.
    return GetValue() == inItem;
}

OSErr LPopupButton::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                               SInt64* outActualSize) const
{
    if (inTag != kControlPopupButtonMenuRefTag)
        return LTitledControl::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
    MenuRef menu = mMenu.get();
    return CopyTagData(&menu, TagDataSize<MenuRef>(), inBufferSize, outBuffer, outActualSize);
}
