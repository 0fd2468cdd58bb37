/*
 * Moves configuration passwords between a record in memory and the secret store of the desktop
 * services, one item per password field or realm login. The operations build their account strings
 * through the same helpers, so what one stores another can find, copy or delete. Storing and
 * copying carry on after a failure and return the first one, while the results of deletions are
 * ignored. Realm items are reached only through a list of realm and user names, so that list must
 * be read from the configuration file before the file is removed or overwritten.
 */
#include "ConfigurationPasswords.h"

#include "CConfiguration.h"
#include "CSiteLogin.h"
#include "CTextBuffer.h"
#include "DesktopServices.h"
#include "TextEncoding.h"

#include <vector>

namespace
{
// One spelling per name: a name given as UTF-8 and the same name in MacRoman
// name the same file, so they must name the same accounts too.
std::string Account(const char* inName, const char* inField)
{
    return UTF8ToProgramText(ProgramTextToUTF8(inName)) + "/" + inField;
}

std::string RealmAccount(const char* inName, const CRealm& inRealm)
{
    // Realm "Staff" with user "ann" in configuration "News" gives "News/realm/Staff", a tab, then
    // "ann". The user is part of the key, so two logins to one realm keep separate passwords.
    return Account(inName, "realm/") + inRealm.realm.c_str() + "\t" + inRealm.user.c_str();
}

// Every account a configuration's passwords may use, given its realms.
std::vector<std::string> Accounts(const char* inName, const CRealmList& inRealms)
{
    // The order matters: CopyConfigurationPasswords pairs two of these lists by index.
    std::vector<std::string> accounts{Account(inName, "password"), Account(inName, "sitePassword")};
    for (const CRealm& realm : inRealms)
        accounts.push_back(RealmAccount(inName, realm));
    return accounts;
}

// Stores a non-empty password, removes the item of an empty one.
OSStatus Keep(const std::string& inAccount, const CFixedString256& inPassword)
{
    if (inPassword.IsEmpty())
    {
        GetDesktopServices().DeletePassword(kConfigurationPasswordServer, inAccount.c_str());
        return errSecSuccess;
    }
    return GetDesktopServices().StorePassword(kConfigurationPasswordServer, inAccount.c_str(),
                                              inPassword.c_str());
}

void Fill(const std::string& inAccount, CFixedString256& ioPassword)
{
    // A password already in the record wins over the stored one.
    if (ioPassword.IsEmpty())
        GetDesktopServices().FindPassword(kConfigurationPasswordServer, inAccount.c_str(), ioPassword);
}
} // namespace

std::string ConfigurationNameOfFile(const FSRef& inFile)
{
    return UTF8ToProgramText(LastPathComponent(inFile.mPath));
}

OSStatus StoreConfigurationPasswords(const char* inName, const CConfiguration& inConfiguration,
                                     const CRealmList& inFormerRealms)
{
    OSStatus first = errSecSuccess;
    // Keeps the first failure only, so one refused item does not stop the remaining passwords from
    // being stored.
    auto note = [&first](OSStatus inStatus)
    {
        if (first == errSecSuccess)
            first = inStatus;
    };
    note(Keep(Account(inName, "password"), inConfiguration.password));
    note(Keep(Account(inName, "sitePassword"), inConfiguration.siteLogin.sitePassword));
    const CRealmList& realms = inConfiguration.siteLogin.realmList;
    for (const CRealm& realm : realms)
        note(Keep(RealmAccount(inName, realm), realm.password));
    // A login is the same only if realm and user both match. Changing the user from "ann" to "bob"
    // therefore stores a new item above and removes ann's here, which would otherwise stay behind
    // under a name the configuration no longer lists.
    for (const CRealm& former : inFormerRealms)
    {
        bool kept = false;
        for (const CRealm& realm : realms)
            kept = kept || (realm.realm == former.realm && realm.user == former.user);
        if (!kept)
            GetDesktopServices().DeletePassword(kConfigurationPasswordServer,
                                                RealmAccount(inName, former).c_str());
    }
    return first;
}

void FindConfigurationPasswords(const char* inName, CConfiguration& ioConfiguration)
{
    Fill(Account(inName, "password"), ioConfiguration.password);
    Fill(Account(inName, "sitePassword"), ioConfiguration.siteLogin.sitePassword);
    ioConfiguration.siteLogin.realmList.Walk([&](CRealm& ioRealm)
                                             { Fill(RealmAccount(inName, ioRealm), ioRealm.password); });
}

void ReadConfigurationRealms(const FSRef& inFile, CRealmList& outRealms)
{
    // Cleared before loading, so a failed read cannot leave the caller's earlier realms in the
    // list.
    outRealms.Clear();
    CTextBuffer text;
    if (text.LoadFile(inFile) != noErr)
        return;
    text.ReplaceChar('\0', ' ');
    CSiteLogin login;
    login.Read(text);
    outRealms.Assign(login.realmList);
}

OSStatus CopyConfigurationPasswords(const char* inFromName, const char* inToName, const CRealmList& inRealms,
                                    bool inMove)
{
    // Both lists come from the same realms, so they have equal length and entry i is the same
    // field under either name. When moving, the two names must yield different accounts, since the
    // item deleted would otherwise be the one just stored.
    const std::vector<std::string> from = Accounts(inFromName, inRealms), to = Accounts(inToName, inRealms);
    OSStatus first = errSecSuccess;
    for (std::size_t i = 0; i < from.size(); ++i)
    {
        // A field without a stored password is skipped and is no failure; an item already under
        // the new name then stays as it is.
        CFixedString256 password;
        if (GetDesktopServices().FindPassword(kConfigurationPasswordServer, from[i].c_str(), password) !=
                errSecSuccess ||
            password.IsEmpty())
            continue;
        const OSStatus stored =
            GetDesktopServices().StorePassword(kConfigurationPasswordServer, to[i].c_str(), password.c_str());
        if (stored != errSecSuccess && first == errSecSuccess)
            first = stored;
        // An item is removed only once its copy is safe.
        if (inMove && stored == errSecSuccess)
            GetDesktopServices().DeletePassword(kConfigurationPasswordServer, from[i].c_str());
    }
    return first;
}

void DeleteConfigurationPasswords(const char* inName, const CRealmList& inRealms)
{
    for (const std::string& account : Accounts(inName, inRealms))
        GetDesktopServices().DeletePassword(kConfigurationPasswordServer, account.c_str());
}
