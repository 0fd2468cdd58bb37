#pragma once
// What a search looks for: the terms of the query and the window's three
// options, and whether a file's term list matches them.
//
// A term list text holds each distinct term of a file followed by a separator
// (the search uses one space). With whole words, a search term is found only
// where a separator or an end of the text is on both sides of it; with
// substrings, anywhere. All terms: every search term must be found; any term: at
// least one. Ignoring case, letters of every script are compared by their
// lower-case forms. A query with no terms matches nothing.

#include "SearchTerms.h"

#include <string>
#include <string_view>
#include <vector>

class CSearchQuery
{
public:
    struct SOptions
    {
        bool mCaseSensitive = false;
        bool mAllTerms = true;
        bool mWholeWords = true;
    };

    CSearchQuery() = default;
    // inQuery is UTF-8, its terms separated by spaces.
    CSearchQuery(std::string_view inQuery, const SOptions& inOptions);

    const std::vector<std::string>& GetTerms() const { return mTerms; }
    const SOptions& GetOptions() const { return mOptions; }
    bool HasTerms() const { return !mTerms.empty(); }

    // Whether the term list text (UTF-8) matches.
    bool Matches(std::string_view inTermList) const;

private:
    std::vector<std::string> mTerms;
    std::vector<std::string> mFoldedTerms; // when case is ignored
    SOptions mOptions;
    search_terms::CWordSeparators mSeparators;
};
