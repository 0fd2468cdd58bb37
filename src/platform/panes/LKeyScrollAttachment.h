#pragma once
// Scrolls a view with Home, End, Page Up and Page Down: an attachment on a
// commander (a table), run on msg_KeyPress. A page keeps one scroll unit of the
// previous one in view. The keys it handles are kept from the commander.

#include "LAttachment.h"
#include "UKeyFilters.h" // the navigation keys' character codes

class LView;

class LKeyScrollAttachment : public LAttachment
{
public:
    explicit LKeyScrollAttachment(LView* inView);

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

    LView* mView;
};
