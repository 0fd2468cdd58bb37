#pragma once
// The class library's clock: a control holding a date and time as the
// platform's long date record (its 'date' data, 28 bytes), shown as text.

#include "ControlData.h"
#include "LControl.h"

class LClock : public LControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("clck");

    explicit LClock(const SPaneInfo& inPaneInfo);
    // The control's fields.
    explicit LClock(LStream* inStream);

    const LongDateRec& GetLongDate() const { return mDate; }
    void SetLongDate(const LongDateRec& inDate);

    OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData) override;
    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;

private:
    LongDateRec mDate;
};
