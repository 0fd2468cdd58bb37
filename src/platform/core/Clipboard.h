#pragma once
// The system clipboard as the program uses it: plain text (program text) and PNG
// pictures ("public.png" on the platform). Putting adds a form to what was put
// since the last clear, so one copy can offer a picture and a text together.
//
// Where it lives: a backend. Without windows it is a store inside the process
// (tests, and the command line); the toolkit's layer installs the desktop's
// clipboard (CGtkClipboard) when it starts. Main thread only.

#include "MacTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LClipboardBackend
{
public:
    virtual ~LClipboardBackend() = default;
    virtual void Clear() = 0;
    virtual void PutText(std::string_view inProgramText) = 0;
    virtual void PutPNG(const std::vector<UInt8>& inPNG) = 0;
    virtual std::optional<std::string> GetText() = 0;
    virtual std::optional<std::vector<UInt8>> GetPNG() = 0;
};

// Null restores the store inside the process.
void SetClipboardBackend(LClipboardBackend* inBackend);

void ClearClipboard();
void PutClipboardText(std::string_view inProgramText);
void PutClipboardPNG(const std::vector<UInt8>& inPNG);
// The clipboard's text (as program text); none when it holds no text.
std::optional<std::string> GetClipboardText();
// The clipboard's picture as PNG bytes; none when it holds no picture.
std::optional<std::vector<UInt8>> GetClipboardPNG();
