#pragma once
// The toolkit's page-setup dialog for the page setup (PageSetup.h).

// Installs it; main thread, after the toolkit has started.
void InstallGtkPageSetupDialog();
