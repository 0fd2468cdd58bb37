/*
 * Stores preferences as one property-list file per combination of application, user and host, with
 * an in-memory copy of each file that reads and writes go through. Setting a value changes that
 * copy and records the change; nothing reaches the disk until a synchronisation, which rereads the
 * file, replays the recorded changes over it and saves the result. One mutex guards the copies and
 * the recorded changes. The App functions at the end are the same operations for the current user
 * on any host.
 */
#include "CFPreferences.h"

#include "Bundle.h"
#include "DesktopOpen.h"
#include "FileSystem.h"
#include "Folders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// These are matched by their text and not by address, so an equal string made elsewhere selects
// the same domain.
const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace
{
struct Domain
{
    // Tells a domain whose file has not been read yet from one whose file held no values.
    bool loaded = false;
    CFRef<CFMutableDictionaryRef> values; // the file's values with this process's changes
    // This process's changes since the last synchronisation, in order; a null
    // value removes the key.
    std::vector<std::pair<CFRef<CFStringRef>, CFRef<CFTypeRef>>> changes;
};

// Guards the domain map and everything in it. It is not recursive, so the helpers below that touch
// a domain do not lock it themselves; their public callers hold it.
std::mutex& StoreMutex()
{
    static std::mutex sMutex;
    return sMutex;
}

// Keyed by the domain's file path, so a change of $XDG_CONFIG_HOME (tests) is a new domain.
std::map<std::string, Domain>& Domains()
{
    static auto* sDomains = new std::map<std::string, Domain>(); // outlives other statics at exit
    return *sDomains;
}

bool SameText(CFStringRef a, CFStringRef b)
{
    // Null equals nothing, not even null. A null user or host therefore falls through to the
    // current user and any host when the path is built.
    return a && b && CFEqual(a, b);
}

std::string Text(CFStringRef inText)
{
    return static_cast<const CFString*>(inText)->UTF8();
}

// The application's identifier as a file-name part, or "" when it cannot be one.
std::string ApplicationName(CFStringRef inApplication)
{
    std::string name;
    if (!inApplication || SameText(inApplication, kCFPreferencesCurrentApplication))
        name = BundleIdentifierText();
    else if (SameText(inApplication, kCFPreferencesAnyApplication))
        name = ".GlobalPreferences";
    else
        name = Text(inApplication);
    // The name must stay a single path component, or it could lead out of the preferences folder.
    // "a/b" gives an empty name, hence an empty path, and then a copy returns null, a set does
    // nothing and a synchronisation returns false.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return {};
    return name;
}

} // namespace

// Only the any-user and current-host constants change the result; other texts count as the current
// user and any host. With the name "app" and a host called "desk", any host gives
// <folder>/app.plist and the current host gives <folder>/ByHost/app.desk.plist.
std::string PreferencesDomainPath(CFStringRef inApplication, CFStringRef inUser, CFStringRef inHost)
{
    const std::string name = ApplicationName(inApplication);
    if (name.empty())
        return {};
    const bool anyUser = SameText(inUser, kCFPreferencesAnyUser);
    std::string folder = FolderPath(kPreferencesFolderType); // $XDG_CONFIG_HOME/Quillfin
    if (anyUser)
    {
        // The list may name several folders, but only the first is used, for reading and for
        // saving.
        const auto shared = XdgFolderList("XDG_CONFIG_DIRS", "/etc/xdg");
        folder = (shared.empty() ? std::string("/etc/xdg") : shared.front()) + "/Quillfin";
    }
    if (SameText(inHost, kCFPreferencesCurrentHost))
    {
        // The zero fill and the length of one less than the buffer keep the text terminated even
        // when the host name is cut off.
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
            std::snprintf(host, sizeof host, "localhost");
        std::string hostName(host);
        // A slash would otherwise split the file name into a further folder.
        for (char& c : hostName)
            if (c == '/')
                c = '_';
        return folder + "/ByHost/" + name + "." + hostName + ".plist";
    }
    return folder + "/" + name + ".plist";
}

namespace
{
CFMutableDictionaryRef NewDictionary()
{
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// The file's values; a missing or empty file has none. A damaged file is renamed
// to "<path>.bad" so that the next save does not destroy what it held.
CFMutableDictionaryRef ReadDomainFile(const std::string& inPath)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    const OSErr error = ReadWholeFile(inPath, bytes, count);
    if (error == fnfErr || (error == noErr && count == 0))
        return NewDictionary();
    if (error != noErr)
    {
        std::fprintf(stderr, "Quillfin: cannot read the preferences file %s (error %d); using defaults\n",
                     inPath.c_str(), int(error));
        return NewDictionary();
    }
    // Mutable containers are asked for because the dictionary is changed in place by later sets;
    // this is also what permits the const_cast below.
    CFRef<CFPropertyListRef> values(
        CreatePropertyListFromBytes(bytes.get(), std::size_t(count), kCFPropertyListMutableContainers));
    // Detach passes the reference on to the caller, who owns the result on every path of this
    // function. A valid property list whose root is not a dictionary is treated as damaged too.
    if (values && CFGetTypeID(values) == kCFDictionaryTypeID)
        return static_cast<CFMutableDictionaryRef>(const_cast<CFType*>(values.Detach()));
    const std::string aside = inPath + ".bad";
    if (::rename(inPath.c_str(), aside.c_str()) == 0)
        std::fprintf(stderr, "Quillfin: the preferences file %s is damaged; kept as %s, using defaults\n",
                     inPath.c_str(), aside.c_str());
    else
        std::fprintf(stderr, "Quillfin: the preferences file %s is damaged and could not be set aside (%s)\n",
                     inPath.c_str(), std::strerror(errno));
    return NewDictionary();
}

// The caller holds the store mutex. The file is read on first use only, so what other processes
// save later shows up after the next synchronisation. The reference stays good when other domains
// are added, since a std::map does not move its elements.
Domain& LoadedDomain(const std::string& inPath)
{
    Domain& domain = Domains()[inPath];
    if (!domain.loaded)
    {
        domain.values.Reset(ReadDomainFile(inPath));
        domain.loaded = true;
    }
    return domain;
}

// Used both for a fresh set and for the replay in a synchronisation, so that a null value means
// removal in both.
void ApplyChange(CFMutableDictionaryRef ioValues, CFStringRef inKey, CFTypeRef inValue)
{
    if (inValue)
        CFDictionarySetValue(ioValues, inKey, inValue);
    else
        CFDictionaryRemoveValue(ioValues, inKey);
}

// Makes the folders above the file, not the file itself. For "/a/b/c.plist" it makes "/a" and then
// "/a/b"; the search starts at 1 to pass over the root slash. Folders that exist already keep
// their permissions.
bool MakeFolders(const std::string& inFilePath)
{
    // Each missing folder is made private: preferences hold the user's mail
    // server, account names and the like.
    for (std::size_t slash = inFilePath.find('/', 1); slash != std::string::npos;
         slash = inFilePath.find('/', slash + 1))
    {
        const std::string folder = inFilePath.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
} // namespace

CFPropertyListRef CFPreferencesCopyValue(CFStringRef inKey, CFStringRef inApplication, CFStringRef inUser,
                                         CFStringRef inHost)
{
    if (!inKey || CFGetTypeID(inKey) != kCFStringTypeID)
        return nullptr;
    // Worked out before the lock is taken, so the store is not held while the identifier and
    // folders are looked up.
    const std::string path = PreferencesDomainPath(inApplication, inUser, inHost);
    if (path.empty())
        return nullptr;
    std::lock_guard lock(StoreMutex());
    CFTypeRef value = static_cast<CFTypeRef>(CFDictionaryGetValue(LoadedDomain(path).values, inKey));
    // Retained while the lock is held, so the value outlives a change or synchronisation on
    // another thread. The caller releases it.
    return value ? CFRetain(value) : nullptr;
}

void CFPreferencesSetValue(CFStringRef inKey, CFPropertyListRef inValue, CFStringRef inApplication,
                           CFStringRef inUser, CFStringRef inHost)
{
    if (!inKey || CFGetTypeID(inKey) != kCFStringTypeID)
        return;
    const std::string path = PreferencesDomainPath(inApplication, inUser, inHost);
    if (path.empty())
        return;
    std::lock_guard lock(StoreMutex());
    Domain& domain = LoadedDomain(path);
    ApplyChange(domain.values, inKey, inValue);
    // The key is copied, so a caller that later alters a mutable string does not change the
    // record. The value is only retained, so the record shares it with the caller.
    CFRef<CFStringRef> key(CFStringCreateCopy(nullptr, inKey));
    CFRef<CFTypeRef> value(inValue ? CFRetain(inValue) : nullptr);
    domain.changes.emplace_back(std::move(key), std::move(value));
}

Boolean CFPreferencesSynchronize(CFStringRef inApplication, CFStringRef inUser, CFStringRef inHost)
{
    const std::string path = PreferencesDomainPath(inApplication, inUser, inHost);
    if (path.empty())
        return false;
    std::lock_guard lock(StoreMutex());
    // Taken straight from the map and not through LoadedDomain, which would read the file once
    // more for nothing.
    Domain& domain = Domains()[path];
    // Start again from the file, so that values other processes saved meanwhile
    // are kept, and lay this process's changes over them.
    CFRef<CFMutableDictionaryRef> merged(ReadDomainFile(path));
    // Order matters when a key was changed more than once: set to 1, removed, then set to 2 must
    // end as 2. Where another process saved the same key, the change made here wins.
    for (const auto& [key, value] : domain.changes)
        ApplyChange(merged, key, value.Get());
    domain.values = std::move(merged);
    domain.loaded = true;
    // Without changes the call just refreshes the copy in memory, and the file is not written.
    if (domain.changes.empty())
        return true;

    std::vector<char> bytes;
    if (!WritePropertyListBytes(domain.values.Get(), kCFPropertyListXMLFormat_v1_0, bytes))
    {
        // A value no property list can hold: drop this round of changes rather
        // than fail every later save too.
        std::fprintf(stderr, "Quillfin: a preference value cannot be saved in %s\n", path.c_str());
        domain.changes.clear();
        // The copy in memory already holds the dropped changes, so it is read again to match the
        // file.
        domain.values.Reset(ReadDomainFile(path));
        return false;
    }
    // The copy in memory keeps the merged values after a failed save, so reads in this process
    // still see them.
    if (!MakeFolders(path) || WriteFileAtomically(path, bytes.data(), bytes.size()) != noErr)
        return false; // the changes stay pending for the next synchronisation
    // Cleared only once the file is written; a change cleared earlier would be lost if the save
    // failed.
    domain.changes.clear();
    return true;
}

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef inKey, CFStringRef inApplication)
{
    return CFPreferencesCopyValue(inKey, inApplication, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

void CFPreferencesSetAppValue(CFStringRef inKey, CFPropertyListRef inValue, CFStringRef inApplication)
{
    // Reaches the disk only after CFPreferencesAppSynchronize is called for the same application,
    // since both then name the same domain path.
    CFPreferencesSetValue(inKey, inValue, inApplication, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}

Boolean CFPreferencesAppSynchronize(CFStringRef inApplication)
{
    return CFPreferencesSynchronize(inApplication, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
}
