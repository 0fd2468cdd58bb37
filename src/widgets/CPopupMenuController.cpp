/*
 * Fills a popup button's menu through the controller interface. Each change to the items ends by
 * updating the popup's range to match.
 */
#include "CPopupMenuController.h"

#include "ControlUtilities.h"
#include "LPopupButton.h"

void CPopupMenuController::DeleteAllItems()
{
    mPopup->GetMenu()->RemoveAllItems();
    UpdatePopupRange(mPopup);
}

void CPopupMenuController::Append(const char* inText, bool inEnabled)
{
    LMenu* menu = mPopup->GetMenu();
    const SInt16 item = menu->AppendItem(inText);
    if (!inEnabled)
        menu->DisableItem(item);
    UpdatePopupRange(mPopup);
}

void CPopupMenuController::AppendLiteralItem(const char* inText)
{
    Append(inText, true);
}

void CPopupMenuController::AppendItem(const char* inText)
{
    // "(Reset" becomes a disabled "Reset"; a lone "(" stays an enabled item, as nothing would be
    // left to show.
    if (inText[0] == '(' && inText[1] != '\0')
        Append(inText + 1, false);
    else
        Append(inText, true);
}

void CPopupMenuController::SetCurrentItem(SInt32 inIndex)
{
    mPopup->SetCurrentMenuItem(SInt16(inIndex));
}
