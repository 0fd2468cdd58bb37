#pragma once
// The window descriptions the configuration windows are built from
// (resources/windows), by ID.

#include "PaneTypes.h"

inline constexpr ResIDT kConfigurationsWindowLayout = 129;
inline constexpr ResIDT kNewConfigurationDialog = 135;
inline constexpr ResIDT kDuplicateConfigurationDialog = 136;
inline constexpr ResIDT kRenameConfigurationDialog = 137;
inline constexpr ResIDT kMessageEditorLayout = 202;
inline constexpr ResIDT kEditorWindowLayout = 2100; // the panels are 2101 to 2107
inline constexpr ResIDT kEditorSaveQuestion = 2121;
inline constexpr ResIDT kRevertUserAgentsQuestion = 2127;
inline constexpr ResIDT kHostsSheetLayout = 2140;
