#pragma once
// The extension map's keys in a hash table, with the type and creator codes of
// each, made again on the calling thread when the map changes (another map, or
// another count of keys). Every URL parsed looks its suffix up, and the
// plain-text scan asks about many suffixes; the map itself is an unbalanced tree
// of some 1,500 keys, each step of a look-up a strcmp.

#include "CAppGlobals.h"
#include "MacTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct CExtensionIndex
{
    struct Codes
    {
        OSType mType = 0;
        OSType mCreator = 0;
    };
    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inText) const noexcept
        {
            return std::hash<std::string_view>{}(inText);
        }
    };

    // The codes of the key written exactly so (keys begin with their dot); null
    // when the map has no such key.
    const Codes* Find(std::string_view inKey) const
    {
        const auto found = mCodes.find(inKey);
        return found == mCodes.end() ? nullptr : &found->second;
    }

    const CExtensionMap* mMap = nullptr;
    std::int32_t mCount = -1;
    std::size_t mLongest = 0; // bytes of the longest key
    std::unordered_map<std::string, Codes, TextHash, std::equal_to<>> mCodes;
};

// The calling thread's index of inMap, brought up to date.
const CExtensionIndex& ExtensionIndexOf(const CExtensionMap& inMap);
