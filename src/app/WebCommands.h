#pragma once
// The application's web-window commands:
//   'oUrl'  "Enter a URL:" prompt, then the page in the web window;
//   'IMGU'  the same, then a snapshot of it to a file;
//   'IMGc'  a snapshot of the web window's page to a file (enabled while the
//           web window shows);
//   'Icrt'  the front browser's page in the web window, then a snapshot to a file;
//   'Iclp'  the same, the snapshot to the clipboard.
// Without the plug-in a command does nothing after its prompt (the next one tries
// again). A page that does not load, and a snapshot that fails, say why in an
// alert (no snapshot is taken of a page that did not load); a cancelled snapshot
// says nothing.

#include "AppCommands.h"
#include "MacTypes.h"

class LCommander;

// True when the command is one of these (and was carried out).
bool ObeyWebCommand(CommandT inCommand, LCommander* inSuper = nullptr);
// True when the command is one of these; outEnabled then says whether it can run.
bool FindWebCommandStatus(CommandT inCommand, Boolean& outEnabled);
