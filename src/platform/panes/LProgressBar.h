#pragma once
// The class library's progress bar: a control whose value between its minimum
// and maximum is the part done; an indeterminate bar shows activity instead (its
// 'inde' data, one byte). Changing the value broadcasts nothing.

#include "LControl.h"

class LProgressBar : public LControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("pbar");

    LProgressBar(const SPaneInfo& inPaneInfo, SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue,
                 Boolean inIndeterminate = false);
    // The control's fields, then the indeterminate switch (8).
    explicit LProgressBar(LStream* inStream);

    void SetValue(SInt32 inValue) override;
    Boolean IsIndeterminate() const { return mIndeterminate; }
    void SetIndeterminate(Boolean inIndeterminate);
    // The part done, 0 to 1 (0 for an empty range).
    double GetFraction() const;

    OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData) override;
    OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                     SInt64* outActualSize) const override;

private:
    bool mIndeterminate = false;
};
