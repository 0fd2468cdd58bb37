#pragma once
// The class library's key filters: what an edit field does with a key. A filter
// sees the key's code, character and modifiers and says whether the key is text
// to insert, a deletion, a cursor movement, to be refused, or to be passed up to
// the field's supercommander (Return, Tab, command keys).

#include "MacTypes.h"

// Character codes of the editing keys (the platform's values).
enum : UInt16
{
    char_Home = 0x01,
    char_End = 0x04,
    char_PageUp = 0x0B,
    char_PageDown = 0x0C,
    char_LeftArrow = 0x1C,
    char_RightArrow = 0x1D,
    char_UpArrow = 0x1E,
    char_DownArrow = 0x1F,
    char_FwdDelete = 0x7F,
};

enum EKeyStatus : SInt16
{
    keyStatus_Input,     // insert the character
    keyStatus_TEDelete,  // delete backwards
    keyStatus_TECursor,  // move the insertion point
    keyStatus_ExtraEdit, // forward delete, Home, End
    keyStatus_Reject,    // refuse (the field beeps)
    keyStatus_PassUp,    // not the field's: its supercommander's
};

using TEKeyFilterFunc = EKeyStatus (*)(UInt16 inKeyCode, UInt16& ioCharCode, UInt16 inModifiers);

namespace UKeyFilters
{
// Every printing character; editing keys; the rest passes up.
EKeyStatus PrintingCharField(UInt16 inKeyCode, UInt16& ioCharCode, UInt16 inModifiers);
// Digits only.
EKeyStatus IntegerField(UInt16 inKeyCode, UInt16& ioCharCode, UInt16 inModifiers);
// Digits and a minus sign.
EKeyStatus NegativeIntegerField(UInt16 inKeyCode, UInt16& ioCharCode, UInt16 inModifiers);
// Letters and digits.
EKeyStatus AlphaNumericField(UInt16 inKeyCode, UInt16& ioCharCode, UInt16 inModifiers);
// The filter of a description's number: 0 printing characters, 1 integers,
// 2 negative integers, 3 letters and digits.
TEKeyFilterFunc FilterFromID(SInt16 inFilterID);
} // namespace UKeyFilters
