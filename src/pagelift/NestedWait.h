#pragma once
// The plug-in's waits for WebKit (a page load, a measurement, a snapshot): the
// main context runs, so WebKit's messages arrive, but nothing the user does
// reaches the program meanwhile. Clicks, keys, scrolls and window closes are held
// back and handed to GTK again once the wait is over; pointer motion is dropped.
// The caller keeps the program's run token throughout, so no cooperative thread
// runs either. Main thread only.

#include <chrono>
#include <functional>

// Runs the main context until inDone() holds or inTimeout has passed; true when
// inDone() held. False at once, running nothing, when a wait is already going on.
bool WaitHoldingInput(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout);

// True while a wait is going on.
bool IsWaitingHoldingInput();
