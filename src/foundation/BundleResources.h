#pragma once
// The application bundle and facts about the running system. The bundle is the
// share/quillfin folder of the install (or build) tree: its resources and its
// Info.plist (identifier, name, versions).
//
// The system facts answer for Linux. The program's checks for old Mac OS X
// releases and for QuickTime pick the path written for current systems, so they
// answer as such a system would: every "later than" test is true, every test for
// an old release false, and QuickTime's stand-ins (the picture libraries) are there.

#include "CFixedString.h"
#include "CoreFoundation.h"
#include "FSRef.h"
#include "MacTypes.h"

// The resource inName.inExtension (just inName for an empty or null extension) of
// the bundle: its FSRef, or outRef unchanged when there is none.
void GetBundleResourceRef(const char* inName, const char* inExtension, FSRef& outRef);
// The same resource as an FSSpec; unchanged when there is none.
void GetBundleResourceFSSpec(const char* inName, const char* inExtension, FSSpec& outSpec);
// The path of the folder that holds the bundle (the bundle's path without its last
// component) and the bundle's own FSRef; both unchanged when there is no bundle.
void GetBundleFolder(CFixedString256& outPath, FSRef& outBundle);

// The bundle's identifier, kept by the bundle (do not release it); null without a bundle.
CFStringRef GetBundleIdentifier();
// MacRoman texts from the information dictionary; unchanged when absent.
void GetBundleIdentifierText(CFixedString256& outIdentifier);
void GetBundleNameText(CFixedString256& outName);
void GetBundleIdentifierAndName(CFixedString256& outIdentifier, CFixedString256& outName);
void GetBundleVersion(CFixedString256& outVersion);           // "CFBundleVersion"
void GetBundleShortVersion(CFixedString256& outShortVersion); // "CFBundleShortVersionString"

// The system version in binary-coded decimal (0x0610 for 6.1.x): two digits of the
// major release, then one digit each of the minor release and the fix level
// (values above 9 count as 9). From uname's release of the running kernel.
UInt32 GetSystemVersion();
// Binary-coded decimal of a "major.minor.fix" release text.
UInt32 SystemVersionFromRelease(const char* inRelease);

// Mac OS X release tests over a given version; the system forms below always
// answer for a current system (see above).
inline bool IsVersion1028OrLater(UInt32 inVersion)
{
    return inVersion > 0x1027;
}
inline bool IsVersion102x(UInt32 inVersion)
{
    return inVersion >= 0x1020 && inVersion < 0x1030;
}
inline bool IsVersion103x(UInt32 inVersion)
{
    return inVersion >= 0x1030 && inVersion < 0x1040;
}
// QuickTime 6.4 and later, as its version query answers.
inline bool IsUsableQuickTimeVersion(UInt32 inVersion)
{
    return inVersion > 0x06407FFF;
}

bool IsSystem1028OrLater();
bool IsSystem102x();
bool IsSystem103x();
bool QuickTimeAvailable();
// The Help menu's items go in only with the modern menu layout, which this system has.
bool MenusHaveAquaLayout();
