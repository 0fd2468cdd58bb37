/*
 * Keeps a progress value inside its range and turns it into a fraction for display. Both setters,
 * and the data tag that goes through one of them, record a change only when the state really
 * differs, so repeated reports of the same progress cost nothing.
 */
#include "LProgressBar.h"

#include "ControlData.h"
#include "LStream.h"

#include <algorithm>

LProgressBar::LProgressBar(const SPaneInfo& inPaneInfo, SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue,
                           Boolean inIndeterminate)
    : LControl(inPaneInfo, msg_Nothing, inValue, inMinValue, inMaxValue), mIndeterminate(inIndeterminate)
{
}

LProgressBar::LProgressBar(LStream* inStream) : LControl(inStream)
{
    UInt8 indeterminate = 0;
    *inStream >> indeterminate;
    mIndeterminate = indeterminate != 0;
}

void LProgressBar::SetValue(SInt32 inValue)
{
    // The upper bound is raised to the minimum because std::clamp is undefined when its bounds are
    // reversed; a range of 10 to 5 gives 10.
    const SInt32 value = std::clamp(inValue, mMinValue, std::max(mMinValue, mMaxValue));
    if (value == mValue)
        return;
    mValue = value;
    Changed(kPaneValueChanged);
}

void LProgressBar::SetIndeterminate(Boolean inIndeterminate)
{
    if (inIndeterminate == mIndeterminate)
        return;
    mIndeterminate = inIndeterminate;
    Changed(kPaneValueChanged);
}

double LProgressBar::GetFraction() const
{
    // An empty or reversed range would otherwise divide by zero or give a meaningless fraction.
    if (mMaxValue <= mMinValue)
        return 0.0;
    // Widened to 64 bits first, as the distance between two 32-bit limits can overflow 32 bits.
    // With a range of 10 to 30, the value 15 gives 5 / 20 = 0.25.
    return double(SInt64(mValue) - mMinValue) / double(SInt64(mMaxValue) - mMinValue);
}

OSErr LProgressBar::SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData)
{
    if (inTag != kControlProgressBarIndeterminateTag)
        return LControl::SetDataTag(inPart, inTag, inSize, inData);
    UInt8 indeterminate = 0;
    // A failed read returns here, before the bar's state is touched.
    if (const OSErr error = TakeTagData(indeterminate, inSize, inData))
        return error;
    SetIndeterminate(indeterminate != 0);
    return noErr;
}

OSErr LProgressBar::GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                               SInt64* outActualSize) const
{
    if (inTag != kControlProgressBarIndeterminateTag)
        return LControl::GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
    const UInt8 indeterminate = mIndeterminate ? 1 : 0;
    return CopyTagData(&indeterminate, 1, inBufferSize, outBuffer, outActualSize);
}
