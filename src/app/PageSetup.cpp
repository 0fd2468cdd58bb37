/*
 * Holds the one page setup and the one installed dialog in function-local statics, made at first
 * use.
 */
#include "PageSetup.h"

namespace
{
PageSetupDialog& Dialog()
{
    static PageSetupDialog dialog;
    return dialog;
}

SPageSetup& Setup()
{
    static SPageSetup setup;
    return setup;
}
} // namespace

PageSetupDialog SetPageSetupDialog(PageSetupDialog inDialog)
{
    PageSetupDialog old = std::move(Dialog());
    Dialog() = std::move(inDialog);
    return old;
}

const SPageSetup& GetPageSetup()
{
    return Setup();
}

bool AskPageSetup()
{
    if (!Dialog())
        return false;
    // The dialog edits a copy, so cancelling leaves the kept setup as it was.
    SPageSetup asked = Setup();
    if (!Dialog()(asked))
        return false;
    Setup() = asked;
    return true;
}
