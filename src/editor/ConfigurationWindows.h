#pragma once
// Opening the configurations window and the configuration editor.

#include "MacTypes.h"

#include <string>

class CConfigurationsWindow;
class CEditConfigurationWindow;
class LCommander;

// A new configurations window (description 129) under inSuper, shown. Throws
// the class library's 'nilP' naming "ShowConfigurationsWindow" when it cannot
// be made.
CConfigurationsWindow* ShowConfigurationsWindow(LCommander* inSuper);

// A new editor (description 2100) under inSuper on the named configuration
// (program text), shown; inWindow (may be null), a configurations window,
// closes at the loop's next pass. A configuration file that exists but cannot
// be read is reported and no editor opens (null): saving defaults over it would
// lose it. Throws 'nilP' naming "ShowEditConfigurationWindow" when the editor
// cannot be made.
CEditConfigurationWindow* ShowEditConfigurationWindow(CConfigurationsWindow* inWindow,
                                                      const std::string& inName, LCommander* inSuper);
