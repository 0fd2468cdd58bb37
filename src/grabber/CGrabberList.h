#pragma once
// The global list of open windows of the second grabber class ('GRAB'), kept as
// gQuickerGrabbers is for the quick grabber windows: the quit asks and closes
// them, and configuration changes reach them through it. Main thread only.

#include "CPooledList.h"

class CGrabber;

class CGrabberList : public CPooledList<CGrabber*>
{
public:
    bool Contains(const CGrabber* inWindow) const
    {
        bool found = false;
        ForEach([&](CGrabber* inListed) { found = found || inListed == inWindow; });
        return found;
    }
};

extern CGrabberList gGrabbers;
