#pragma once
// The site login of a configuration: the user name and password sent as Basic
// credentials with the crawl's fetches, and the realm logins.

#include "CFixedString.h"
#include "CRealmList.h"

class CTextBuffer;
class CEntrySink;

class CSiteLogin
{
public:
    // Copies both texts and the realm list.
    CSiteLogin& Assign(const CSiteLogin& inOther) { return *this = inOther; }
    // The realm lists (in order), then the user name and the password.
    bool Equals(const CSiteLogin& inOther) const;

    // True when an entry's realm equals inRealm exactly (case-sensitive): the first
    // such entry's user and password are copied out. False leaves the outputs alone.
    bool FindRealm(const char* inRealm, CFixedString256& outUser, CFixedString256& outPassword) const;

    // The file form: "siteUsername", "sitePassword", "realmList" (items of realm,
    // user and password joined by TAB). Passwords are written empty: they belong
    // in the secret store. A password found in a file is taken.
    void Read(CTextBuffer& ioText);
    void WriteEntries(CEntrySink& ioSink) const;

    CFixedString256 siteUsername;
    CFixedString256 sitePassword;
    CRealmList realmList;
};
