#pragma once
// A caption's peer: a GtkLabel showing the caption's text, cut with an ellipsis
// when it does not fit the caption's frame.

#include "LPanePeer.h"

class LCaption;

class CGtkCaptionPeer : public LPanePeer
{
public:
    explicit CGtkCaptionPeer(LCaption* inCaption);

protected:
    void UpdateSelf(UInt32 inChanges) override;
};
