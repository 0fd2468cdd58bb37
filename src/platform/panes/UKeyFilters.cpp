#include "UKeyFilters.h"

#include "Events.h"

namespace
{
// The keys every field treats alike, whatever characters it takes; false for a
// printing character, which the filter decides.
bool EditingKey(UInt16 inCharCode, UInt16 inModifiers, EKeyStatus& outStatus)
{
    // Read in order: Backspace, the arrows, Home and End are control characters
    // too, so the two rows that pass the key up cannot be merged.
    if (inModifiers & cmdKey)
        outStatus = keyStatus_PassUp; // NOLINT(bugprone-branch-clone): kept apart, see above
    else if (inCharCode == char_Backspace)
        outStatus = keyStatus_TEDelete;
    else if (inCharCode >= char_LeftArrow && inCharCode <= char_DownArrow)
        outStatus = keyStatus_TECursor;
    else if (inCharCode == char_FwdDelete || inCharCode == char_Home || inCharCode == char_End)
        outStatus = keyStatus_ExtraEdit;
    else if (inCharCode < 0x20)
        outStatus = keyStatus_PassUp; // Return, Enter, Tab, Escape, page keys
    else
        return false;
    return true;
}

bool IsDigit(UInt16 inCharCode)
{
    return inCharCode >= '0' && inCharCode <= '9';
}

bool IsLetter(UInt16 inCharCode)
{
    return (inCharCode >= 'a' && inCharCode <= 'z') || (inCharCode >= 'A' && inCharCode <= 'Z');
}
} // namespace

namespace UKeyFilters
{
EKeyStatus PrintingCharField(UInt16, UInt16& ioCharCode, UInt16 inModifiers)
{
    EKeyStatus status = keyStatus_Input;
    return EditingKey(ioCharCode, inModifiers, status) ? status : keyStatus_Input;
}

EKeyStatus IntegerField(UInt16, UInt16& ioCharCode, UInt16 inModifiers)
{
    EKeyStatus status = keyStatus_Input;
    if (EditingKey(ioCharCode, inModifiers, status))
        return status;
    return IsDigit(ioCharCode) ? keyStatus_Input : keyStatus_Reject;
}

EKeyStatus NegativeIntegerField(UInt16, UInt16& ioCharCode, UInt16 inModifiers)
{
    EKeyStatus status = keyStatus_Input;
    if (EditingKey(ioCharCode, inModifiers, status))
        return status;
    return IsDigit(ioCharCode) || ioCharCode == '-' ? keyStatus_Input : keyStatus_Reject;
}

EKeyStatus AlphaNumericField(UInt16, UInt16& ioCharCode, UInt16 inModifiers)
{
    EKeyStatus status = keyStatus_Input;
    if (EditingKey(ioCharCode, inModifiers, status))
        return status;
    return IsDigit(ioCharCode) || IsLetter(ioCharCode) ? keyStatus_Input : keyStatus_Reject;
}

TEKeyFilterFunc FilterFromID(SInt16 inFilterID)
{
    switch (inFilterID)
    {
    case 1:
        return &IntegerField;
    case 2:
        return &NegativeIntegerField;
    case 3:
        return &AlphaNumericField;
    default:
        return &PrintingCharField;
    }
}
} // namespace UKeyFilters
