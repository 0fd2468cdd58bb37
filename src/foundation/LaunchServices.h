#pragma once
// Which application handles a file or a URL, opening items with it, and the MIME
// type of a file. Two sources of MIME types stand side by side: the extension map
// of the settings object (the file-name mappings copied at start-up), used by the
// crawl for local files, and live queries of the mappings (CInternetConfig), used
// by the windows.

#include "CAppGlobals.h"
#include "CFixedString.h"
#include "CoreFoundation.h"
#include "FSRef.h"
#include "Frameworks.h"
#include "MacTypes.h"

// Opens the item as the file manager would: a document with its default
// application, a folder in the file manager. Always 0: a missing item or a
// refused launch (code-bearing files are never opened) is silent.
OSStatus OpenWithLaunchServices(const FSRef& inItem);

// The extension of the item's name (text after its last '.', not a leading one)
// without the dot, as a new string; null when there is none or the item is missing.
CFStringRef CopyFileExtension(const FSRef& inItem);
// True when some application handles the URL's scheme.
bool HasApplicationForURL(const char* inURL);

// ---- MIME types from the settings object's extension map (case-sensitive keys)

// The extension map of the settings object; null before it is built.
CExtensionMap* AppExtensionMap();
// "." + the extension of the item's path looked up in the map: true with its MIME type.
bool GetMIMETypeForFile(const FSRef& inItem, CFixedString256& outMIMEType);
// The map's entries in order: the MIME type of the first entry of that type and
// creator (true), else false with the MIME type of the last entry of the type alone
// (unchanged when none). Moves the map's entry-list cursor.
bool GetMIMETypeForTypeCreator(OSType inCreator, OSType inType, CFixedString256& outMIMEType);
// The file's type and creator (written out), then GetMIMETypeForTypeCreator.
bool GetMIMETypeForFSSpec(const FSSpec& inFile, CFixedString256& outMIMEType, OSType& outCreator,
                          OSType& outType);

// ---- live mapping queries (their own connection each)

// The MIME type the file name maps to; returns the mapping's status (outputs
// unchanged when it fails).
OSStatus GetMIMETypeForFileName(const char* inFileName, CFixedString256& outMIMEType);
OSStatus GetTypeCreatorForFileName(const char* inFileName, OSType& outType, OSType& outCreator);

// ---- helper applications

// The creator code of the scheme's helper application (0 when there is none) and
// its name in outName (unchanged when there is none).
OSType GetSchemeHelperCreator(const char* inScheme, CFixedString256& outName);
OSType GetHTTPHelperCreator(CFixedString256& outName);
OSType GetHTTPHelperCreatorOnly();
// The icon of the default web browser. Application icons are not read here:
// returns fnfErr with outIcon unchanged, and callers show their generic icon.
OSStatus GetHTTPHelperIcon(IconRef* outIcon);
// The desktop's download folder (created when missing).
OSStatus GetICDownloadFolder(FSRef& outFolder);
