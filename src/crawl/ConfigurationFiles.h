#pragma once
// The configuration files by configuration name. Every named configuration but
// the built-in "Default" is one file in the "Configurations" folder of the
// application-support folder (the settings object's mConfigurationsFolder), named
// as the configuration. "Default" (in any letter case) has no file.
//
// Names are program texts. A name is refused (bdNamErr) when it could name
// anything but a file directly inside the folder: "", ".", "..", names holding
// "/" or NUL, and names beginning with "." (the folder's hidden files, such as
// the temporary files of atomic saves). Files are made readable by their owner
// only, since their form inputs may hold logins. Passwords follow their file in
// the secret store through rename, duplicate and delete.

#include "CFixedStringList.h"
#include "FSRef.h"
#include "MacTypes.h"

class CConfiguration;

inline constexpr const char* kDefaultConfigurationName = "Default";

// True for "Default" in any letter case.
bool IsDefaultConfigurationName(const char* inName);

// The file of the named configuration, created empty when missing. fnfErr for
// "Default" or when there is no configurations folder; bdNamErr for a refused
// name; notAFileErr when the name belongs to a folder or a link.
OSErr GetConfigurationFile(const char* inName, FSRef& outFile);
// True when a file of exactly that name (case-sensitive) is in the folder.
bool ConfigurationFileExists(const char* inName);
// The names of the configuration files, sorted ignoring case ("Default" is not
// among them: it has no file). Returns the error of reading the folder.
OSErr ListConfigurationNames(CFixedStringList& outNames);

// Nothing (and noErr) when the new name is "Default" or already has a file;
// fnfErr when the old one has none. Otherwise the rename's error.
OSErr RenameConfigurationFile(const char* inOldName, const char* inNewName);
// Removes the file and its passwords; noErr when it was already gone, fnfErr for "Default".
OSErr DeleteConfigurationFile(const char* inName);
// Nothing (and noErr) when the new name already has a file or the source has
// none. Otherwise a new file with the source's bytes, and copies of its passwords.
OSErr DuplicateConfigurationFile(const char* inSourceName, const char* inNewName);

// "Default" is never written: the notice hook (when set) tells the user, and noErr
// is returned. Otherwise the configuration's file is found or made and saved.
OSErr SaveConfiguration(const CConfiguration& inConfiguration, const char* inName);
// Nothing (and noErr) for "Default" or a name without a file; otherwise the file
// is loaded into the record.
OSErr LoadNamedConfiguration(CConfiguration& ioConfiguration, const char* inName);

// What the user sees when "Default" is to be saved (the interface sets it).
using DefaultConfigurationNotice = void (*)();
void SetDefaultConfigurationNotice(DefaultConfigurationNotice inNotice);
