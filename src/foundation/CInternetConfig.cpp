/*
 * Answers Internet Config style requests from the desktop's own settings. A connection must be
 * started first; mStarted gates the lookups, the launches and the walk over the mappings, whose
 * position is kept in the object between calls. Keys and names arrive as length-prefixed program
 * text, are unpacked into std::string, and are converted where the desktop needs UTF-8. Helper
 * lookups for both the preference reads and the application search go through HelperForScheme,
 * which turns a URL scheme into a desktop entry and an ICAppSpec.
 */
#include "CInternetConfig.h"

#include "DesktopOpen.h"
#include "Folders.h"
#include "MimeTypes.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr char kHelperPrefix[] = "Helper\xA5";
constexpr char kDownloadFolderKey[] = "DownloadFolder";

// The first byte holds the length and no terminator is expected; a null pointer reads as an empty
// text.
std::string PText(ConstStr255Param inText)
{
    return inText ? std::string(reinterpret_cast<const char*>(inText + 1), inText[0]) : std::string();
}

// Cuts the text to inMaxLength, which must not exceed 255 because the length is stored in one
// byte. outText needs room for inMaxLength + 1 bytes.
void SetPText(unsigned char* outText, std::string_view inText, std::size_t inMaxLength)
{
    const std::size_t n = std::min(inText.size(), inMaxLength);
    outText[0] = static_cast<unsigned char>(n);
    std::memcpy(outText + 1, inText.data(), n);
}

// The Mac creator codes of the browsers a desktop may name, so that files saved
// for them carry the code the program's older files used.
OSType CreatorForDesktopEntry(const std::string& inEntry)
{
    struct Known
    {
        const char* part;
        OSType creator;
    };
    static constexpr Known kKnown[] = {
        {"firefox", FOUR_CHAR_CODE("MOZB")},  {"iceweasel", FOUR_CHAR_CODE("MOZB")},
        {"chrom", FOUR_CHAR_CODE("rimZ")},    {"opera", FOUR_CHAR_CODE("OPRA")},
        {"epiphany", FOUR_CHAR_CODE("sfri")}, {"webkit", FOUR_CHAR_CODE("sfri")},
    };
    std::string lower = inEntry;
    for (char& c : lower)
        c = AsciiToLower(c);
    for (const Known& known : kKnown)
        if (lower.find(known.part) != std::string::npos)
            return known.creator;
    return FOUR_CHAR_CODE("????");
}

// The helper of a URL scheme, from the desktop's default applications.
bool HelperForScheme(const std::string& inScheme, ICAppSpec& outSpec, std::string& outEntry)
{
    if (inScheme.empty())
        return false;
    outEntry = DefaultApplicationFor("x-scheme-handler/" + inScheme);
    if (outEntry.empty())
        return false;
    // The name drops the 8 characters of ".desktop", so "firefox.desktop" becomes "firefox".
    // outEntry keeps the suffix, since FindPreferredApplication looks the entry up by it.
    std::string name = outEntry;
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0)
        name.erase(name.size() - 8);
    // Clearing the whole spec leaves zeros after the name, so no bytes of an earlier value reach a
    // caller that copies the struct.
    outSpec = ICAppSpec{};
    outSpec.fCreator = CreatorForDesktopEntry(outEntry);
    SetPText(outSpec.name, UTF8ToProgramText(name), 63);
    return true;
}
} // namespace

// For "http" the key is a length byte of 11, then "Helper", the byte 0xA5 and the scheme. A null
// scheme gives the prefix alone, for which no helper is found.
void MakeHelperKey(const char* inScheme, Str255 outKey)
{
    SetPText(outKey, std::string(kHelperPrefix) + (inScheme ? inScheme : ""), 255);
}

CInternetConfig::CInternetConfig(OSType inCreator) : mCreator(inCreator)
{
    // The mappings always exist here: the MIME table is built from files every
    // system has, plus our own codes.
    mAvailable = true;
}

// Ends a connection that its owner left started, for instance on an early return; Stop does
// nothing the second time.
CInternetConfig::~CInternetConfig()
{
    Stop();
}

OSStatus CInternetConfig::Start()
{
    mStarted = true;
    return noErr;
}

void CInternetConfig::Stop()
{
    if (!mStarted)
        return;
    mStarted = false;
    // Drops an unfinished walk, so a restarted connection needs a new BeginMappings.
    mMappings = nullptr;
}

OSStatus CInternetConfig::LaunchURL(ConstStr255Param inURL)
{
    if (!mStarted)
        return -1;
    return OpenURLWithDesktop(ProgramTextToUTF8(PText(inURL)));
}

OSStatus CInternetConfig::MapFilename(ConstStr255Param inFileName, ICMapEntry& outEntry)
{
    if (!mStarted)
        return -1;
    const CMimeTypes::Mapping* mapping = CMimeTypes::Shared().FindFileName(PText(inFileName));
    if (!mapping)
        return icPrefNotFoundErr;
    CMimeTypes::FillMapEntry(*mapping, outEntry);
    return noErr;
}

OSStatus CInternetConfig::MapFilenameCString(const char* inFileName, ICMapEntry& outEntry)
{
    Str255 name;
    // Needs no started check of its own, because MapFilename makes it.
    SetPText(name, inFileName ? inFileName : "", 255);
    return MapFilename(name, outEntry);
}

OSStatus CInternetConfig::BeginMappings()
{
    // Positions count from 1. Calling this again during a walk starts it over from the first
    // mapping.
    mNextEntry = 1;
    if (!mStarted)
        return -1;
    mMappings = &CMimeTypes::Shared();
    mEntryCount = SInt32(mMappings->Mappings().size());
    return noErr;
}

bool CInternetConfig::NextMapping(ICMapEntry& outEntry)
{
    // With 3 mappings mNextEntry runs from 1 to 3, and the call that finds it at 4 returns false,
    // leaving outEntry untouched. mMappings stays set at the end, so EndMappings still succeeds.
    if (!mStarted || !mMappings || mNextEntry > mEntryCount)
        return false;
    CMimeTypes::FillMapEntry(mMappings->Mappings()[std::size_t(mNextEntry - 1)], outEntry);
    ++mNextEntry;
    return true;
}

OSStatus CInternetConfig::EndMappings()
{
    if (!mStarted || !mMappings)
        return -1;
    mMappings = nullptr;
    return noErr;
}

OSStatus CInternetConfig::ReadPreference(ConstStr255Param inKey, void* outBuffer, std::size_t inBufferSize)
{
    if (!mStarted)
        return -1;
    const std::string key = PText(inKey);
    // Searching backwards from position 0 can match only there, so this tests whether the key
    // starts with the prefix.
    if (key.rfind(kHelperPrefix, 0) == 0)
    {
        ICAppSpec appSpec;
        std::string entry;
        if (!HelperForScheme(key.substr(std::strlen(kHelperPrefix)), appSpec, entry))
            return icPrefNotFoundErr;
        // Copies no more than the buffer holds; a cut spec is still delivered, together with
        // icTruncatedErr.
        std::memcpy(outBuffer, &appSpec, std::min(sizeof appSpec, inBufferSize));
        return sizeof appSpec > inBufferSize ? icTruncatedErr : noErr;
    }
    if (key == kDownloadFolderKey)
    {
        const std::string folder = UTF8ToProgramText(FolderPath(kDownloadsFolderType));
        // One byte is kept for the length, and the length itself cannot pass 255. Both callers'
        // sizes, 260 and 256, therefore give 255 characters of room. inBufferSize must be at least
        // 1, or the subtraction wraps round.
        const std::size_t room = std::min<std::size_t>(inBufferSize - 1, 255);
        SetPText(static_cast<unsigned char*>(outBuffer), folder, room);
        return folder.size() > room ? icTruncatedErr : noErr;
    }
    return icPrefNotFoundErr;
}

OSStatus CInternetConfig::GetPreferenceData(ConstStr255Param inKey, void* outBuffer)
{
    return ReadPreference(inKey, outBuffer, 260);
}

OSStatus CInternetConfig::GetPreferenceText(ConstStr255Param inKey, void* outBuffer)
{
    return ReadPreference(inKey, outBuffer, 256);
}

OSStatus CInternetConfig::EditPreferences(ConstStr255Param)
{
    return mStarted ? OSStatus(unimpErr) : -1;
}

// Each failure here is -1, including a missing helper, for which ReadPreference returns
// icPrefNotFoundErr.
OSStatus CInternetConfig::FindPreferredApplication(ConstStr255Param inKey, FSSpec& outApplication)
{
    if (!mStarted)
        return -1;
    const std::string key = PText(inKey);
    if (key.rfind(kHelperPrefix, 0) != 0)
        return -1;
    ICAppSpec appSpec;
    std::string entry;
    if (!HelperForScheme(key.substr(std::strlen(kHelperPrefix)), appSpec, entry))
        return -1;
    const std::string path = FindDesktopEntry(entry);
    if (path.empty())
        return -1;
    // The full path of the entry is split into its folder and its file name.
    outApplication = FSSpec{ParentPath(path), std::string(LastPathComponent(path))};
    return noErr;
}

// Adds to what the list already holds and does not look for duplicates, so an extension mapped
// twice to the type is appended twice.
void CollectExtensionsForMIMEType(const char* inMIMEType, CFixedStringList& outExtensions)
{
    CInternetConfig connection(kQuillfinCreator);
    if (connection.Start() != noErr || connection.BeginMappings() != noErr)
        return;
    const std::string wanted = inMIMEType ? inMIMEType : "";
    ICMapEntry entry;
    // Equal sizes are required first, so that a type which merely begins with the wanted text does
    // not match.
    while (connection.NextMapping(entry))
        // MIME types are compared without regard to case, as their standard says.
        if (PText(entry.MIMEType).size() == wanted.size() &&
            CompareNoCase(PText(entry.MIMEType).c_str(), wanted.c_str(), wanted.size()) == 0)
            outExtensions.Append(PText(entry.extension).c_str());
    connection.EndMappings();
    connection.Stop();
}
