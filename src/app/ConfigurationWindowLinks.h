#pragma once
// What the application gives the configuration windows (src/editor): the help
// pages, the notice that "Default" is not saved, and the windows that rebuild
// their configuration menus when the configurations window changed the set of
// configurations. The application's constructor calls it once.

void InstallConfigurationWindowLinks();
