#pragma once
// For the pane-model tests: the classes their descriptions name, registered, and
// the reanimator pointed at the descriptions the build made of tests/platform/windows.

#include "LCaption.h"
#include "LDialogBox.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LView.h"
#include "LWindow.h"
#include "UControlRegistry.h"
#include "UReanimator.h"
#include "URegistrar.h"

#include <fstream>
#include <iterator>
#include <string>

namespace testing_support
{
inline std::optional<std::vector<UInt8>> ReadDescriptionFile(const std::string& inFolder, ResIDT inResID)
{
    std::ifstream file(inFolder + "/" + std::to_string(inResID) + ".desc", std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::vector<UInt8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Registers the pane layer's classes and reads descriptions from inFolder.
inline void UsePaneTestDescriptions(const std::string& inFolder)
{
    URegistrar::UnregisterAll();
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LDialogBox>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LPlaceHolder>();
    URegistrar::RegisterClass_<LCaption>();
    URegistrar::RegisterClass_<LPushButton>();
    UControlRegistry::RegisterClasses();
    UReanimator::SetDescriptionLookup([inFolder](ResIDT inResID)
                                      { return ReadDescriptionFile(inFolder, inResID); });
}
} // namespace testing_support
