// The desktop services library's one exported name (DesktopServicesExports.h).
// Everything else is hidden, its own copy of the engine's base included, so the
// library never stands in for the program's names, nor the program for its own.

#include "DesktopServicesExports.h"
#include "InstallDesktopServices.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) CDesktopServices* QuillfinDesktopServices()
{
    return &DesktopServicesOnDesktop();
}

// The program calls it through this type.
static_assert(std::is_same_v<decltype(&QuillfinDesktopServices), DesktopServicesFunction>);
