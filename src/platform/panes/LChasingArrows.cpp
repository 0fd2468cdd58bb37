/*
 * Keeps a spinning flag, on from construction, and announces a change just when Start or Stop
 * flips it.
 */
#include "LChasingArrows.h"

LChasingArrows::LChasingArrows(const SPaneInfo& inPaneInfo) : LControl(inPaneInfo, msg_Nothing, 0, 0, 0) {}

LChasingArrows::LChasingArrows(LStream* inStream) : LControl(inStream) {}

void LChasingArrows::Start()
{
    if (mSpinning)
        return;
    mSpinning = true;
    Changed(kPaneValueChanged);
}

void LChasingArrows::Stop()
{
    if (!mSpinning)
        return;
    mSpinning = false;
    Changed(kPaneValueChanged);
}
