#pragma once
// The global list of open quick grabber windows. Each window appends itself when
// it is made and removes itself when it is destroyed; the idle pump walks it to
// drain the windows' message queues, the quit asks and closes its windows, and
// configuration changes reach them through it. Main thread only.

#include "CPooledList.h"

class CQuickerGrabber;

class CQuickerGrabberList : public CPooledList<CQuickerGrabber*>
{
public:
    bool Contains(const CQuickerGrabber* inWindow) const
    {
        bool found = false;
        ForEach([&](CQuickerGrabber* inListed) { found = found || inListed == inWindow; });
        return found;
    }
};

extern CQuickerGrabberList gQuickerGrabbers;
