#pragma once
// The window in which the Logging panel edits a notice's text ('MSGW',
// description 202): the text view 'Text' with OK ('OKAY') and Cancel ('CANC'),
// which the panel listens to. It belongs to the panel (its supercommander), so
// it goes when the panel goes, its text not taken. Closing it is Cancel. Its
// buttons end it while they are still telling of their click, so it is hidden
// and deleted at the loop's next pass.

#include "CCleanupObject.h"
#include "LWindow.h"

class CMessageWindow : public LWindow, public CCleanupObject
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("MSGW");
    static constexpr PaneIDT kTextID = FOUR_CHAR_CODE("Text");
    static constexpr PaneIDT kOKID = FOUR_CHAR_CODE("OKAY");
    static constexpr PaneIDT kCancelID = FOUR_CHAR_CODE("CANC");

    explicit CMessageWindow(LStream* inStream);

    void ScheduleCleanup() override;

protected:
    // The close box cancels.
    Boolean AllowClose() override;
};
