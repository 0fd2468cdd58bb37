#pragma once
// The realm logins of a configuration: the user name and password that answer
// an authentication request of a named realm.

#include "CFixedString.h"
#include "CPooledList.h"
#include "ListEquality.h"

struct CRealm
{
    bool operator==(const CRealm& other) const = default;

    CFixedString256 realm;
    CFixedString256 user;
    CFixedString256 password; // kept in the secret store, never in the file
};

class CRealmList : public CPooledList<CRealm>
{
public:
    // Becomes a copy of the other list (nothing for itself).
    void Assign(const CRealmList& inOther) { CPooledList<CRealm>::operator=(inOther); }
    // Same count and pairwise equal realm, user and password, in order.
    bool Equals(const CRealmList& inOther) const { return PooledListsEqual(*this, inOther); }
};
