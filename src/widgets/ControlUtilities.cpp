/*
 * Reads and writes properties of controls through tagged control data, with typed functions over
 * three shared helpers. The helpers refuse a null control with paramErr, and the setters redraw
 * only after a successful write. Text travels as length-prefixed strings, whose length byte is
 * split off on the way in and rebuilt on the way out. The last two functions build on this and on
 * the window's control lookup: one fits a popup's range to its menu, the other finds a control by
 * its ID.
 */
#include "ControlUtilities.h"

#include "CoreFoundation.h"
#include "LControl.h"
#include "TextEncoding.h"

#include <algorithm>
#include <string>

namespace
{
// Sets one value of a tag and redraws when asked and it worked.
template <class T>
OSStatus SetTagValue(ControlRef inControl, ResType inTag, const T& inValue, Boolean inRedraw)
{
    if (!inControl)
        return paramErr;
    // T alone decides how many bytes are passed, so callers must give the type the tag expects;
    // this is why the flags below are converted to UInt8 first.
    const OSStatus error = SetControlData(inControl, 0, inTag, SInt64(TagDataSize<T>()), &inValue);
    if (error == noErr && inRedraw)
        Draw1Control(inControl);
    return error;
}

template <class T> OSStatus GetTagValue(ControlRef inControl, ResType inTag, T& outValue)
{
    if (!inControl)
        return paramErr;
    // Read into a local first, so outValue keeps its old contents on an error.
    T value{};
    SInt64 size = 0;
    const OSStatus error = GetControlData(inControl, 0, inTag, SInt64(TagDataSize<T>()), &value, &size);
    if (error == noErr)
        outValue = value;
    return error;
}

OSStatus SetTagText(ControlRef inControl, ResType inTag, ConstStr255Param inText, Boolean inRedraw)
{
    if (!inControl || !inText)
        return paramErr;
    // The length byte becomes the size and only the characters are passed; an empty string passes
    // size 0.
    const OSStatus error = SetControlData(inControl, 0, inTag, inText[0], inText + 1);
    if (error == noErr && inRedraw)
        Draw1Control(inControl);
    return error;
}
} // namespace

OSStatus GetControlText(ControlRef inControl, Str255 outText)
{
    if (!inControl || !outText)
        return paramErr;
    SInt64 size = 0;
    // The characters land directly behind the length byte, which is written only once the call has
    // succeeded.
    const OSStatus error = GetControlData(inControl, 0, kControlEditTextTextTag, 255, outText + 1, &size);
    if (error != noErr)
        return error;
    // A reported size of 300 is stored as 255, the most that was asked for and the most a length
    // byte can hold.
    outText[0] = UInt8(std::clamp<SInt64>(size, 0, 255));
    return noErr;
}

OSStatus SetControlText(ControlRef inControl, ConstStr255Param inText, Boolean inRedraw)
{
    return SetTagText(inControl, kControlEditTextTextTag, inText, inRedraw);
}

OSStatus SetPasswordText(ControlRef inControl, ConstStr255Param inText, Boolean inRedraw)
{
    return SetTagText(inControl, kControlEditTextPasswordTag, inText, inRedraw);
}

OSStatus GetPasswordText(ControlRef inControl, Str255 outText)
{
    if (!inControl || !outText)
        return paramErr;
    // Emptied first, so a failed read leaves an empty string instead of the caller's old text.
    outText[0] = 0;
    char16_t units[128] = {};
    SInt64 size = 0;
    const OSStatus error = GetControlData(inControl, 0, kControlEditTextPasswordTag, 255, units, &size);
    if (error != noErr)
        return error;
    if (size == 0)
        return noErr;
    // Only what was read counts: a longer password gives its first 127 characters.
    const SInt64 read = std::min<SInt64>(size, 255);
    // The size counts bytes and a unit takes two: 10 bytes give 5 units, and a size cut to 255
    // gives 127, the odd byte being dropped.
    const std::string text = UTF16ToProgramText(std::u16string_view(units, std::size_t(read / 2)));
    TextToPString(text, outText);
    return noErr;
}

OSStatus SetKeyFilter(ControlRef inControl, ControlKeyFilterProcPtr inFilter)
{
    if (!inControl || !inFilter)
        return paramErr;
    // The tag's data is the function pointer itself, hence its address and its size. Nothing is
    // redrawn.
    return SetControlData(inControl, 0, kControlEditTextKeyFilterTag, sizeof(inFilter), &inFilter);
}

OSStatus SetTextSelection(ControlRef inControl, SInt16 inStart, SInt16 inEnd)
{
    // Redraws without asking the caller, unlike the setters that take a redraw flag.
    return SetTagValue(inControl, kControlEditTextSelectionTag, ControlEditTextSelectionRec{inStart, inEnd},
                       true);
}

OSStatus GetTextSelection(ControlRef inControl, SInt16& outStart, SInt16& outEnd)
{
    ControlEditTextSelectionRec selection;
    const OSStatus error = GetTagValue(inControl, kControlEditTextSelectionTag, selection);
    // Both ends are set together or not at all.
    if (error == noErr)
    {
        outStart = selection.selStart;
        outEnd = selection.selEnd;
    }
    return error;
}

OSStatus SetControlCFString(ControlRef inControl, CFStringRef inText, Boolean inRedraw)
{
    if (!inText)
        return paramErr;
    // The data passed is the string reference, not the characters behind it.
    return SetTagValue(inControl, kControlEditTextCFStringTag, inText, inRedraw);
}

CFStringRef CopyControlCFString(ControlRef inControl)
{
    CFStringRef text = nullptr;
    // Any error becomes null, so a caller cannot tell a null control from a failed read.
    return GetTagValue(inControl, kControlEditTextCFStringTag, text) == noErr ? text : nullptr;
}

OSStatus GetStaticTextHeight(ControlRef inControl, SInt16& outHeight)
{
    return GetTagValue(inControl, kControlStaticTextTextHeightTag, outHeight);
}

OSStatus SetProgressDeterminate(ControlRef inControl, Boolean inDeterminate, Boolean inRedraw)
{
    // The tag has the opposite sense: determinate writes 0, indeterminate writes 1.
    return SetTagValue(inControl, kControlProgressBarIndeterminateTag, UInt8(inDeterminate ? 0 : 1),
                       inRedraw);
}

OSStatus SetDefaultButton(ControlRef inControl, Boolean inDefault, Boolean inRedraw)
{
    return SetTagValue(inControl, kControlPushButtonDefaultTag, UInt8(inDefault ? 1 : 0), inRedraw);
}

OSStatus SetIconTransform(ControlRef inControl, SInt16 inTransform, Boolean inRedraw)
{
    return SetTagValue(inControl, kControlIconTransformTag, inTransform, inRedraw);
}

OSStatus SetIconAlignment(ControlRef inControl, SInt16 inAlignment, Boolean inRedraw)
{
    return SetTagValue(inControl, kControlIconAlignmentTag, inAlignment, inRedraw);
}

OSStatus SetControlDate(ControlRef inControl, const LongDateRec& inDate, Boolean inRedraw)
{
    return SetTagValue(inControl, kControlClockLongDateTag, inDate, inRedraw);
}

OSStatus GetControlDate(ControlRef inControl, LongDateRec& outDate)
{
    return GetTagValue(inControl, kControlClockLongDateTag, outDate);
}

OSStatus GetControlTagByte(ControlRef inControl, UInt8& outByte, ResType inTag)
{
    return GetTagValue(inControl, inTag, outByte);
}

OSStatus GetControlTagByteNegated(ControlRef inControl, Boolean& outNegated, ResType inTag)
{
    UInt8 byte = 0;
    const OSStatus error = GetTagValue(inControl, inTag, byte);
    // A byte of 0 gives true and any other value false; after an error the caller's value is
    // unchanged.
    if (error == noErr)
        outNegated = byte == 0;
    return error;
}

OSStatus GetControlTagLong(ControlRef inControl, SInt32& outLong, ResType inTag)
{
    return GetTagValue(inControl, inTag, outLong);
}

OSStatus GetPopupMenu(ControlRef inControl, MenuRef& outMenu)
{
    return GetTagValue(inControl, kControlPopupButtonMenuRefTag, outMenu);
}

OSStatus UpdatePopupRange(ControlRef inPopup)
{
    MenuRef menu = nullptr;
    if (const OSStatus error = GetPopupMenu(inPopup, menu))
        return error;
    // The range is set through LControl's own methods, so any other kind of control is refused
    // before anything changes.
    auto* control = dynamic_cast<LControl*>(inPopup);
    if (!control)
        return errDataNotSupported;
    // A missing menu counts as one without items.
    const SInt32 count = menu ? menu->CountItems() : 0;
    // The maximum first when growing, the minimum first when shrinking, so the
    // value never leaves the range on the way.
    control->SetMaxValue(count);
    // Five items give the range 1 to 5; no items give 0 to 0.
    control->SetMinValue(count > 0 ? 1 : 0);
    return noErr;
}

ControlRef FindControlByID(LWindow* inWindow, OSType inSignature, SInt32 inID)
{
    ControlRef control = nullptr;
    // A failed lookup gives null, whatever its error was.
    return GetControlByID(inWindow, ControlID{inSignature, inID}, &control) == noErr ? control : nullptr;
}
