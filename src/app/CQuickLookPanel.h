#pragma once
// The Quick Look window's own window, registered as 'QkLk': closing it hides it,
// since the one Quick Look window lasts the whole run.

#include "LWindow.h"

class CQuickLookPanel : public LWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("QkLk");

    explicit CQuickLookPanel(LStream* inStream) : LWindow(inStream) {}

    void DoClose() override { Hide(); }
};
