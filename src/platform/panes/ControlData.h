#pragma once
// The platform's control data: the calls the program's nib-built windows make on
// their controls (data by four-character tag, find by control ID, draw now), over
// the pane models. A control reference is the pane; a control ID is the pane's ID
// with the pane's user constant as its signature (window descriptions give
// user_con 'PREF' for the control ('PREF', 1000)).

#include "CFBase.h"
#include "MacTypes.h"
#include "PaneTypes.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class LPane;
class LWindow;

using ControlRef = LPane*;
using ControlPartCode = SInt16;

struct ControlID
{
    OSType signature = 0;
    SInt32 id = 0;
};

inline constexpr ControlPartCode kControlEntireControl = 0;
inline constexpr ControlPartCode kControlUpButtonPart = 20;
inline constexpr ControlPartCode kControlDownButtonPart = 21;

// Tags.
enum : ResType
{
    kControlEditTextTextTag = FOUR_CHAR_CODE("text"),
    kControlEditTextPasswordTag = FOUR_CHAR_CODE("pass"),
    kControlEditTextKeyFilterTag = FOUR_CHAR_CODE("fltr"),
    kControlEditTextSelectionTag = FOUR_CHAR_CODE("sele"),
    kControlEditTextCFStringTag = FOUR_CHAR_CODE("cfst"),
    kControlStaticTextTextTag = FOUR_CHAR_CODE("text"),
    kControlStaticTextCFStringTag = FOUR_CHAR_CODE("cfst"),
    kControlStaticTextTextHeightTag = FOUR_CHAR_CODE("thei"),
    kControlProgressBarIndeterminateTag = FOUR_CHAR_CODE("inde"),
    kControlPushButtonDefaultTag = FOUR_CHAR_CODE("dflt"),
    kControlIconTransformTag = FOUR_CHAR_CODE("trfm"),
    kControlIconAlignmentTag = FOUR_CHAR_CODE("algn"),
    kControlClockLongDateTag = FOUR_CHAR_CODE("date"),
    kControlPopupButtonMenuRefTag = FOUR_CHAR_CODE("mhan"),
};

// Errors (the platform's values).
enum : OSErr
{
    errDataNotSupported = -30581,
    errUnknownControl = -30584,
    errDataSizeMismatch = -30591,
};

// The selection of an edit field, as its 'sele' data holds it.
struct ControlEditTextSelectionRec
{
    SInt16 selStart = 0;
    SInt16 selEnd = 0;
};

// A clock control's date ('date'): the platform's long date record, 28 bytes.
struct LongDateRec
{
    SInt16 era = 0;
    SInt16 year = 0;
    SInt16 month = 0;
    SInt16 day = 0;
    SInt16 hour = 0;
    SInt16 minute = 0;
    SInt16 second = 0;
    SInt16 dayOfWeek = 0;
    SInt16 dayOfYear = 0;
    SInt16 weekOfYear = 0;
    SInt16 pm = 0;
    SInt16 res1 = 0;
    SInt16 res2 = 0;
    SInt16 res3 = 0;
    friend bool operator==(const LongDateRec&, const LongDateRec&) = default;
};
static_assert(sizeof(LongDateRec) == 28);

// A key filter of an edit field ('fltr'): it sees each key before the field and
// answers what the field does with it.
enum : SInt16
{
    kControlKeyFilterBlockKey = 0,
    kControlKeyFilterPassKey = 1,
};
using ControlKeyFilterProcPtr = SInt16 (*)(ControlRef inControl, SInt16* ioKeyCode, SInt16* ioCharCode,
                                           UInt16* ioModifiers);

// paramErr for a null control, else what the pane answers (LPane::SetDataTag).
OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTag, SInt64 inSize,
                     const void* inData);
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTag, SInt64 inBufferSize,
                     void* outBuffer, SInt64* outActualSize);
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTag, SInt64* outSize);
// Brings the control's changes to the screen now.
void Draw1Control(ControlRef inControl);
// The control of that ID in the window: errUnknownControl (and null) when none.
OSStatus GetControlByID(LWindow* inWindow, const ControlID& inID, ControlRef* outControl);

// The bytes a value of type T takes in control data. A reference (MenuRef,
// CFStringRef, a callback) travels as the pointer itself, so its size is that of
// a pointer, whatever it points to.
template <class T> constexpr std::size_t TagDataSize()
{
    if constexpr (std::is_pointer_v<T>)
        return sizeof(void*);
    else
        return sizeof(T);
}

// For panes answering GetDataTag: copies a value's bytes into the caller's buffer.
inline OSErr CopyTagData(const void* inData, SInt64 inSize, SInt64 inBufferSize, void* outBuffer,
                         SInt64* outActualSize)
{
    if (outActualSize)
        *outActualSize = inSize;
    if (inBufferSize < 0 || (inBufferSize > 0 && !outBuffer))
        return paramErr;
    const SInt64 count = inSize < inBufferSize ? inSize : inBufferSize;
    if (count > 0)
        std::memcpy(outBuffer, inData, std::size_t(count));
    return noErr;
}
// For panes answering SetDataTag with a value of fixed size.
template <class T> OSErr TakeTagData(T& outValue, SInt64 inSize, const void* inData)
{
    if (inSize != SInt64(TagDataSize<T>()) || !inData)
        return errDataSizeMismatch;
    std::memcpy(&outValue, inData, TagDataSize<T>());
    return noErr;
}

// Program text and CFStrings, as the 'cfst' data carries a control's text.
CFStringRef CreateCFStringFromProgramText(std::string_view inText);
std::string ProgramTextFromCFString(CFStringRef inText);
