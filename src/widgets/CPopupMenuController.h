#pragma once
// The menu of a popup button as the foundation fills it (CMenuController): the
// recent start URLs, the user agents. Items read with the menu metacharacters
// take "-" as a separator and a leading "(" as a disabled item; literal items show
// their text as it is. The popup's range follows its menu.

#include "CMenuController.h"

class LPopupButton;

class CPopupMenuController : public CMenuController
{
public:
    // The popup is not owned; it must outlive the controller.
    explicit CPopupMenuController(LPopupButton* inPopup) : mPopup(inPopup) {}

    void DeleteAllItems() override;
    void AppendLiteralItem(const char* inText) override;
    void AppendItem(const char* inText) override;
    void SetCurrentItem(SInt32 inIndex) override;

private:
    void Append(const char* inText, bool inEnabled);

    LPopupButton* mPopup;
};
