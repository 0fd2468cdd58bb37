#pragma once
// The table widgets' tests: the classes of windows/Tables.txt registered, the
// reanimator pointed at the build's descriptions, and the test window built.

#include "CDragAndDropTable.h"
#include "CHierOutlineTable.h"
#include "COutlineTable.h"
#include "CQuickTimeView.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "LCommander.h"
#include "LWindow.h"
#include "UMouseTracking.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support
{
inline constexpr ResIDT kTablesWindow = 20;

inline void RegisterTableWidgets()
{
    UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    URegistrar::RegisterClass_<CDragAndDropTable>();
    URegistrar::RegisterClass_<CHierOutlineTable>();
    URegistrar::RegisterClass_<COutlineTable>();
    URegistrar::RegisterClass_<CQuickTimeView>();
    URegistrar::RegisterClass_<CResizableHeading>();
    URegistrar::RegisterClass_<CResizerTrackerView>();
}

class TableWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTableWidgets();
        mWindow.reset(LWindow::CreateWindow(kTablesWindow, nullptr));
        ASSERT_NE(mWindow, nullptr);
        mWindow->Show();
    }
    void TearDown() override
    {
        mWindow.reset();
        UMouseTracking::SetSource(nullptr);
        LCommander::SwitchTarget(nullptr);
    }

    template <class T> T* Pane(PaneIDT inID) { return mWindow->FindPaneByIDAs<T>(inID); }

    // A press at a port point, with the mouse then following inMouse.
    void Press(LWindow* inWindow, SInt16 inH, SInt16 inV, UInt16 inModifiers = 0, UInt16 inClicks = 1)
    {
        UMouseTracking::BeginPress();
        inWindow->ClickInContent(Point{inV, inH}, inModifiers, inClicks);
    }

    std::unique_ptr<LWindow> mWindow;
};
} // namespace testing_support
