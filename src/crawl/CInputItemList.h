#pragma once
// The name and value pairs a configuration's login form submits.

#include "CFixedString.h"
#include "CPooledList.h"
#include "ListEquality.h"

struct CInputItem
{
    bool operator==(const CInputItem& other) const = default;

    CFixedString256 name;
    CFixedString256 value;
};

class CInputItemList : public CPooledList<CInputItem>
{
public:
    // Becomes a copy of the other list (nothing for itself).
    void Assign(const CInputItemList& inOther) { CPooledList<CInputItem>::operator=(inOther); }
    // Same count and pairwise equal name and value, in order.
    bool Equals(const CInputItemList& inOther) const { return PooledListsEqual(*this, inOther); }
};
