#pragma once
// CInternetConfig: one connection to the file-name mappings and helper settings
// the desktop keeps, bound to a creator code (the program's own is 'Vqfn').
// Mappings come from the MIME table (mime.types plus our type and creator codes);
// URLs are handed to the desktop's default application with xdg-open; helper
// applications are the desktop's default applications (mimeapps.list).
// Every operation on a connection that is not started returns -1 (or false).

#include "CFixedStringList.h"
#include "FSRef.h"
#include "InternetConfig.h"
#include "MacTypes.h"

class CMimeTypes;

// The program's own creator code.
inline constexpr OSType kQuillfinCreator = FOUR_CHAR_CODE("Vqfn");
// A preference that is not set, and one whose value did not fit the buffer.
inline constexpr OSStatus icPrefNotFoundErr = -666;
inline constexpr OSStatus icTruncatedErr = -670;

// A helper application setting: its creator code and its name (length-prefixed).
struct ICAppSpec
{
    OSType fCreator = 0;
    Str63 name = {};
};

class CInternetConfig
{
public:
    explicit CInternetConfig(OSType inCreator = kQuillfinCreator);
    virtual ~CInternetConfig();
    CInternetConfig(const CInternetConfig&) = delete;
    CInternetConfig& operator=(const CInternetConfig&) = delete;

    OSStatus Start();
    void Stop();
    bool IsStarted() const { return mStarted; }
    bool IsAvailable() const { return mAvailable; }

    // Opens the URL (length-prefixed) with the desktop's default application.
    OSStatus LaunchURL(ConstStr255Param inURL);
    // The mapping of the name's extension; icPrefNotFoundErr when it has none.
    OSStatus MapFilename(ConstStr255Param inFileName, ICMapEntry& outEntry);
    // The first 255 characters of the name, then as MapFilename.
    OSStatus MapFilenameCString(const char* inFileName, ICMapEntry& outEntry);

    // Reading every mapping: BeginMappings, NextMapping until false, EndMappings.
    OSStatus BeginMappings();
    bool NextMapping(ICMapEntry& outEntry);
    OSStatus EndMappings();

    // A preference's bytes into a caller's buffer of 260 bytes (the text form: 256).
    // Known keys: "Helper•" + scheme (an ICAppSpec) and "DownloadFolder" (the
    // folder's POSIX path, length-prefixed). icPrefNotFoundErr for the rest.
    OSStatus GetPreferenceData(ConstStr255Param inKey, void* outBuffer);
    OSStatus GetPreferenceText(ConstStr255Param inKey, void* outBuffer);
    // There is no settings editor to open here: unimpErr once started.
    OSStatus EditPreferences(ConstStr255Param inKey);
    // The desktop entry of the helper application the preference names; 0 or -1.
    OSStatus FindPreferredApplication(ConstStr255Param inKey, FSSpec& outApplication);

private:
    OSStatus ReadPreference(ConstStr255Param inKey, void* outBuffer, std::size_t inBufferSize);

    bool mAvailable = false;
    bool mStarted = false;
    const CMimeTypes* mMappings = nullptr; // set between BeginMappings and EndMappings
    SInt32 mEntryCount = 0;
    SInt32 mNextEntry = 1;
    [[maybe_unused]] OSType mCreator; // the caller's signature, as the platform's interface takes it
};

// The Internet Config key of a scheme's helper: "Helper" + 0xA5 (the MacRoman
// bullet) + scheme.
void MakeHelperKey(const char* inScheme, Str255 outKey);

// Appends the extension (with its dot) of every mapping of the MIME type.
void CollectExtensionsForMIMEType(const char* inMIMEType, CFixedStringList& outExtensions);
