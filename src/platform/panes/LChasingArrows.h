#pragma once
// The class library's busy indicator (chasing arrows): a control that shows that
// work goes on while it is visible and started.

#include "LControl.h"

class LChasingArrows : public LControl
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("carr");

    explicit LChasingArrows(const SPaneInfo& inPaneInfo);
    // The control's fields.
    explicit LChasingArrows(LStream* inStream);

    void Start();
    void Stop();
    Boolean IsSpinning() const { return mSpinning; }

private:
    bool mSpinning = true;
};
