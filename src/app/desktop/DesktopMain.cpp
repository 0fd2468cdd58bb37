// quillfin-desktop: the desktop application, which `quillfin` runs in its place
// for a desktop start (DesktopProgram.h), with the same arguments.

#include "DesktopApplication.h"

#include <sys/prctl.h>

int main(int argc, char** argv)
{
    // The process keeps the name it was started under, as process lists show it.
    ::prctl(PR_SET_NAME, "quillfin", 0, 0, 0);
    return RunDesktopApplication(argc, argv);
}
