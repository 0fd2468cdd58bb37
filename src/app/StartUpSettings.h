#pragma once
// What the start-up routine fills into the settings object once it is built:
// the version and the user agent, the configurations folder, the bookmarks
// file and the folder for grabbed files.

// Fills those fields of gAppGlobals; nothing when there is none. A step that
// fails leaves its field as it was (a missing version leaves both the version
// and the user agent empty).
void FillStartUpSettings();
