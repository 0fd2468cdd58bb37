#pragma once
// The cells of the editor's tables (realms, form input items) hold at most 255
// bytes, as the configuration's fixed strings do: a text typed or dropped into
// one is cut to that.

#include "MacTypes.h"

#include <cstddef>
#include <string>

namespace editor_cells
{
inline constexpr std::size_t kMaxCell = 255;
inline constexpr SInt64 kMaxDroppedText = 255;

inline std::string Cut(const std::string& inText)
{
    return inText.substr(0, kMaxCell);
}
} // namespace editor_cells
