#pragma once
// CTermCounter: counts the terms of a text for the term extractor. A term is a
// run of letters, digits and combining marks (by their Unicode classes); an
// apostrophe between two of them stays inside the term ("don't"). Terms keep
// their case, so "Web" and "web" are counted apart. Runs longer than
// kMaxTermBytes are not words (encoded data, long hashes) and are not counted.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

class CTermCounter
{
public:
    static constexpr std::size_t kMaxTermBytes = 255;

    // Counts the terms of a UTF-8 text; bytes that are not UTF-8 part words.
    void AddText(std::string_view inText);

    // Calls inVisit(inContext, term) for every term AddText would count, in the
    // order of the text (a term as often as it occurs): the one splitting of a
    // text into terms, for a caller that counts them its own way.
    using TermVisitor = void (*)(void* inContext, std::string_view inTerm);
    static void SplitTerms(std::string_view inText, TermVisitor inVisit, void* inContext);

    std::size_t Count() const { return mTerms.size(); }
    // inVisit(term, count) for every term, in no particular order.
    template <class F> void ForEachTerm(F&& inVisit) const
    {
        for (const auto& [term, count] : mTerms)
            inVisit(term, count);
    }
    // Term to count, in byte order of the terms.
    std::map<std::string, SInt64> Terms() const { return {mTerms.begin(), mTerms.end()}; }

private:
    // Looked up by the text's own bytes: a term met again costs no copy.
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inText) const
        {
            return std::hash<std::string_view>()(inText);
        }
    };

    void Count(std::string_view inTerm);

    std::unordered_map<std::string, SInt64, Hash, std::equal_to<>> mTerms;
};
