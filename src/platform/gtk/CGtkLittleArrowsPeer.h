#pragma once
// Little arrows' peer: two small buttons, up over down; each click is a click
// in the control's up or down part, which steps its value.

#include "LPanePeer.h"

class LLittleArrows;

class CGtkLittleArrowsPeer : public LPanePeer
{
public:
    explicit CGtkLittleArrowsPeer(LLittleArrows* inArrows);

    GtkWidget* GetUpButton() const { return mUp; }
    GtkWidget* GetDownButton() const { return mDown; }

private:
    static void Clicked(GtkButton* inButton, gpointer inPeer);

    GtkWidget* mUp = nullptr;
    GtkWidget* mDown = nullptr;
};
