#pragma once
// The desktop's selected text (the primary selection), asked of the toolkit
// without waiting: the answer comes later on the main thread.

#include <functional>
#include <string>

// Calls inReceive with the selected text ("" when nothing is selected). Main thread.
void RequestSelectedText(std::function<void(const std::string& inText)> inReceive);
