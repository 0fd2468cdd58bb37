/*
 * Folds the query's terms once when case is ignored, so that matching many files only folds each
 * file's text and compares it with the kept forms.
 */
#include "CSearchQuery.h"

CSearchQuery::CSearchQuery(std::string_view inQuery, const SOptions& inOptions)
    : mTerms(search_terms::SplitQuery(inQuery)), mOptions(inOptions)
{
    if (!mOptions.mCaseSensitive)
        for (const std::string& term : mTerms)
            mFoldedTerms.push_back(search_terms::FoldCase(term));
}

bool CSearchQuery::Matches(std::string_view inTermList) const
{
    if (mTerms.empty())
        return false;
    std::string folded;
    std::string_view text = inTermList;
    if (!mOptions.mCaseSensitive)
    {
        folded = search_terms::FoldCase(inTermList);
        text = folded;
    }
    const std::vector<std::string>& terms = mOptions.mCaseSensitive ? mTerms : mFoldedTerms;
    // In list order: all terms stop at the first missing, any term at the first found.
    for (const std::string& term : terms)
    {
        const bool found = mOptions.mWholeWords ? search_terms::ContainsWholeWord(text, term, mSeparators)
                                                : text.find(term) != std::string_view::npos;
        // With all terms, a miss (false != true) returns false; with any term, a hit (true !=
        // false) returns true. A loop that runs out means the reverse.
        if (found != mOptions.mAllTerms)
            return found;
    }
    return mOptions.mAllTerms;
}
