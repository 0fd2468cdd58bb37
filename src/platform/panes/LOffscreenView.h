#pragma once
// The class library's offscreen view: a view whose drawing the platform composed
// in a buffer before showing it, so nothing flickered. The toolkit composes every
// window in a buffer already, so here it is a view with its own class ID.

#include "LView.h"

class LOffscreenView : public LView
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("offv");

    using LView::LView;
};
