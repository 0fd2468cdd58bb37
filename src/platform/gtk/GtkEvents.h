#pragma once
// GTK's input in the class library's terms. Keys: Ctrl is the command key, Alt
// the option key, Super the control key; the character code is the program
// text's (MacRoman for what is not ASCII), with Return, Enter, Escape, Tab,
// Backspace, Delete, the arrows, Home, End, Page Up and Page Down as the
// platform codes them.

#include "Events.h"

#include <gdk/gdk.h>

UInt16 TranslateModifiers(guint inGdkState);
// False for a key that gives no character (a lone modifier, a function key).
bool TranslateKeyEvent(const GdkEventKey* inEvent, EventRecord& outEvent);
