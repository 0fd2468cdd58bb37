#pragma once
// CTermCounter: counts the terms of a text for the term extractor. A term is a
// run of letters, digits and combining marks (by their Unicode classes); an
// apostrophe between two of them stays inside the term ("don't"). Terms keep
// their case, so "Web" and "web" are counted apart. Runs longer than
// kMaxTermBytes are not words (encoded data, long hashes) and are not counted.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <map>
#include <string>
#include <string_view>

class CTermCounter
{
public:
    static constexpr std::size_t kMaxTermBytes = 255;

    // Counts the terms of a UTF-8 text; bytes that are not UTF-8 part words.
    void AddText(std::string_view inText);
    // Term to count, in byte order of the terms.
    const std::map<std::string, SInt64>& Terms() const { return mTerms; }

private:
    void Count(std::string_view inTerm);

    std::map<std::string, SInt64> mTerms;
};
