/*
 * Holds one long date, reached directly or as tagged data; a tagged write ends in SetLongDate, so
 * both ways announce a change alike, and other tags go to LControl.
 */
#include "LClock.h"

LClock::LClock(const SPaneInfo& inPaneInfo) : LControl(inPaneInfo, msg_Nothing, 0, 0, 0) {}

LClock::LClock(LStream* inStream) : LControl(inStream) {}

void LClock::SetLongDate(const LongDateRec& inDate)
{
    if (inDate == mDate)
        return;
    mDate = inDate;
    Changed(kPaneValueChanged);
}

OSErr LClock::SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData)
{
    if (inTag != kControlClockLongDateTag)
        return LControl::SetDataTag(inPart, inTag, inSize, inData);
    // Filled as a local first, so data that TakeTagData refuses leaves the held date as it was.
    LongDateRec date;
    if (const OSErr error = TakeTagData(date, inSize, inData))
        return error;
    SetLongDate(date);
    return noErr;
}

OSErr LClock::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                         SInt64* outActualSize) const
{
    if (inTag != kControlClockLongDateTag)
        return LControl::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
    return CopyTagData(&mDate, sizeof(mDate), inBufferSize, outBuffer, outActualSize);
}
