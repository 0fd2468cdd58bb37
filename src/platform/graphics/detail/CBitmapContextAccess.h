#pragma once
// For the picture stand-ins' own sources only: the cairo surface and drawing
// context behind a CBitmapContext. Never included by callers of the platform.

#include "CBitmapContext.h"

#include <cairo.h>

struct CBitmapContextAccess
{
    static cairo_t* Cairo(CBitmapContext& inContext);
};
