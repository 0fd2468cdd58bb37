#pragma once
// The shared list and set instances: lists of fixed strings, of text buffers and
// of four-character codes, and the set of characters.

#include "CFixedString.h"
#include "CPooledList.h"
#include "CTreeSet.h"

template <std::size_t N> class CFixedStringListOf : public CPooledList<CFixedString<N>>
{
    using Base = CPooledList<CFixedString<N>>;

public:
    using Base::Base;

    // Appends the text truncated to the element capacity.
    typename Base::Node* Append(const char* inText) { return Base::Append(CFixedString<N>(inText)); }
    template <std::size_t M> typename Base::Node* Append(const CFixedString<M>& inText)
    {
        return Base::Append(CFixedString<N>(inText.c_str()));
    }

    // True when some item equals the text exactly (case-sensitive). Walks with the cursor.
    bool Contains(const char* inText)
    {
        bool found = false;
        this->Walk(
            [&](CFixedString<N>& item)
            {
                found = std::strcmp(item.c_str(), inText) == 0;
                return !found;
            });
        return found;
    }

    bool AppendIfAbsent(const char* inText)
    {
        if (Contains(inText))
            return false;
        Append(inText);
        return true;
    }

    // Appends copies of the other list's items in order; nothing for the same list.
    void AppendAll(CFixedStringListOf& inOther)
    {
        if (&inOther == this)
            return;
        inOther.Walk([&](CFixedString<N>& item) { Base::Append(item); });
    }

    // Becomes a copy of the other list (whose cursor is not touched).
    void Assign(const CFixedStringListOf& inOther)
    {
        if (&inOther == this)
            return;
        Base::operator=(inOther);
    }
};

using CFixedStringList = CFixedStringListOf<256>;
using CFixedStringList1024 = CFixedStringListOf<1024>;
using CURLStringList = CFixedStringListOf<kURLCapacity>;
using COSTypeList = CPooledList<OSType>;
using CCharSet = CTreeSet<char>;

// CTextBuffer.h includes this file for the lists and the set; the text-buffer
// list is completed here so that every user of the lists sees it whole.
class CTextBuffer;
#include "CTextBuffer.h"
using CTextBufferList = CPooledList<CTextBuffer>;
