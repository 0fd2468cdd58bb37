#pragma once
// The class library's popup button: a titled control holding a menu; its value
// is the chosen item (from 1; 0 when none), its range 1 to the item count.
// Choosing an item sets the value, which broadcasts. Its 'mhan' data is its menu.

#include "LMenu.h"
#include "LTitledControl.h"

#include <memory>

class LPopupButton : public LTitledControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("popb");

    LPopupButton(const SPaneInfo& inPaneInfo, MessageT inValueMessage, std::string inTitle,
                 ResIDT inMenuID = 0);
    // The control's fields, title and text traits, then the menu's ID (16) and
    // its items (length-prefixed, separated by ';'; "-" is a separator line).
    explicit LPopupButton(LStream* inStream);
    ~LPopupButton() override;

    LMenu* GetMenu() const { return mMenu.get(); }
    // The value becomes the item (kept within the range).
    void SetCurrentMenuItem(SInt16 inItem) { SetValue(inItem); }
    SInt16 GetCurrentMenuItem() const { return SInt16(GetValue()); }
    // The user chose the item: disabled items and separators are refused.
    Boolean ChooseItem(SInt16 inItem);

    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;

private:
    std::unique_ptr<LMenu> mMenu;
};
