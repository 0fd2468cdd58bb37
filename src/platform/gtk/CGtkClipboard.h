#pragma once
// The desktop's clipboard (GTK's CLIPBOARD selection) as the program's clipboard
// (Clipboard.h): text goes out in GTK's text forms (UTF-8) and pictures as
// image/png; what the program put is kept here and handed to whoever pastes.
// Reading waits for the clipboard's owner (another program) in GTK's loop.
// Main thread only.

#include "Clipboard.h"

#include <gtk/gtk.h>

class CGtkClipboard : public LClipboardBackend
{
public:
    CGtkClipboard() = default;
    ~CGtkClipboard() override;

    void Clear() override;
    void PutText(std::string_view inProgramText) override;
    void PutPNG(const std::vector<UInt8>& inPNG) override;
    std::optional<std::string> GetText() override;
    std::optional<std::vector<UInt8>> GetPNG() override;

private:
    // Offers what is kept, in every form it has.
    void Offer();
    static void Provide(GtkClipboard* inClipboard, GtkSelectionData* inData, guint inInfo, gpointer inSelf);
    static void Cleared(GtkClipboard* inClipboard, gpointer inSelf);
    GtkClipboard* Clipboard() const;

    std::optional<std::string> mText; // UTF-8
    std::optional<std::vector<UInt8>> mPNG;
    bool mOwner = false;
};
