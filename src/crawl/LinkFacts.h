#pragma once
// CLinkFacts: what link extraction learnt of a URL the first time a page held
// it, by the URL's number in the crawl's text arena. Most links of a site are
// met again on page after page (its menus, its footers); with these facts a
// repeat is settled by a few lookups instead of a parse of its text. Only
// facts that never change for a URL during a crawl are kept, and one that
// becomes true later (grabbed) is set then: an entry costs some sixteen bytes.

#include "CTextArena.h"
#include "PositionIndex.h"

#include <cstdint>
#include <vector>

class CLinkFacts
{
public:
    enum : std::uint8_t
    {
        kOnSite = 1,         // the site filter took it and it is no script link
        kNamedOrDynamic = 2, // a file name with a suffix, or a '$' or '?' in it
        kGrabbed = 4,        // the site tree held it
    };

    // The facts of a URL, 0 when none are kept.
    std::uint8_t Of(CTextArena::Id inURL) const
    {
        const std::uint32_t at = PositionOf(inURL);
        return at == CPositionIndex::kNone ? 0 : mEntries[at].mFacts;
    }
    // Keeps the facts of a URL, replacing what was kept.
    void Set(CTextArena::Id inURL, std::uint8_t inFacts)
    {
        if (const std::uint32_t at = PositionOf(inURL); at != CPositionIndex::kNone)
        {
            mEntries[at].mFacts = inFacts;
            return;
        }
        const auto position = std::uint32_t(mEntries.size());
        mEntries.push_back(Entry{inURL, inFacts});
        try
        {
            mIndex.Add(HashOfTextId(inURL), position,
                       [&](std::uint32_t inAt) { return HashOfTextId(mEntries[inAt].mURL); });
        }
        catch (...)
        {
            mEntries.pop_back();
            throw;
        }
    }
    void Clear()
    {
        std::vector<Entry>().swap(mEntries);
        mIndex.Clear();
    }

private:
    struct Entry
    {
        CTextArena::Id mURL;
        std::uint8_t mFacts;
    };
    std::uint32_t PositionOf(CTextArena::Id inURL) const
    {
        return mIndex.Find(HashOfTextId(inURL),
                           [&](std::uint32_t inAt) { return mEntries[inAt].mURL == inURL; });
    }

    std::vector<Entry> mEntries;
    CPositionIndex mIndex;
};
