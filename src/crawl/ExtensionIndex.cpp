/*
 * Caches an extension map as one hash table per thread, which needs no lock of its own.
 */
#include "ExtensionIndex.h"

#include <algorithm>

const CExtensionIndex& ExtensionIndexOf(const CExtensionMap& inMap)
{
    // Callers share this one object: a later call on the same thread with another map refills it.
    thread_local CExtensionIndex index;
    if (index.mMap != &inMap || index.mCount != inMap.Count())
    {
        index.mMap = &inMap;
        index.mCount = inMap.Count();
        index.mLongest = 0;
        index.mCodes.clear();
        inMap.ForEach(
            [&](const auto* inNode)
            {
                index.mLongest = std::max(index.mLongest, inNode->mKey.Length());
                index.mCodes[inNode->mKey.c_str()] = {inNode->mValue.fileType, inNode->mValue.fileCreator};
            });
    }
    return index;
}
