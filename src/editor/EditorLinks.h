#pragma once
// What the configuration windows reach outside this library: the help pages
// and, after a change of the set of configurations, the windows that show it
// (the grabber windows' configuration popups, the preferences window). The
// application fills these in at start-up. Main thread.

#include "MacTypes.h"

#include <functional>
#include <string>

struct SEditorLinks
{
    // Opens a page of the help book; an error when the page cannot be opened.
    std::function<OSErr(const std::string& inPage)> mOpenHelpPage;
};

// The links in use (empty until set).
const SEditorLinks& GetEditorLinks();
void SetEditorLinks(SEditorLinks inLinks);
// Opens the page, or inFallback when the page cannot be opened (no fallback
// when it is empty). paramErr when no opener is set.
OSErr OpenEditorHelpPage(const std::string& inPage, const std::string& inFallback = {});

// ---- the set of configurations changed
// Every handler runs, in the order added, when the configurations window has
// handled a message and when it closes: each rebuilds its configuration menus.
// Returns a key for RemoveConfigurationsChangedHandler.
using ConfigurationsChangedHandler = std::function<void()>;
UInt32 AddConfigurationsChangedHandler(ConfigurationsChangedHandler inHandler);
void RemoveConfigurationsChangedHandler(UInt32 inKey);
void BroadcastConfigurationsChanged();
