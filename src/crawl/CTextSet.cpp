/*
 * Keeps a set's two containers in step: the deque owns the strings and the index holds views into
 * them. A text therefore enters the deque first and leaves the index first, and a copy builds
 * views of its own strings, as the original's views would dangle.
 */
#include "CTextSet.h"

#include <utility>

CTextSet::CTextSet(const CTextSet& inOther) : mTexts(inOther.mTexts)
{
    mIndex.reserve(mTexts.size());
    for (const std::string& text : mTexts)
        mIndex.insert(text);
}

CTextSet& CTextSet::operator=(const CTextSet& inOther)
{
    if (this != &inOther)
    {
        // Copied aside first, so a failed allocation leaves this set as it was.
        CTextSet copy(inOther);
        *this = std::move(copy);
    }
    return *this;
}

CTextSet::CTextSet(CTextSet&& ioOther) noexcept
{
    *this = std::move(ioOther);
}

CTextSet& CTextSet::operator=(CTextSet&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        // Swapping moves no text, so the views stay valid; the other is then emptied.
        mTexts.swap(ioOther.mTexts);
        mIndex.swap(ioOther.mIndex);
        ioOther.Clear();
    }
    return *this;
}

bool CTextSet::AddIfAbsent(std::string_view inText)
{
    if (Contains(inText))
        return false;
    const std::string& added = mTexts.emplace_back(inText);
    try
    {
        mIndex.insert(added);
    }
    catch (...)
    {
        mTexts.pop_back();
        throw;
    }
    return true;
}

void CTextSet::Clear()
{
    mIndex.clear();
    mTexts.clear();
}
