#pragma once
// The text work of a search: the query split into terms, letter case folded for
// searches that ignore it, and whole-word finds in a file's term list text.
//
// Texts here are UTF-8. A file's terms (from the term extractor) and the user's
// query are both taken as Unicode, so a term of any script can be found, and
// "ignoring case" folds every letter that has a lower-case form, not only A-Z.

#include <string>
#include <string_view>
#include <vector>

namespace search_terms
{
// The characters that end a word for whole-word finds: the controls and the
// space (1 to 32), DEL, the no-break space, the double quote, '<' and '>'.
class CWordSeparators
{
public:
    CWordSeparators();
    bool Contains(char32_t inCharacter) const;
    // The separators as one UTF-8 text, each once.
    const std::string& Text() const { return mText; }

private:
    std::u32string mCharacters;
    std::string mText;
};

// The terms of a query: its text split at spaces; runs of spaces separate terms
// and make no empty ones.
std::vector<std::string> SplitQuery(std::string_view inQuery);

// The text with every character that has a lower-case form replaced by it (bytes
// that are not UTF-8 stay as they are).
std::string FoldCase(std::string_view inText);

// True when inWord occurs in inText with the start or end of the text or a
// separator on both sides. An empty word is never found.
bool ContainsWholeWord(std::string_view inText, std::string_view inWord, const CWordSeparators& inSeparators);
} // namespace search_terms
