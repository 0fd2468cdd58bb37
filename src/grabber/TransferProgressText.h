#pragma once
// The transfer-progress text the grabber and batch windows show while a fetch
// runs: "(50%, 1 KB, 2 KB/sec)", "(999 bytes)", or "Ooops, an error occurred."
// for a negative byte count.

#include "MacTypes.h"

#include <string>

// inExpected 0 when the length is not known; inRate in bytes per second.
std::string TransferProgressText(SInt64 inReceived, SInt64 inExpected, SInt64 inRate);
