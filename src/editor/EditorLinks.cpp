/*
 * Holds the application's links and the list of change handlers, both shared by the whole process.
 * They are function-local statics, built at first use, so code that runs during static
 * initialisation finds them ready.
 */
#include "EditorLinks.h"

#include <utility>
#include <vector>

namespace
{
SEditorLinks& Links()
{
    static SEditorLinks links;
    return links;
}

struct SHandler
{
    UInt32 key;
    ConfigurationsChangedHandler handler;
};

std::vector<SHandler>& Handlers()
{
    static std::vector<SHandler> handlers;
    return handlers;
}
} // namespace

const SEditorLinks& GetEditorLinks()
{
    return Links();
}

void SetEditorLinks(SEditorLinks inLinks)
{
    Links() = std::move(inLinks);
}

OSErr OpenEditorHelpPage(const std::string& inPage, const std::string& inFallback)
{
    const auto& open = Links().mOpenHelpPage;
    // Calling an empty std::function would throw, so a missing opener becomes an error code.
    if (!open)
        return paramErr;
    const OSErr err = open(inPage);
    if (err == noErr || inFallback.empty())
        return err;
    return open(inFallback);
}

UInt32 AddConfigurationsChangedHandler(ConfigurationsChangedHandler inHandler)
{
    static UInt32 sNextKey = 0;
    // The first key is 1, so a caller can keep 0 for "not registered".
    Handlers().push_back(SHandler{++sNextKey, std::move(inHandler)});
    return sNextKey;
}

void RemoveConfigurationsChangedHandler(UInt32 inKey)
{
    std::erase_if(Handlers(), [inKey](const SHandler& inEntry) { return inEntry.key == inKey; });
}

void BroadcastConfigurationsChanged()
{
    // A handler may add or remove handlers: the run goes over a copy.
    const std::vector<SHandler> handlers = Handlers();
    // A handler removed during the run is still called this time; one added waits for the next
    // broadcast.
    for (const SHandler& entry : handlers)
        if (entry.handler)
            entry.handler();
}
