#pragma once
// What the application gives the configuration windows (src/editor): the help
// pages, the notice that "Default" is not saved, and the windows that rebuild
// their configuration menus when the configurations window changed the set of
// configurations. The application's constructor calls it once.
//
// The windows that list the configurations join in at start-up:
// - a grabber window's "edit configuration" button and its popup's
//   "Configurations..." item: the first is EditConfigurationOfWindow (the form
//   of the grabber links' mEditConfiguration), the second is the command
//   'Cnfg', which the application answers with the configurations window;
// - the rebuild of their configuration popups: each kind of window adds one
//   handler with AddConfigurationsChangedHandler (EditorLinks.h); handlers run
//   in the order added, so the application adds the full grabber windows',
//   then the quick grabber windows', then the preferences window's.

class LCommander;

void InstallConfigurationWindowLinks();

// Opens the configuration editor on the named configuration (program text)
// under inWindow, the window whose button asked for it. A null or empty name
// opens nothing. Throws what opening the editor throws.
void EditConfigurationOfWindow(const char* inConfigurationName, LCommander* inWindow);
