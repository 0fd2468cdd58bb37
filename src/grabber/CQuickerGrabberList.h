#pragma once
// The global list of open quick grabber windows. Each window appends itself when
// it is made and removes itself when it is destroyed; the idle pump walks it to
// drain the windows' message queues. Main thread only.

#include "CPooledList.h"

class CQuickerGrabber;

class CQuickerGrabberList : public CPooledList<CQuickerGrabber*>
{
};

extern CQuickerGrabberList gQuickerGrabbers;
