#pragma once
// The preferences store: one property-list file per domain.
//
//   current user, any host:   $XDG_CONFIG_HOME/Quillfin/<application>.plist
//   current user, this host:  $XDG_CONFIG_HOME/Quillfin/ByHost/<application>.<host>.plist
//   any user:                 the same names under the first folder of
//                             $XDG_CONFIG_DIRS (/etc/xdg by default) + /Quillfin
//
// Values are cached per process; Set changes the cache at once and Synchronize
// merges the file's current contents with this process's changes and writes the
// file atomically, so two processes lose only a key both changed. A file that
// cannot be read as a property list is kept aside as "<name>.bad" with a line on
// stderr, and the domain starts from its defaults (no values).
//
// The store is process-wide and may be used from any thread.

#include "PropertyList.h"

#include <string>

// Domain names. The current application is the main bundle's identifier.
extern const CFStringRef kCFPreferencesCurrentApplication;
extern const CFStringRef kCFPreferencesAnyApplication;
extern const CFStringRef kCFPreferencesCurrentUser;
extern const CFStringRef kCFPreferencesAnyUser;
extern const CFStringRef kCFPreferencesCurrentHost;
extern const CFStringRef kCFPreferencesAnyHost;

// A new reference to the value (the caller releases it), or null.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef inKey, CFStringRef inApplication);
// Sets (or with a null value removes) the key in the current user's any-host domain.
void CFPreferencesSetAppValue(CFStringRef inKey, CFPropertyListRef inValue, CFStringRef inApplication);
// Writes this process's changes and reads the others'; false when the file could not be written.
Boolean CFPreferencesAppSynchronize(CFStringRef inApplication);

CFPropertyListRef CFPreferencesCopyValue(CFStringRef inKey, CFStringRef inApplication, CFStringRef inUser,
                                         CFStringRef inHost);
void CFPreferencesSetValue(CFStringRef inKey, CFPropertyListRef inValue, CFStringRef inApplication,
                           CFStringRef inUser, CFStringRef inHost);
Boolean CFPreferencesSynchronize(CFStringRef inApplication, CFStringRef inUser, CFStringRef inHost);

// The file that holds a domain ("" for an application name that cannot be a file name).
std::string PreferencesDomainPath(CFStringRef inApplication, CFStringRef inUser, CFStringRef inHost);
