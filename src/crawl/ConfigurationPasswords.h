#pragma once
// The passwords of configurations in the secret store. A configuration file never
// holds them: each non-empty password is an item of the server
// kConfigurationPasswordServer whose account names the configuration and the
// field ("<name>/password", "<name>/sitePassword", "<name>/realm/<realm> TAB
// <user>"). A configuration name never holds "/", so accounts of different
// configurations never meet. The items follow their file through rename,
// duplicate and delete.

#include "CFixedString.h"
#include "CRealmList.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <string>

class CConfiguration;

inline constexpr const char* kConfigurationPasswordServer = "Quillfin-Configuration";

// The configuration name of a configuration file: its file name as a program text.
std::string ConfigurationNameOfFile(const FSRef& inFile);

// Stores every non-empty password of the configuration under inName and removes
// the items of its empty passwords and of inFormerRealms entries that it no longer
// has. Returns the first failure of a store (nothing is ever written elsewhere).
OSStatus StoreConfigurationPasswords(const char* inName, const CConfiguration& inConfiguration,
                                     const CRealmList& inFormerRealms);
// Fills each empty password of the configuration from the store; a password found
// nowhere stays empty.
void FindConfigurationPasswords(const char* inName, CConfiguration& ioConfiguration);

// The realm logins a configuration file names (without their passwords); empty
// when it cannot be read.
void ReadConfigurationRealms(const FSRef& inFile, CRealmList& outRealms);
// Copies the items of inFromName's passwords (of the general and site fields and
// of the realms) to inToName; with inMove the old items are removed. Returns the
// first failure of a store.
OSStatus CopyConfigurationPasswords(const char* inFromName, const char* inToName, const CRealmList& inRealms,
                                    bool inMove);
// Removes the items of every password of the configuration.
void DeleteConfigurationPasswords(const char* inName, const CRealmList& inRealms);
