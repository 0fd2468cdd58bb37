#pragma once
// CLinkDictionary: a link text to the URL or name that replaces it, keeping the
// order in which the links were first entered. The crawl's e-mail addresses
// (address to anchor text), MIME types to extensions, remapped names and relink
// targets, and the link tables of the page processor and the batch window, are
// dictionaries of this kind.
//
// Keys are unique and compared exactly (case-sensitive). Lookups are hashed (an
// open hash table of positions, some eight bytes an entry), so a page of 100,000
// links costs no more per link than a page of ten; walks follow the insertion
// order. Keys and values are held whole (they are link
// texts and URLs, never cut); the callers refuse what is too long to be a URL.
// Entries keep their addresses until the dictionary is cleared or destroyed.
// No lock: one thread uses a dictionary at a time.

#include "MacTypes.h"
#include "PositionIndex.h"

#include <cstddef> // size_t
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>

class CLinkDictionary
{
public:
    struct Entry
    {
        std::string mKey;
        std::string mValue;
    };

    CLinkDictionary() = default;
    CLinkDictionary(const CLinkDictionary& inOther);
    CLinkDictionary& operator=(const CLinkDictionary& inOther);
    ~CLinkDictionary() = default;

    // The entry with exactly this key, or null.
    Entry* Find(std::string_view inKey);
    const Entry* Find(std::string_view inKey) const;
    // The existing entry (its value untouched), or a new one holding the key and
    // the initial value, appended to the insertion order.
    Entry* AddIfAbsent(std::string_view inKey, std::string_view inInitialValue = {});
    // AddIfAbsent, then the value: a repeated key ends with its last value.
    Entry* Set(std::string_view inKey, std::string_view inValue);
    // Removes every entry.
    void Clear();

    std::int32_t Count() const { return std::int32_t(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }

    // Walks in insertion order; a visit that returns false (when it returns bool)
    // ends the walk. Entries must not be added during a walk.
    template <typename F> void ForEach(F&& inVisit) const
    {
        for (const Entry& entry : mEntries)
        {
            if constexpr (std::is_same_v<decltype(inVisit(entry)), bool>)
            {
                if (!inVisit(entry))
                    return;
            }
            else
            {
                inVisit(entry);
            }
        }
    }
    std::deque<Entry>::const_iterator begin() const { return mEntries.begin(); }
    std::deque<Entry>::const_iterator end() const { return mEntries.end(); }

private:
    void CopyFrom(const CLinkDictionary& inOther);
    std::uint32_t Position(std::string_view inKey) const;

    // The deque keeps every entry where it is, so entries keep their addresses.
    std::deque<Entry> mEntries;
    CPositionIndex mIndex; // positions in mEntries by key
};
