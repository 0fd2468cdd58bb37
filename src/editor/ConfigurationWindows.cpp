/*
 * Builds each window from its layout and shows it. The editor is loaded before it is shown, and
 * the result of loading decides what follows: a normal editor, an editor with a warning, or an
 * alert and no editor.
 */
#include "ConfigurationWindows.h"

#include "CConfiguration.h"
#include "CConfigurationsWindow.h"
#include "CEditConfigurationWindow.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "EditorWindowIDs.h"

CConfigurationsWindow* ShowConfigurationsWindow(LCommander* inSuper)
{
    auto* window = CreateWindowOrThrow<CConfigurationsWindow>(kConfigurationsWindowLayout, inSuper,
                                                              "ShowConfigurationsWindow");
    window->Show();
    window->Select();
    return window;
}

CEditConfigurationWindow* ShowEditConfigurationWindow(CConfigurationsWindow* inWindow,
                                                      const std::string& inName, LCommander* inSuper)
{
    auto* editor = CreateWindowOrThrow<CEditConfigurationWindow>(kEditorWindowLayout, inSuper,
                                                                 "ShowEditConfigurationWindow");
    const OSErr err = editor->LoadConfiguration(inName);
    // A value that is too long is the one error that still opens the editor; the user is told of
    // it once the window is up.
    if (err != noErr && err != kConfigurationValueTooLongErr)
    {
        // The editor was never shown, so it is simply deleted. This path returns before
        // ScheduleCleanup, which leaves inWindow open.
        delete editor;
        CFRef<CFStringRef> message(
            CreateStringFromUTF8OrMacRoman("The configuration \"" + inName + "\" could not be read."));
        CFRef<CFStringRef> explanation(CreateStringFromUTF8OrMacRoman(FileErrorText(err)));
        RunOKAlert(message, explanation);
        return nullptr;
    }
    editor->Show();
    editor->Select();
    if (err == kConfigurationValueTooLongErr)
        RunOKAlert(CFSTR("A path in this configuration is too long and was left out."),
                   CFSTR("Check the download and log folders before you save it."));
    if (inWindow)
        inWindow->ScheduleCleanup();
    return editor;
}
