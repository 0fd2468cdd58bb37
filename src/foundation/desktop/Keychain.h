#pragma once
// Passwords kept in the user's keyring: the mail server's password, the batch
// download login and the passwords of configurations. Each is a generic password
// of the service "Quillfin", found by its server and user name (kept as two
// separate attributes, so no two accounts can meet by how their texts join).
//
// A lookup that the keyring answers also leaves the password in a per-run memory
// cache, which later lookups use only while no keyring can be reached at all;
// when the keyring is there and refuses or has no such password, its answer holds.
// The cache is never written anywhere. Passwords are never written to files or logs.

#include "CFixedString.h"
#include "DesktopServices.h" // the keychain statuses
#include "MacTypes.h"

#include <string>

// Stores inPassword for the account of inServer and inUser, replacing the earlier
// one in one step (a failed store leaves the earlier password in place).
// errSecSuccess when stored; when any of the three texts is empty nothing happens
// and errSecSuccess is returned. Without a keyring service: errSecNotAvailable.
// outMessage, when given, receives a readable reason for a failure.
OSStatus StoreKeychainPassword(const char* inServer, const char* inUser, const char* inPassword,
                               std::string* outMessage = nullptr);

// Finds the password of the account into outPassword: errSecSuccess when written,
// otherwise the keyring's status with outPassword unchanged. When inServer or
// inUser is empty nothing happens and errSecSuccess is returned. A password of
// more than 255 bytes cannot be returned whole and gives errSecParam.
OSStatus FindKeychainPassword(const char* inServer, const char* inUser, CFixedString256& outPassword,
                              std::string* outMessage = nullptr);

// Removes the password of the account from the keyring and the cache (a deleted
// configuration takes its passwords with it). errSecSuccess also when none was stored.
OSStatus DeleteKeychainPassword(const char* inServer, const char* inUser, std::string* outMessage = nullptr);
