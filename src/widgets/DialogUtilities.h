#pragma once
// Alerts with a beep, file and folder choosers, a window's minimum size and
// drawing text at the pen: helpers the program's nib-built windows share. They
// keep no state and throw nothing.

#include "CFBase.h"
#include "FSRef.h"
#include "MacTypes.h"

class LWindow;

// Beeps, then shows a stop alert with the message, the explanation and OK, and
// waits for it; only the beep when the alert cannot be made.
void RunOKAlert(CFStringRef inMessage, CFStringRef inExplanation);
// The same with OK (item 1, the default) and Cancel (item 2, the cancel button):
// the item used, -1 when the alert cannot be made.
SInt16 RunOKCancelAlert(CFStringRef inMessage, CFStringRef inExplanation);
// One file of the type (any type for 0); true when the user cancelled, false when
// a file was chosen and written out.
Boolean ChooseFile(OSType inFileType, FSSpec& outSpec);
// One folder; true when a folder was chosen (outFolderID is 0: folders have no
// numbers here: outSpec names the folder).
Boolean ChooseFolder(FSSpec& outSpec, SInt32& outFolderID);
Boolean ChooseFolder(FSSpec& outSpec);
// The window's current content size becomes its minimum size; the maximum stays.
void SetMinimumWindowSize(LWindow* inWindow);
// Draws the text in the current port's font without wrapping, its baseline on
// the pen and starting at the pen; nothing outside drawing.
void DrawThemeTextAtPen(ConstStr255Param inText);
