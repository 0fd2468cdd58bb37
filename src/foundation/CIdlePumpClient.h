#pragma once
// What the idle pump needs of the application and its windows, which live in
// libraries above the foundation. The application fills it (it reaches the quick
// grabber windows and owns the preview list), so the foundation links neither.

#include "CFixedStringList.h"

class CIdlePumpClient
{
public:
    virtual ~CIdlePumpClient() = default;

    // Shows what the fetchers' POSIX threads queued for the windows.
    virtual void DrainMessageQueues() = 0;
    // Moves the URLs waiting to be previewed into outURLs, in order, and empties the
    // list; false when its lock could not be taken (the list then waits for the
    // next pass). The lock is released before this returns.
    virtual bool TakePreviewURLs(CURLStringList& outURLs) = 0;
    // Loads one URL into the web window, making the window on first use.
    virtual void ShowPreviewURL(const char* inURL) = 0;
};
