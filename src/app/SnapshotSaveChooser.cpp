/*
 * Asks where to save a page's picture, and under which name, format and quality. AskSnapshotFile
 * fills one chooser request from the helpers here: the extension is settled first, since both the
 * offered name and the selected format depend on it. While the chooser runs, its callback takes
 * the picks: a format goes to the preferences and into the name, a quality into the caller's
 * variable. Both take effect at the pick, even if the user cancels afterwards, and a stored format
 * decides what the next request offers.
 */
#include "SnapshotSaveChooser.h"

#include "AsciiText.h"
#include "CFPreferences.h"
#include "CoreFoundation.h"
#include "FileChooser.h"
#include "FileSystem.h"
#include "Folders.h"
#include "Preferences.h"
#include "StringExtensions.h"
#include "TextEncoding.h"

namespace
{
// Room kept in a name for "." and an extension.
constexpr std::size_t kMaxBaseBytes = kMaxNameBytes - 16;

// Gives "" when nothing is stored. A preference can hold any property list type, so the type is
// checked before the cast to a string.
std::string StoredExtension()
{
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, kPrefLastImageURLExtension, kCFStringEncodingUTF8));
    CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    return static_cast<const CFString*>(value.Get())->UTF8();
}

// Synchronizes right after setting the value, so the choice is written out without waiting for the
// program to quit.
void StoreExtension(const std::string& inExtension)
{
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, kPrefLastImageURLExtension, kCFStringEncodingUTF8));
    CFRef<CFStringRef> value(CFStringCreateWithCString(nullptr, inExtension.c_str(), kCFStringEncodingUTF8));
    CFPreferencesSetAppValue(key, value, kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

// The URL's last path component, without its query or fragment.
std::string URLFileName(std::string_view inURLText)
{
    std::string_view text = inURLText;
    const std::size_t end = text.find_first_of("?#");
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    const std::size_t scheme = text.find("://");
    if (scheme != std::string_view::npos)
    {
        text.remove_prefix(scheme + 3);
        const std::size_t path = text.find('/');
        text = path == std::string_view::npos ? std::string_view() : text.substr(path);
    }
    const std::size_t slash = text.find_last_of('/');
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// Cut at a character boundary to at most inBytes bytes.
std::string CutUTF8(std::string inText, std::size_t inBytes)
{
    if (inText.size() <= inBytes)
        return inText;
    std::size_t cut = inBytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
    // starts one. Cutting the two bytes C3 A9 to one byte moves from index 1 to 0 and drops the
    // whole character. The index is in range because the text is longer than inBytes here.
    while (cut > 0 && (UInt8(inText[cut]) & 0xC0) == 0x80)
        --cut;
    inText.resize(cut);
    return inText;
}

std::string Trimmed(std::string_view inText)
{
    const std::size_t first = inText.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = inText.find_last_not_of(" \t\r\n");
    return std::string(inText.substr(first, last - first + 1));
}
} // namespace

// The URL is consulted just when the title is blank from the start. A title that only the later
// cleaning empties becomes "Untitled".
std::string DefaultSnapshotName(std::string_view inTitle, std::string_view inURLText,
                                std::string_view inExtension)
{
    std::string base = Trimmed(inTitle);
    if (base.empty())
        base = Trimmed(URLFileName(inURLText));
    // Line breaks and tabs of a title are no part of a name; a leading dot would hide the file.
    for (char& c : base)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    base = CleanForFilename(base);
    while (!base.empty() && base.front() == '.')
        base.erase(0, 1);
    // The second trim is needed because removing dots can expose a space: ". Notes" turns into "
    // Notes" and then "Notes". The cut comes before the extension is added, so a long title cannot
    // push the extension off.
    base = CutUTF8(Trimmed(base), kMaxBaseBytes);
    if (base.empty())
        base = "Untitled";
    return inExtension.empty() ? base : base + "." + std::string(inExtension);
}

std::string NameWithExtension(std::string_view inName, std::string_view inExtension)
{
    const std::size_t dot = inName.find_last_of('.');
    if (dot == std::string_view::npos)
        return std::string(inName) + "." + std::string(inExtension);
    // The part kept includes the dot, so "a.b.jpg" with "png" gives "a.b.png".
    return std::string(inName.substr(0, dot + 1)) + std::string(inExtension);
}

std::string SnapshotExtension(const CExporterTable& inTable)
{
    const std::string stored = StoredExtension();
    OSType type = 0;
    // A stored extension counts only while the table has an exporter for it. The type found is not
    // needed, just whether there is one.
    if (!stored.empty() && FindExporterForExtension(inTable, stored, type))
        return stored;
    return inTable.empty() ? std::string() : inTable.front().mExtension;
}

std::vector<std::string> FormatChoiceItems(const CExporterTable& inTable)
{
    std::vector<std::string> items;
    // One item per exporter in table order, so an item's index is also its index in the table. The
    // popup's selection and the callback in AskSnapshotFile both rely on that.
    for (const CExporterInfo& info : inTable)
        items.push_back(UTF8ToProgramText(info.mExtension + " (" + info.mDescription + ")"));
    return items;
}

SInt32 QualityForItem(int inItem)
{
    // Out-of-range items are clamped: below 0 is low, above 2 is high.
    return inItem <= 0 ? kExportQualityLow : inItem == 1 ? kExportQualityNormal : kExportQualityHigh;
}

std::optional<std::string> AskSnapshotFile(const CExporterTable& inTable, std::string_view inTitle,
                                           std::string_view inURLText, SInt32& ioQuality)
{
    const std::string extension = SnapshotExtension(inTable);
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kSaveFile;
    request.title = "Save Picture of the Page";
    // Pictures go to the user's pictures folder unless the user goes elsewhere.
    for (const std::string& folder : {FolderPath(kPicturesFolderType), HomeFolderPath()})
        if (IsExistingFolder(folder))
        {
            request.folder = folder;
            break;
        }
    request.defaultName = UTF8ToProgramText(
        DefaultSnapshotName(ProgramTextToUTF8(inTitle), ProgramTextToUTF8(inURLText), extension));

    SFileChooserChoice format{"Format:", FormatChoiceItems(inTable), -1};
    // The last item of that extension is shown; none when no exporter has it.
    for (std::size_t i = 0; i < inTable.size(); ++i)
        if (EqualsNoCase(inTable[i].mExtension, extension))
            format.selected = int(i);
    request.choices.push_back(std::move(format));
    // The reverse of QualityForItem, by thresholds: a value between two levels shows as the lower
    // one, and anything below normal shows as "Low".
    const int qualityItem = ioQuality >= kExportQualityHigh ? 2 : ioQuality >= kExportQualityNormal ? 1 : 0;
    request.choices.push_back({"Quality:", {"Low", "Normal", "High"}, qualityItem});

    // Captures by reference, which holds because the chooser runs and returns within this
    // function. inChoice follows the order of the push_back calls: 0 is the format, 1 the quality.
    // Only a valid format pick returns a new name.
    request.onChoice = [&](std::size_t inChoice, int inItem,
                           const std::string& inName) -> std::optional<std::string>
    {
        if (inChoice == 1)
        {
            ioQuality = QualityForItem(inItem);
            return std::nullopt;
        }
        if (inItem < 0 || std::size_t(inItem) >= inTable.size())
            return std::nullopt;
        const std::string& chosen = inTable[std::size_t(inItem)].mExtension;
        StoreExtension(chosen);
        return NameWithExtension(inName, chosen);
    };
    return RunFileChooser(request);
}
