#pragma once
// The menu of a popup button as the foundation fills it (the user-agent menu of
// the configuration editor). The windows implement it over their toolkit's menu;
// items are counted from 1.

#include "MacTypes.h"

class CMenuController
{
public:
    virtual ~CMenuController() = default;

    virtual void DeleteAllItems() = 0;
    // Appends an item showing the text as it is.
    virtual void AppendLiteralItem(const char* inText) = 0;
    // Appends an item read with the menu metacharacters: "-" is a separator line.
    virtual void AppendItem(const char* inText) = 0;
    virtual void SetCurrentItem(SInt32 inIndex) = 0;
};
