/*
 * Keeps the table of creators by class ID and makes objects through it. A null creator is never
 * stored, which lets CreateObject call what it finds without a check.
 */
#include "URegistrar.h"

#include "LAttachment.h"
#include "LCommander.h"
#include "LPane.h"

#include <map>

namespace
{
std::map<ClassIDT, URegistrar::Creator>& Table()
{
    static std::map<ClassIDT, URegistrar::Creator> table;
    return table;
}
} // namespace

void SReanimated::Delete()
{
    // The roles may point into one and the same object, so only the first one set is deleted;
    // deleting a pane that is also a commander through both would free it twice.
    if (pane)
        delete pane;
    else if (commander)
        delete commander;
    else if (attachment)
        delete attachment;
    *this = SReanimated{};
}

void URegistrar::RegisterClass(ClassIDT inClassID, Creator inCreator)
{
    if (inCreator)
        Table()[inClassID] = inCreator;
    else
        Table().erase(inClassID);
}

bool URegistrar::IsRegistered(ClassIDT inClassID)
{
    return Table().contains(inClassID);
}

SReanimated URegistrar::CreateObject(ClassIDT inClassID, LStream* inStream)
{
    auto found = Table().find(inClassID);
    return found == Table().end() ? SReanimated{} : found->second(inStream);
}

void URegistrar::UnregisterAll()
{
    Table().clear();
}
