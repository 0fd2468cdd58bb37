/*
 * Turns a GDK key event into the class library's keyDown record. Named keys map straight to their
 * character codes; the rest go from keyval to Unicode to UTF-8 to MacRoman, and must end as a
 * single byte. The modifier bits are translated separately, so they do not change the character
 * here.
 */
#include "GtkEvents.h"

#include "TextEncoding.h"
#include "TickClock.h"
#include "UKeyFilters.h"

#include <string>

#include <gdk/gdkkeysyms.h>

UInt16 TranslateModifiers(guint inGdkState)
{
    UInt16 modifiers = 0;
    if (inGdkState & GDK_CONTROL_MASK)
        modifiers |= cmdKey;
    if (inGdkState & GDK_SHIFT_MASK)
        modifiers |= shiftKey;
    if (inGdkState & GDK_LOCK_MASK)
        modifiers |= alphaLock;
    if (inGdkState & GDK_MOD1_MASK)
        modifiers |= optionKey;
    if (inGdkState & GDK_SUPER_MASK)
        modifiers |= controlKey;
    return modifiers;
}

// On false outEvent is left as it was, since its fields are filled in after the character is
// known.
bool TranslateKeyEvent(const GdkEventKey* inEvent, EventRecord& outEvent)
{
    UInt8 character = 0;
    switch (inEvent->keyval)
    {
    case GDK_KEY_Return:
        character = char_Return;
        break;
    case GDK_KEY_KP_Enter:
        character = char_Enter;
        break;
    case GDK_KEY_Escape:
        character = char_Escape;
        break;
    // Shift-Tab usually arrives as ISO_Left_Tab; it gives the same character, and the shift still
    // shows in the modifiers.
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
        character = char_Tab;
        break;
    case GDK_KEY_BackSpace:
        character = char_Backspace;
        break;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        character = char_FwdDelete;
        break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
        character = char_Home;
        break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        character = char_End;
        break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
        character = char_PageUp;
        break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
        character = char_PageDown;
        break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        character = char_LeftArrow;
        break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        character = char_RightArrow;
        break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
        character = char_UpArrow;
        break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
        character = char_DownArrow;
        break;
    default:
    {
        const gunichar unicode = gdk_keyval_to_unicode(inEvent->keyval);
        if (unicode == 0)
            return false;
        char utf8[8] = {};
        // No terminating zero is written, so the length goes along: é is two bytes here and the
        // one byte 0x8E in MacRoman.
        const gint length = g_unichar_to_utf8(unicode, utf8);
        std::string text;
        if (!UTF8ToMacRoman(std::string_view(utf8, std::size_t(length)), text) || text.size() != 1)
            return false; // a character that has no MacRoman code
        character = UInt8(text[0]);
    }
    }
    outEvent.what = keyDown;
    // Character in the low byte, key code in the next: 'a' (0x61) on keycode 38 (0x26) gives
    // 0x2661.
    outEvent.message = character | (UInt32(inEvent->hardware_keycode & 0xFF) << 8);
    outEvent.modifiers = TranslateModifiers(inEvent->state);
    outEvent.when = TickCount();
    return true;
}
