#pragma once
// CDirectoryIterator walks a whole folder tree, depth first, and hands every item
// to HandleItem, which derived iterators override to count, filter or stop the
// walk. A folder is handed over before its contents; the starting folder itself
// is not. Symbolic links are items of their own and never followed into folders.
// A folder that cannot be opened (no access, or gone meanwhile) is skipped and the
// walk goes on with its siblings.

#include "FSRef.h"
#include "MacTypes.h"

class CDirectoryIterator
{
public:
    explicit CDirectoryIterator(const FSRef& inFolder) : mFolder(inFolder) {}
    virtual ~CDirectoryIterator() = default;

    // Clears the stop flag and walks the folder. noErr when the walk ran to its end
    // or was stopped; otherwise the error that ended it (an error opening the
    // starting folder included).
    OSErr Iterate();
    // The same walk over another folder, with this iterator's HandleItem and stop
    // flag, without clearing the flag first.
    OSErr IterateFolder(const FSRef& inFolder);

    // The base operation counts the item. Overrides call it first.
    virtual void HandleItem(const FSRef& inItem);

    // Ends the walk after the item being handled.
    void Stop() { mStop = true; }
    bool IsStopped() const { return mStop; }
    UInt64 GetItemCount() const { return mItemCount; }
    const FSRef& GetFolder() const { return mFolder; }

protected:
    FSRef mFolder;
    bool mStop = false;
    UInt64 mItemCount = 0;
};
