#pragma once
// Thin helpers over the platform's control data (ControlData.h) that the nib-built
// windows share: a control's text, password, key filter, selection, CFString,
// static text height, progress mode, default button, icon look, clock date and
// popup menu, by tag. They keep no state and throw nothing. Each takes the
// control first: a null control (or a null required pointer) gives paramErr and
// touches nothing; a control that does not hold the tag gives errDataNotSupported.
// With inRedraw the control is drawn again at once when the change succeeded.
//
// These work on controls, so they live here rather than in the foundation, which
// links no panes.

#include "CFBase.h"
#include "ControlData.h"
#include "LMenu.h"

class LWindow;

// The first 255 bytes of the text; the count byte is the data's size, at most 255.
OSStatus GetControlText(ControlRef inControl, Str255 outText);
OSStatus SetControlText(ControlRef inControl, ConstStr255Param inText, Boolean inRedraw = true);
OSStatus SetPasswordText(ControlRef inControl, ConstStr255Param inText, Boolean inRedraw = true);
// The password field's text (at most 127 characters, as the field gives at most
// 255 bytes of UTF-16) in program text; empty when the field is.
OSStatus GetPasswordText(ControlRef inControl, Str255 outText);
// paramErr also for a null filter.
OSStatus SetKeyFilter(ControlRef inControl, ControlKeyFilterProcPtr inFilter);
// The control is always drawn again after a successful change.
OSStatus SetTextSelection(ControlRef inControl, SInt16 inStart, SInt16 inEnd);
OSStatus GetTextSelection(ControlRef inControl, SInt16& outStart, SInt16& outEnd);
OSStatus SetControlCFString(ControlRef inControl, CFStringRef inText, Boolean inRedraw = true);
// A new CFString the caller releases; null for a null control or on error.
CFStringRef CopyControlCFString(ControlRef inControl);
OSStatus GetStaticTextHeight(ControlRef inControl, SInt16& outHeight);
// True makes an ordinary bar, false an indeterminate one.
OSStatus SetProgressDeterminate(ControlRef inControl, Boolean inDeterminate, Boolean inRedraw = true);
OSStatus SetDefaultButton(ControlRef inControl, Boolean inDefault, Boolean inRedraw = true);
OSStatus SetIconTransform(ControlRef inControl, SInt16 inTransform, Boolean inRedraw = true);
OSStatus SetIconAlignment(ControlRef inControl, SInt16 inAlignment, Boolean inRedraw = true);
OSStatus SetControlDate(ControlRef inControl, const LongDateRec& inDate, Boolean inRedraw = true);
OSStatus GetControlDate(ControlRef inControl, LongDateRec& outDate);

// The tag the program's windows read single bytes and longs of.
inline constexpr ResType kControlTagLahn = FOUR_CHAR_CODE("lahn");
OSStatus GetControlTagByte(ControlRef inControl, UInt8& outByte, ResType inTag = kControlTagLahn);
// True when the stored byte is 0.
OSStatus GetControlTagByteNegated(ControlRef inControl, Boolean& outNegated, ResType inTag = kControlTagLahn);
OSStatus GetControlTagLong(ControlRef inControl, SInt32& outLong, ResType inTag = kControlTagLahn);
OSStatus GetPopupMenu(ControlRef inControl, MenuRef& outMenu);

// The popup's range follows its menu: 1 to the item count, or 0 to 0 for an
// empty menu. The error of reading the menu, else noErr.
OSStatus UpdatePopupRange(ControlRef inPopup);
// The control of that control ID (its pane ID with its user constant as
// signature); null when the window has none.
ControlRef FindControlByID(LWindow* inWindow, OSType inSignature, SInt32 inID);
