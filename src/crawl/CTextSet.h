#pragma once
// CTextSet: texts in the order they were first added, each once, with hashed
// lookups. The crawl keeps its hosts, its off-site and unauthorized URLs and its
// delimiter ends in these: "add unless already there" must not walk a list that
// grows with every URL the crawl meets.

#include "MacTypes.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

class CTextSet
{
public:
    using const_iterator = std::deque<std::string>::const_iterator;

    CTextSet() = default;
    CTextSet(const CTextSet& inOther);
    CTextSet& operator=(const CTextSet& inOther);
    CTextSet(CTextSet&& ioOther) noexcept;
    CTextSet& operator=(CTextSet&& ioOther) noexcept;

    // Appends the text unless it is there already (exact bytes); true when added.
    bool AddIfAbsent(std::string_view inText);
    bool Contains(std::string_view inText) const { return mIndex.contains(inText); }
    void Clear();

    SInt64 Count() const { return SInt64(mTexts.size()); }
    bool IsEmpty() const { return mTexts.empty(); }
    const std::string& operator[](SInt64 inIndex) const { return mTexts[std::size_t(inIndex)]; }

    // In the order added.
    const_iterator begin() const { return mTexts.begin(); }
    const_iterator end() const { return mTexts.end(); }

private:
    std::deque<std::string> mTexts;              // a deque never moves what it holds
    std::unordered_set<std::string_view> mIndex; // views of mTexts
};
