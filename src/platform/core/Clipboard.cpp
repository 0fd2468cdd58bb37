/*
 * Forwards each clipboard call to one current backend. That is the one last given to
 * SetClipboardBackend, or a store inside the process while the pointer is null. The backend is
 * looked up on every call, so a switch takes effect at once, but what was put before stays in the
 * old backend.
 */
#include "Clipboard.h"

namespace
{
class CProcessClipboard : public LClipboardBackend
{
public:
    void Clear() override
    {
        mText.reset();
        mPNG.reset();
    }
    void PutText(std::string_view inProgramText) override { mText = std::string(inProgramText); }
    void PutPNG(const std::vector<UInt8>& inPNG) override { mPNG = inPNG; }
    std::optional<std::string> GetText() override { return mText; }
    std::optional<std::vector<UInt8>> GetPNG() override { return mPNG; }

private:
    std::optional<std::string> mText;
    std::optional<std::vector<UInt8>> mPNG;
};

CProcessClipboard& ProcessClipboard()
{
    static CProcessClipboard* clipboard = new CProcessClipboard; // for the whole run
    return *clipboard;
}

LClipboardBackend* gBackend = nullptr;

LClipboardBackend& Backend()
{
    return gBackend ? *gBackend : ProcessClipboard();
}
} // namespace

void SetClipboardBackend(LClipboardBackend* inBackend)
{
    // Only the pointer is kept, so the backend must live until another one, or null, is set.
    gBackend = inBackend;
}

void ClearClipboard()
{
    Backend().Clear();
}

void PutClipboardText(std::string_view inProgramText)
{
    Backend().PutText(inProgramText);
}

void PutClipboardPNG(const std::vector<UInt8>& inPNG)
{
    Backend().PutPNG(inPNG);
}

std::optional<std::string> GetClipboardText()
{
    return Backend().GetText();
}

std::optional<std::vector<UInt8>> GetClipboardPNG()
{
    return Backend().GetPNG();
}
