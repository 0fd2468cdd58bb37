#pragma once
// For the tests that build the bookmarks window from the tests' descriptions:
// the pane layer's classes, the controls, and the window's own classes registered.

#include "CBookmarksWindow.h"
#include "CHierBookmarkTable.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "UControlRegistry.h"
#include "URegistrar.h"

#include "PaneTestSupport.h"

#include <string>

namespace bookmark_test
{
inline void UseBookmarksWindowDescriptions(const std::string& inFolder)
{
    testing_support::UsePaneTestDescriptions(inFolder);
    UControlRegistry::RegisterClasses();
    URegistrar::RegisterClass_<CBookmarksWindow>();
    URegistrar::RegisterClass_<CHierBookmarkTable>();
    URegistrar::RegisterClass_<CResizableHeading>();
    URegistrar::RegisterClass_<CResizerTrackerView>();
}
} // namespace bookmark_test
