#pragma once
// Static text's peer: a GtkLabel that wraps its text at the control's width.

#include "LPanePeer.h"

class LStaticText;

class CGtkStaticTextPeer : public LPanePeer
{
public:
    explicit CGtkStaticTextPeer(LStaticText* inText);

protected:
    void UpdateSelf(UInt32 inChanges) override;
};
