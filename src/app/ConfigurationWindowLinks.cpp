#include "ConfigurationWindowLinks.h"

#include "CEditConfigurationWindow.h"
#include "ConfigurationWindows.h"
#include "EditorLinks.h"
#include "HelpBook.h"

void InstallConfigurationWindowLinks()
{
    SEditorLinks links;
    links.mOpenHelpPage = [](const std::string& inPage) -> OSErr
    {
        // The help book opens its first page for a page it does not ship; the
        // caller's own fallback is the better page then.
        if (HelpPagePath(inPage).empty())
            return fnfErr;
        return OpenHelpPage(inPage);
    };
    SetEditorLinks(std::move(links));
    InstallDefaultConfigurationNotice();
}

void EditConfigurationOfWindow(const char* inConfigurationName, LCommander* inWindow)
{
    if (!inConfigurationName || !*inConfigurationName)
        return;
    ShowEditConfigurationWindow(nullptr, inConfigurationName, inWindow);
}
