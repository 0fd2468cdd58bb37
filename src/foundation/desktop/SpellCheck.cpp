/*
 * Finds misspelled words and suggests replacements by calling Hunspell through function pointers
 * looked up at run time. A check splits the UTF-8 text into words, passes over those ignored under
 * the caller's tag, and recodes the rest into the dictionary's encoding before asking the library.
 * Dictionaries are loaded on first use and kept per language until the speller is destroyed. The
 * public methods take one mutex that cannot be locked twice by a thread, so FindDictionary and
 * IsCorrect rely on their caller holding it and must not lock it themselves. The free functions
 * forward to the process-wide speller.
 */
#include "SpellCheck.h"

#include "CTextBuffer.h"
#include "FSRef.h"
#include "FileSystem.h"
#include "TextEncoding.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <dlfcn.h>
#include <iconv.h>
#include <sys/stat.h>

namespace
{
// Hunspell's C interface, as the library exports it.
struct Hunhandle;
using CreateFn = Hunhandle* (*)(const char* inAffixPath, const char* inDictionaryPath);
using DestroyFn = void (*)(Hunhandle*);
using SpellFn = int (*)(Hunhandle*, const char* inWord);
using EncodingFn = char* (*)(Hunhandle*);
using SuggestFn = int (*)(Hunhandle*, char*** outList, const char* inWord);
using FreeListFn = void (*)(Hunhandle*, char*** ioList, int inCount);

std::string UserLanguage()
{
    // The first variable that names a real language wins, so LC_ALL overrides LANG. The codeset
    // and modifier are cut off because dictionary files are named without them:
    // "sr_RS.UTF-8@latin" gives "sr_RS".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value || !std::strcmp(value, "C") || !std::strcmp(value, "POSIX"))
            continue;
        std::string language(value);
        language = language.substr(0, language.find_first_of(".@"));
        if (!language.empty())
            return language;
    }
    return {};
}

// Bytes from 0x80 up are parts of multi-byte UTF-8 characters, so counting them as word bytes
// keeps "café" in one piece. The plain comparisons also keep the result independent of the C
// locale.
bool IsWordByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || byte >= 0x80;
}

// A text in another encoding than UTF-8; none when it has no form there.
std::optional<std::string> Recode(std::string_view inText, const std::string& inFrom, const std::string& inTo)
{
    iconv_t converter = ::iconv_open(inTo.c_str(), inFrom.c_str());
    if (converter == iconv_t(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's error value
        return std::nullopt;
    std::string input(inText);
    // Four output bytes for each input byte, plus four, leaves room for growth: a 5-byte word gets
    // 24 bytes. Should that still be too little, iconv fails and the word has no recoded form.
    std::string output(input.size() * 4 + 4, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t done = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    // Only a complete conversion counts; a text converted up to some bad character would be a
    // different word.
    if (done == std::size_t(-1) || inLeft)
        return std::nullopt;
    // iconv lowers outLeft by what it wrote, so the difference is the length of the result.
    output.resize(output.size() - outLeft);
    return output;
}
} // namespace

struct CSpellingBundle::Library
{
    void* mHandle = nullptr;
    CreateFn mCreate = nullptr;
    DestroyFn mDestroy = nullptr;
    SpellFn mSpell = nullptr;
    EncodingFn mEncoding = nullptr;
    SuggestFn mSuggest = nullptr;
    FreeListFn mFreeList = nullptr;

    ~Library()
    {
        if (mHandle)
            ::dlclose(mHandle);
    }
};

// A loaded dictionary with the handle the library gave for it. The destructor calls into mLibrary,
// which is not owned here, so the library must outlive every dictionary.
struct CSpellingBundle::Dictionary
{
    Library* mLibrary = nullptr;
    Hunhandle* mHandle = nullptr;
    std::string mEncoding; // "" for UTF-8

    ~Dictionary()
    {
        if (mHandle)
            mLibrary->mDestroy(mHandle);
    }
    // The word in the dictionary's encoding; none when it cannot be written there.
    std::optional<std::string> ToDictionary(std::string_view inWord) const
    {
        return mEncoding.empty() ? std::optional<std::string>(std::string(inWord))
                                 : Recode(inWord, "UTF-8", mEncoding);
    }
    std::optional<std::string> FromDictionary(std::string_view inWord) const
    {
        return mEncoding.empty() ? std::optional<std::string>(std::string(inWord))
                                 : Recode(inWord, mEncoding, "UTF-8");
    }
};

CSpellingBundle& CSpellingBundle::Instance()
{
    // The local static is built once, even when several threads make the first call together. The
    // lambda's result is constructed directly in sInstance, which is what allows a class that can
    // be neither copied nor moved to be returned here.
    static CSpellingBundle sInstance = []
    {
        std::vector<std::string> folders;
        if (const char* paths = std::getenv("DICPATH"))
        {
            std::string list(paths);
            // The <= lets a list that ends in a colon, or is empty, take one last round with an
            // empty folder, which is skipped. "/a::/b" therefore gives /a and /b.
            for (std::size_t from = 0; from <= list.size();)
            {
                const std::size_t colon = list.find(':', from);
                const std::string folder =
                    list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
                if (!folder.empty())
                    folders.push_back(folder);
                if (colon == std::string::npos)
                    break;
                from = colon + 1;
            }
        }
        folders.push_back("/usr/share/hunspell");
        return CSpellingBundle({"libhunspell-1.7.so.0", "libhunspell-1.6.so.0", "libhunspell.so"}, folders);
    }();
    return sInstance;
}

CSpellingBundle::CSpellingBundle(const std::vector<std::string>& inLibraries,
                                 std::vector<std::string> inFolders)
    : mFolders(std::move(inFolders))
{
    for (const std::string& name : inLibraries)
    {
        // RTLD_NOW makes a library with unresolved symbols fail here, where the next name can be
        // tried, and not at a later call. RTLD_LOCAL keeps its symbols from serving libraries
        // loaded afterwards.
        void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        // Owning the handle from here on means that a library turned down below is closed again at
        // the end of the round.
        auto library = std::make_unique<Library>();
        library->mHandle = handle;
        library->mCreate = reinterpret_cast<CreateFn>(::dlsym(handle, "Hunspell_create"));
        library->mDestroy = reinterpret_cast<DestroyFn>(::dlsym(handle, "Hunspell_destroy"));
        library->mSpell = reinterpret_cast<SpellFn>(::dlsym(handle, "Hunspell_spell"));
        library->mEncoding = reinterpret_cast<EncodingFn>(::dlsym(handle, "Hunspell_get_dic_encoding"));
        library->mSuggest = reinterpret_cast<SuggestFn>(::dlsym(handle, "Hunspell_suggest"));
        library->mFreeList = reinterpret_cast<FreeListFn>(::dlsym(handle, "Hunspell_free_list"));
        // A library without the calls we need counts as none.
        if (library->mCreate && library->mDestroy && library->mSpell && library->mEncoding &&
            library->mSuggest && library->mFreeList)
        {
            mLibrary = std::move(library);
            break;
        }
    }
}

// Defined here because the owned Library and Dictionary types are complete only in this source;
// the header merely declares them.
CSpellingBundle::~CSpellingBundle()
{
    mDictionaries.clear(); // before the library that made them goes
}

// The answer for a language is remembered even when it is null, so a missing dictionary costs one
// search and one installed later is not noticed by this speller. Entries are not removed before
// destruction, which keeps the returned pointer valid for the speller's lifetime. The caller must
// hold mMutex.
CSpellingBundle::Dictionary* CSpellingBundle::FindDictionary(std::string_view inLanguage)
{
    if (!mLibrary)
        return nullptr;
    if (auto found = mDictionaries.find(inLanguage); found != mDictionaries.end())
        return found->second.get();

    std::vector<std::string> languages;
    if (!inLanguage.empty())
        languages.emplace_back(inLanguage);
    else
    {
        if (const std::string user = UserLanguage(); !user.empty())
            languages.push_back(user);
        languages.emplace_back("en_US");
    }
    std::string affix;
    std::string words;
    // Language goes before folder: a de_DE pair in the last folder beats an en_US pair in the
    // first. Both files must lie in the same folder, and once a pair is found the empty test on
    // affix stops further matches.
    for (const std::string& language : languages)
        for (const std::string& folder : mFolders)
            if (affix.empty() && IsExistingFile(JoinPath(folder, language + ".aff")) &&
                IsExistingFile(JoinPath(folder, language + ".dic")))
            {
                affix = JoinPath(folder, language + ".aff");
                words = JoinPath(folder, language + ".dic");
            }
    // The default language takes any dictionary there is.
    if (affix.empty() && inLanguage.empty())
        for (const std::string& folder : mFolders)
        {
            // With an error code, a folder that does not exist or cannot be opened gives an empty
            // loop where the other constructor would throw.
            std::error_code error;
            for (const auto& item : std::filesystem::directory_iterator(folder, error))
                if (affix.empty() && item.path().extension() == ".dic")
                {
                    std::filesystem::path aff = item.path();
                    aff.replace_extension(".aff");
                    if (IsExistingFile(aff.string()))
                    {
                        affix = aff.string();
                        words = item.path().string();
                    }
                }
        }

    std::unique_ptr<Dictionary> dictionary;
    if (!affix.empty())
    {
        dictionary = std::make_unique<Dictionary>();
        dictionary->mLibrary = mLibrary.get();
        dictionary->mHandle = mLibrary->mCreate(affix.c_str(), words.c_str());
        // A dictionary the library refuses is dropped, so the language is remembered as having
        // none.
        if (!dictionary->mHandle)
            dictionary.reset();
        else if (const char* encoding = mLibrary->mEncoding(dictionary->mHandle))
        {
            std::string name(encoding);
            // UTF-8 leaves mEncoding empty, which spares each word a trip through iconv.
            if (name != "UTF-8" && name != "utf-8" && name != "UTF8")
                dictionary->mEncoding = name;
        }
    }
    // The plain pointer is taken before the move, which leaves dictionary null.
    Dictionary* result = dictionary.get();
    mDictionaries.emplace(std::string(inLanguage), std::move(dictionary));
    return result;
}

bool CSpellingBundle::IsAvailable()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return FindDictionary({}) != nullptr;
}

// Ignored words are compared byte for byte in UTF-8 before any recoding, so an ignored "Foo" does
// not cover "foo". The lookup uses find so that asking about an unknown tag adds no entry. The
// caller must hold mMutex.
bool CSpellingBundle::IsCorrect(Dictionary& inDictionary, std::string_view inWord, SInt32 inTag)
{
    if (auto ignored = mIgnoredWords.find(inTag);
        ignored != mIgnoredWords.end() && ignored->second.count(inWord))
        return true;
    const std::optional<std::string> word = inDictionary.ToDictionary(inWord);
    // A word the dictionary's encoding cannot hold is not the dictionary's to judge.
    return !word || mLibrary->mSpell(inDictionary.mHandle, word->c_str()) != 0;
}

CFRange CSpellingBundle::CheckSpellingOfString(std::string_view inText, SInt64 inStart,
                                               std::string_view inLanguage, bool inWrap, SInt32 inTag)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Dictionary* dictionary = FindDictionary(inLanguage);
    // A start equal to the text's length is allowed: nothing follows it, but with inWrap the
    // search can still begin again from 0.
    if (!dictionary || inStart < 0 || std::size_t(inStart) > inText.size())
        return CFRangeMake(0, 0);
    // inTo limits how far the scan for the next word goes, while the word itself is read to its
    // real end in the text. A wrapped search therefore does not cut a word that reaches across
    // inStart.
    const auto search = [&](std::size_t inFrom, std::size_t inTo) -> CFRange
    {
        std::size_t at = inFrom;
        while (at < inTo)
        {
            while (at < inTo && !IsWordByte(inText[at]))
                ++at;
            const std::size_t begin = at;
            bool hasDigit = false;
            // An apostrophe between letters belongs to the word ("don't").
            while (at < inText.size() &&
                   (IsWordByte(inText[at]) || (inText[at] == '\'' && at > begin && at + 1 < inText.size() &&
                                               IsWordByte(inText[at + 1]))))
            {
                const char c = inText[at++];
                if (c >= '0' && c <= '9')
                    hasDigit = true; // "mp3", "2nd": not words to check
            }
            // A piece that is not valid UTF-8 is passed over and not reported, since it could not
            // be recoded reliably.
            if (at > begin && !hasDigit && IsValidUTF8(inText.substr(begin, at - begin)) &&
                !IsCorrect(*dictionary, inText.substr(begin, at - begin), inTag))
                return CFRangeMake(CFIndex(begin), CFIndex(at - begin));
        }
        return CFRangeMake(0, 0);
    };
    // If the dictionary rejects only "teh", then "teh cat" searched from 3 finds nothing in bytes
    // 3 to 7, and with inWrap the second search returns (0, 3).
    CFRange found = search(std::size_t(inStart), inText.size());
    if (found.length == 0 && inWrap && inStart > 0)
        found = search(0, std::size_t(inStart));
    return found;
}

// Guesses come from the default language's dictionary, whatever language the word was checked in.
// They keep the library's order, and the result is empty when there is no dictionary or its
// encoding cannot hold the word.
std::vector<std::string> CSpellingBundle::CopyGuessesForWord(std::string_view inWord)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> guesses;
    Dictionary* dictionary = FindDictionary({});
    const std::optional<std::string> word = dictionary ? dictionary->ToDictionary(inWord) : std::nullopt;
    if (!word)
        return guesses;
    char** list = nullptr;
    const int count = mLibrary->mSuggest(dictionary->mHandle, &list, word->c_str());
    // Each guess is copied while being converted, so the library's list can be freed afterwards. A
    // guess that cannot be converted is left out.
    for (int i = 0; i < count; ++i)
        if (std::optional<std::string> guess = dictionary->FromDictionary(list[i]))
            guesses.push_back(std::move(*guess));
    // The list was allocated by the library and has to go back through its own call, with the same
    // count.
    if (list)
        mLibrary->mFreeList(dictionary->mHandle, &list, count);
    return guesses;
}

// The words come back sorted and without duplicates, as the set keeps them, and not in the order
// they were ignored.
std::vector<std::string> CSpellingBundle::CopyIgnoredWordsInSpellDocumentWithTag(SInt32 inTag)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mIgnoredWords.find(inTag);
    if (!mLibrary || found == mIgnoredWords.end())
        return {};
    return std::vector<std::string>(found->second.begin(), found->second.end());
}

SInt32 CSpellingBundle::GetUniqueSpellDocumentTag()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Tags start at 1 and only count up, so a closed document's tag is not handed out again and 0
    // stays free to mean no speller.
    return mLibrary ? mNextTag++ : 0;
}

void CSpellingBundle::IgnoreWord(std::string_view inWord, SInt32 inTag)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mLibrary && !inWord.empty())
        mIgnoredWords[inTag].emplace(inWord);
}

void CSpellingBundle::SetIgnoredWords(const std::vector<std::string>& inWords, SInt32 inTag)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The new list replaces the whole set, including words added through IgnoreWord; an empty list
    // clears it.
    if (mLibrary)
        mIgnoredWords[inTag] = std::set<std::string, std::less<>>(inWords.begin(), inWords.end());
}

void CSpellingBundle::CloseSpellDocumentWithTag(SInt32 inTag)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Closing a tag that has no ignored words, or is unknown, changes nothing.
    mIgnoredWords.erase(inTag);
}

bool SpellServiceAvailable()
{
    return CSpellingBundle::Instance().IsAvailable();
}

CFRange CheckSpellingOfString(std::string_view inText, SInt64 inStart, std::string_view inLanguage,
                              bool inWrap, SInt32 inTag)
{
    return CSpellingBundle::Instance().CheckSpellingOfString(inText, inStart, inLanguage, inWrap, inTag);
}

std::vector<std::string> CopyGuessesForWord(std::string_view inWord)
{
    return CSpellingBundle::Instance().CopyGuessesForWord(inWord);
}

std::vector<std::string> CopyIgnoredWordsInSpellDocumentWithTag(SInt32 inTag)
{
    return CSpellingBundle::Instance().CopyIgnoredWordsInSpellDocumentWithTag(inTag);
}

SInt32 GetUniqueSpellDocumentTag()
{
    return CSpellingBundle::Instance().GetUniqueSpellDocumentTag();
}

void IgnoreWord(std::string_view inWord, SInt32 inTag)
{
    CSpellingBundle::Instance().IgnoreWord(inWord, inTag);
}

void SetIgnoredWords(const std::vector<std::string>& inWords, SInt32 inTag)
{
    CSpellingBundle::Instance().SetIgnoredWords(inWords, inTag);
}

void CloseSpellDocumentWithTag(SInt32 inTag)
{
    CSpellingBundle::Instance().CloseSpellDocumentWithTag(inTag);
}

// Words that occur twice are appended twice, and words already in ioWords stay. The lock is taken
// anew for each search, so other threads can use the speller between two words. Tag 0 is not
// handed out by a working speller, so words ignored under the tags it gives out are still
// collected.
void CollectMisspelledWords(CSpellingBundle& inSpeller, std::string_view inUTF8,
                            std::vector<std::string>& ioWords)
{
    SInt64 start = 0;
    for (;;)
    {
        // If "teh" and "wrld" are rejected, "teh cat wrld" gives (0, 3), then (8, 4) from start 3,
        // and (0, 0) from start 12, which ends the loop.
        const CFRange range = inSpeller.CheckSpellingOfString(inUTF8, start, {}, false, 0);
        // Each word found lies at or after the start, and the start moves past it.
        if (range.length <= 0 || range.location < start)
            break;
        ioWords.emplace_back(inUTF8.substr(std::size_t(range.location), std::size_t(range.length)));
        start = range.location + range.length;
    }
}

// The text is converted to UTF-8 first because the speller expects it. The byte ranges refer to
// that converted text and not to inText, which is harmless here as only the words are passed on.
void CollectMisspelledWords(const CTextBuffer& inText, std::vector<std::string>& ioWords)
{
    CollectMisspelledWords(CSpellingBundle::Instance(), ProgramTextToUTF8(inText.View()), ioWords);
}
