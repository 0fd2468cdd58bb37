/*
 * Carries out bookmark actions through hooks the application can fill in, and orders bookmark
 * rows. BookmarkActions holds the one shared set of hooks; opening a URL and the duplicate alert
 * look there first and fall back to a default when the hook is empty. CompareRowTexts stands apart
 * from the hooks and uses no shared state that changes.
 */
#include "BookmarkActions.h"

#include "CoreFoundation.h"
#include "DesktopOpen.h"
#include "LWindow.h"
#include "StandardAlert.h"

#include <cctype>
#include <memory>

SBookmarkActions& BookmarkActions()
{
    static SBookmarkActions actions;
    return actions;
}

bool IsBrowsableURL(const std::string& inURL)
{
    std::string scheme;
    for (char c : inURL)
    {
        if (c == ':')
            break;
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Equal sizes mean no ':' was found, so a bare "http" and an empty text are refused.
    if (scheme.size() == inURL.size())
        return false;
    return scheme == "http" || scheme == "https" || scheme == "ftp";
}

void OpenBookmarkInBrowser(const std::string& inURL)
{
    // Checked before the hook as well, so neither route gets another scheme.
    if (!IsBrowsableURL(inURL))
        return;
    if (BookmarkActions().mOpenInBrowser)
        BookmarkActions().mOpenInBrowser(inURL);
    else
        OpenURLWithDesktop(inURL);
}

void ShowDuplicateBookmarkAlert()
{
    if (BookmarkActions().mDuplicateAlert)
    {
        BookmarkActions().mDuplicateAlert();
        return;
    }
    if (!CanRunModalWindows())
        return;
    std::unique_ptr<LWindow> alert(
        CreateStandardAlert(kAlertCautionAlert, CFSTR("An item of that name is already there."),
                            CFSTR("Choose another name, or another folder for the item."), nullptr));
    if (alert)
    {
        SInt16 item = 0;
        RunStandardAlert(alert.get(), &item);
    }
}

namespace
{
// The letter a byte of a text sorts as, ignoring case and accents: ASCII letters
// fold to lower case; the lead bytes of Latin-1 letters in UTF-8 sort by the
// letter they carry an accent on.
std::string PrimaryKey(const std::string& inText)
{
    // A '/' marks a place with no base letter.
    static const char kLatin1Base[] = "aaaaaaaceeeeiiiidnooooo/ouuuuyty"; // U+00C0..U+00FF, lower half
    std::string key;
    key.reserve(inText.size());
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(inText[i]);
        if (c == 0xC3 && i + 1 < inText.size())
        {
            const auto next = static_cast<unsigned char>(inText[i + 1]);
            if (next >= 0x80 && next <= 0xBF)
            {
                // The mask folds both cases onto one entry: 0x89 (É) and 0xA9 (é) both give index
                // 9, 'e'.
                const char base = kLatin1Base[(next - 0x80) & 0x1F];
                if (base != '/')
                {
                    key += base;
                    // Steps over the second byte of the pair, which is already dealt with.
                    ++i;
                    continue;
                }
            }
        }
        key += char(std::tolower(c));
    }
    return key;
}
} // namespace

int CompareRowTexts(const std::string& inA, const std::string& inB)
{
    if (inA == inB)
        return 0;
    const int primary = PrimaryKey(inA).compare(PrimaryKey(inB));
    if (primary != 0)
        return primary < 0 ? -1 : 1;
    // Texts with equal keys fall back to their bytes, so different texts never compare as 0: "Abc"
    // comes before "abc".
    return inA.compare(inB) < 0 ? -1 : 1;
}
