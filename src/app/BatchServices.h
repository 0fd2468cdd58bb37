#pragma once
// What the batch window (src/grabber) takes from the application: its text
// prompt, and for batch imaging the web window and the page snapshots.

class LCommander;

// Hands the batch window the prompt (with inSuper as the prompt's commander)
// and the imaging services. Main thread.
void InstallBatchServices(LCommander* inSuper);
