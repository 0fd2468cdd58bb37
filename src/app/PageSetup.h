#pragma once
// The page setup (command 8): the paper, its orientation and the scale the
// program's printouts use, asked of the user with the toolkit's page-setup
// dialog. The desktop start installs the toolkit's dialog; tests install their
// own answer. Main thread only.

#include <functional>
#include <string>

struct SPageSetup
{
    enum EOrientation
    {
        kPortrait,
        kLandscape,
    };
    std::string mPaperName; // the toolkit's paper name ("iso_a4"); empty: the default paper
    EOrientation mOrientation = kPortrait;
    double mScale = 100.0; // percent
};

// Shows the dialog over the current setup: true with the new setup in ioSetup
// when the user accepted it, false when cancelled.
using PageSetupDialog = std::function<bool(SPageSetup& ioSetup)>;
// Installs the dialog; returns the one it replaces.
PageSetupDialog SetPageSetupDialog(PageSetupDialog inDialog);

// The application's page setup (the default until the user changes it).
const SPageSetup& GetPageSetup();
// Runs the dialog on the application's page setup and keeps the result; false,
// with the setup unchanged, when cancelled or when there is no dialog to ask.
bool AskPageSetup();
