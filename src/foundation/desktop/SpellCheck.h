#pragma once
// Spell checking through Hunspell, loaded at run time so that the program
// builds and runs without it: with the library or no dictionary missing, every
// call gives its neutral answer (no misspelled word, no guesses).
//
// Texts are UTF-8; ranges are byte offsets into them. Dictionaries are
// <language>.aff/.dic files in the folders of $DICPATH (colon-separated), then
// /usr/share/hunspell. The empty language is the user's ($LC_ALL, $LC_MESSAGES,
// $LANG: "de_DE.UTF-8" gives "de_DE"), else en_US, else the first dictionary found.
// Any thread may call; calls are serialised.

#include "CoreFoundation.h"
#include "MacTypes.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CTextBuffer;

class CSpellingBundle
{
public:
    // The process-wide speller, made on first use with the system's library and folders.
    static CSpellingBundle& Instance();

    // inLibraries: file names tried in order with dlopen; inFolders: dictionary folders.
    CSpellingBundle(const std::vector<std::string>& inLibraries, std::vector<std::string> inFolders);
    ~CSpellingBundle();
    CSpellingBundle(const CSpellingBundle&) = delete;
    CSpellingBundle& operator=(const CSpellingBundle&) = delete;

    // The library is loaded and the default language has a dictionary.
    bool IsAvailable();

    CFRange CheckSpellingOfString(std::string_view inText, SInt64 inStart, std::string_view inLanguage,
                                  bool inWrap, SInt32 inTag);
    std::vector<std::string> CopyGuessesForWord(std::string_view inWord);
    std::vector<std::string> CopyIgnoredWordsInSpellDocumentWithTag(SInt32 inTag);
    SInt32 GetUniqueSpellDocumentTag();
    void IgnoreWord(std::string_view inWord, SInt32 inTag);
    void SetIgnoredWords(const std::vector<std::string>& inWords, SInt32 inTag);
    void CloseSpellDocumentWithTag(SInt32 inTag);

private:
    struct Library;
    struct Dictionary;
    Dictionary* FindDictionary(std::string_view inLanguage); // under mMutex
    bool IsCorrect(Dictionary& inDictionary, std::string_view inWord, SInt32 inTag);

    std::mutex mMutex;
    std::unique_ptr<Library> mLibrary; // null when no library loaded
    std::vector<std::string> mFolders;
    std::map<std::string, std::unique_ptr<Dictionary>, std::less<>>
        mDictionaries; // null: none for that language
    std::map<SInt32, std::set<std::string, std::less<>>> mIgnoredWords;
    SInt32 mNextTag = 1;
};

// ---- the speller's calls on the process-wide instance
bool SpellServiceAvailable();
// The first misspelled word at or after inStart (with inWrap, then from the text's
// start); (0, 0) when there is none or no speller. Words ignored in the document
// inTag are skipped.
CFRange CheckSpellingOfString(std::string_view inText, SInt64 inStart, std::string_view inLanguage,
                              bool inWrap, SInt32 inTag);
std::vector<std::string> CopyGuessesForWord(std::string_view inWord);
std::vector<std::string> CopyIgnoredWordsInSpellDocumentWithTag(SInt32 inTag);
SInt32 GetUniqueSpellDocumentTag(); // 0 without a speller
void IgnoreWord(std::string_view inWord, SInt32 inTag);
void SetIgnoredWords(const std::vector<std::string>& inWords, SInt32 inTag);
void CloseSpellDocumentWithTag(SInt32 inTag);

// Appends every misspelled word of the text, in order, the first word included.
void CollectMisspelledWords(const CTextBuffer& inText, std::vector<std::string>& ioWords);
void CollectMisspelledWords(CSpellingBundle& inSpeller, std::string_view inUTF8,
                            std::vector<std::string>& ioWords);
