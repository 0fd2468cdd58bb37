/*
 * Carries out the commands that load a page into the web window or take a picture of it, and tells
 * whether each can run. ObeyWebCommand picks a helper that records the page's URL, obtains the
 * view and waits for the load; a command that loads a page goes on to the snapshot only when the
 * load succeeded. The helpers and the snapshot commands share the view through gWebView and the
 * address through gImageURL.
 */
#include "WebCommands.h"

#include "BrowserQuery.h"
#include "CFixedString.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "PageSnapshots.h"
#include "PromptDialog.h"
#include "TextEncoding.h"
#include "WebWindowBinding.h"

#include <string>

namespace
{
CFRef<CFStringRef> MakeText(const char* inUTF8)
{
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, inUTF8, kCFStringEncodingUTF8));
}

void Snapshot(HIViewRef inView, bool inToClipboard)
{
    std::string error;
    // A failure with an empty error text is a cancelled snapshot, so it raises no alert.
    if (!ImageWebWindow(inView, inToClipboard, &error) && !error.empty())
        RunOKAlert(MakeText("The picture of the page could not be saved."), MakeText(error.c_str()));
}

// Loads the page into the web window; a page that does not load is told of.
// True when it loaded.
bool LoadAndTell(HIViewRef inView, CFStringRef inText)
{
    const EPageliftLoad result = PluginLoadPage(inView, inText);
    if (result == kPageliftLoaded)
        return true;
    // kPageliftNotLoaded raises no alert: without the plug-in the command just ends.
    if (result == kPageliftLoadFailed || result == kPageliftTimedOut)
    {
        const std::string url = static_cast<const CFString*>(inText)->UTF8();
        RunOKAlert(MakeText(("The page " + url + " could not be loaded.").c_str()),
                   MakeText(result == kPageliftTimedOut ? "It did not finish loading in time."
                                                        : "The server could not be reached, or it sent "
                                                          "nothing the web window can show."));
    }
    return false;
}

// The URL prompt: gImageURL becomes what was entered; the page loads when the
// plug-in is there. True when a page was loaded.
bool PromptAndLoad(LCommander* inSuper)
{
    // Cleared before the prompt, so a cancelled prompt leaves no URL of an earlier page behind.
    SetImageURL(nullptr);
    CFRef<CFStringRef> entered(
        RunPromptDialog(MakeText("Enter a URL:"), MakeText("http://"), nullptr, inSuper));
    if (!entered)
        return false;
    // The window is titled with the text as entered; what is kept with the
    // pictures is the URL that was loaded, scheme and all.
    const std::string url = PageURLForText(static_cast<const CFString*>(entered.Get())->UTF8());
    SetImageURL(MakeText(url.c_str()));
    HIViewRef view = ObtainWebView();
    return view && LoadAndTell(view, entered);
}

void ImageBrowserPage(bool inToClipboard)
{
    CFixedString256 url;
    CFixedString256 title;
    GetFrontBrowserURLAndTitle(url, title);
    // Tested before SetImageURL, so an empty browser URL leaves the remembered one as it was.
    if (url.IsEmpty())
    {
        RunOKAlert(MakeText("The current web browser URL is empty."),
                   MakeText("Please make sure that your web browser is displaying a web page."));
        return;
    }
    // The browser's URL is program text, and MakeText expects UTF-8.
    CFRef<CFStringRef> text(MakeText(ProgramTextToUTF8(url.View()).c_str()));
    SetImageURL(text);
    HIViewRef view = ObtainWebView();
    if (!view)
        return;
    if (LoadAndTell(view, gImageURL))
        Snapshot(view, inToClipboard);
}
} // namespace

bool ObeyWebCommand(CommandT inCommand, LCommander* inSuper)
{
    switch (inCommand)
    {
    case cmd_OpenURL:
        // The result is not needed here: true tells the caller that the command belongs to this
        // code, even after a cancelled prompt or a failed load.
        PromptAndLoad(inSuper);
        return true;
    case cmd_ImageURL:
        // A true result means ObtainWebView returned a view, so gWebView is set for the snapshot.
        if (PromptAndLoad(inSuper))
            Snapshot(gWebView, false);
        return true;
    case cmd_ImageWebWindow:
        if (gWebView)
            Snapshot(gWebView, false);
        return true;
    case cmd_ImageBrowserURL:
        ImageBrowserPage(false);
        return true;
    case cmd_ImageBrowserURLToClipboard:
        ImageBrowserPage(true);
        return true;
    default:
        return false;
    }
}

bool FindWebCommandStatus(CommandT inCommand, Boolean& outEnabled)
{
    switch (inCommand)
    {
    case cmd_OpenURL:
    case cmd_ImageURL:
    case cmd_ImageBrowserURL:
    case cmd_ImageBrowserURLToClipboard:
        outEnabled = true;
        return true;
    case cmd_ImageWebWindow:
        // This command makes no window of its own, so it needs one that shows; the others make it
        // on demand and stay enabled.
        outEnabled = WebWindowIsVisible();
        return true;
    default:
        return false;
    }
}
