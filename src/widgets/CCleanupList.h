#pragma once
// The deferred-deletion list: the objects that asked to be deleted, in the order
// they asked. It owns them: DeleteAll deletes them, oldest first. An object
// scheduled while a pass deletes (from a destructor) waits for the next pass;
// one scheduled twice is deleted once; one deleted by other means leaves the list.
// At the end of the program the list lets go of what is left without deleting it.

#include "CPooledList.h"

#include <cstddef> // size_t
#include <vector>

class CCleanupObject;

class CCleanupList
{
public:
    // False when the object is already on the list (nothing changes).
    bool Append(CCleanupObject* inObject);
    // Takes the object off without deleting it; false when it is not on the list.
    bool Remove(CCleanupObject* inObject);
    // Deletes every object on the list in the order added and empties it.
    void DeleteAll();
    std::size_t Count() const { return mObjects.Count(); }
    bool Contains(const CCleanupObject* inObject) const;

private:
    CPooledList<CCleanupObject*> mObjects;
    // The objects the running DeleteAll has still to delete: one that another's
    // destructor deletes first is crossed out here.
    std::vector<CCleanupObject*> mDeleting;
};

// The one deferred-deletion list.
extern CCleanupList gCleanupList;
