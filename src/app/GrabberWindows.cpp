#include "GrabberWindows.h"

#include "CGrabber.h"
#include "CQuickerGrabber.h"
#include "ConfigurationWindowLinks.h"
#include "EditorLinks.h"
#include "GrabberLinks.h"
#include "HelpBook.h"
#include "LWindow.h"
#include "SearchWindows.h"

#include <algorithm>
#include <chrono>
#include <utility>

void LinkGrabberWindows()
{
    SGrabberLinks links = GetGrabberLinks();
    links.mHelp = [](const char*, const char* inPage) { (void)OpenHelpPage(inPage); };
    links.mEditConfiguration = EditConfigurationOfWindow;
    links.mSearch = [](const char* inURL, const char* inConfigurationName)
    { (void)OpenSearchWindowForURL(inURL, inConfigurationName); };
    SetGrabberLinks(std::move(links));
    // When the configurations window changes the set of configurations, the full
    // grabber windows rebuild their popups first, then the quick grabber windows.
    static bool sJoined = false;
    if (!sJoined)
    {
        sJoined = true;
        (void)AddConfigurationsChangedHandler(
            []
            {
                CGrabber::BroadcastUpdate();
                CQuickerGrabber::BroadcastUpdate();
            });
    }
}

void SelectDefaultConfiguration(LWindow* inWindow)
{
    if (auto* grabber = dynamic_cast<CQuickerGrabber*>(inWindow))
        grabber->SelectDefaultConfiguration();
}

void SetStartURLAndConfiguration(LWindow* inWindow, const char* inURL, const char* inConfiguration)
{
    if (auto* grabber = dynamic_cast<CQuickerGrabber*>(inWindow))
        grabber->SetStartURLAndConfiguration(inURL, inConfiguration);
    else if (auto* classic = dynamic_cast<CGrabber*>(inWindow))
        classic->SetStartURLAndConfiguration(inURL, inConfiguration);
}

void SetDownloadOnePage(LWindow* inWindow)
{
    if (auto* grabber = dynamic_cast<CQuickerGrabber*>(inWindow))
        grabber->SetDownloadOnePage();
}

bool AnyGrabberBusy()
{
    return CGrabber::AnyBusy() || CQuickerGrabber::AnyBusy();
}

void CloseAllGrabberWindows()
{
    // The second class's windows first, then the quick grabber windows; their
    // crawls get ten seconds in all to end (the quit names what is left).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    CGrabber::CloseAll(std::chrono::seconds(10));
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    CQuickerGrabber::CloseAll(std::max(left, std::chrono::milliseconds(0)));
}
