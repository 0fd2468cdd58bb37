#include "CCleanupList.h"

#include "CCleanupObject.h"

#include <algorithm>

CCleanupList gCleanupList;

bool CCleanupList::Append(CCleanupObject* inObject)
{
    if (!inObject || Contains(inObject))
        return false;
    mObjects.Append(inObject);
    return true;
}

bool CCleanupList::Remove(CCleanupObject* inObject)
{
    bool removed = mObjects.Remove(inObject);
    for (CCleanupObject*& pending : mDeleting)
    {
        if (pending == inObject)
        {
            pending = nullptr;
            removed = true;
        }
    }
    return removed;
}

bool CCleanupList::Contains(const CCleanupObject* inObject) const
{
    bool found = false;
    mObjects.ForEach([&](CCleanupObject* object) { found = found || object == inObject; });
    return found;
}

void CCleanupList::DeleteAll()
{
    if (mObjects.IsEmpty() || !mDeleting.empty())
        return; // nothing to do, or a pass already running (a destructor that runs one)
    mObjects.ForEach([&](CCleanupObject* object) { mDeleting.push_back(object); });
    // Objects scheduled from here on (from a destructor) wait for the next pass.
    mObjects.Clear();
    for (std::size_t i = 0; i < mDeleting.size(); ++i)
    {
        CCleanupObject* object = mDeleting[i];
        mDeleting[i] = nullptr;
        delete object;
    }
    mDeleting.clear();
}
