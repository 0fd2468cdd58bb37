#pragma once
// CFixedString: a NUL-terminated byte string stored inside the object, at a
// capacity fixed by the type. No operation lets it hold more than N - 1 bytes:
// every write truncates and none fails. The object's address is its text's, so a
// fixed string goes wherever a C string is expected.
//
// The program uses the capacities 32, 64, 128, 256 (its common string) and 1024;
// texts that hold URLs, paths or names built from URLs use kURLCapacity, so that
// a URL is never cut (a longer one is refused by its reader).

#include "CEntityTable.h"
#include "CNodePool.h"
#include "MacMemory.h"
#include "MacTypes.h"
#include "PosixIO.h"
#include "TextConversions.h"

#include <charconv>
#include <cstddef> // size_t
#include <cstring>
#include <new>
#include <string_view>

// URL texts hold at least 2,048 bytes.
inline constexpr std::size_t kMaxURLLength = 2048;
inline constexpr std::size_t kURLCapacity = kMaxURLLength + 1;

template <std::size_t N> class CFixedString
{
    static_assert(N >= 4, "a fixed string needs room for a few characters");

public:
    static constexpr std::size_t kCapacity = N;

    CFixedString() noexcept { mText[0] = '\0'; }
    CFixedString(const char* inText) noexcept { Assign(inText); }
    CFixedString(std::string_view inText) noexcept { AssignBytes(inText.data(), inText.size()); }
    CFixedString(const CFixedString& other) noexcept { Assign(other.mText); }
    template <std::size_t M> CFixedString(const CFixedString<M>& other) noexcept { Assign(other.c_str()); }
    // The bytes from inFirst through inLast (both inclusive), stopping early at a NUL.
    CFixedString(const char* inFirst, const char* inLast) noexcept
    {
        mText[0] = '\0';
        if (!inFirst || !inLast || inLast < inFirst)
            return;
        const std::size_t span = std::size_t(inLast - inFirst) + 1;
        const void* nul = std::memchr(inFirst, '\0', span);
        AssignBytes(inFirst, nul ? std::size_t(static_cast<const char*>(nul) - inFirst) : span);
    }
    // From a length-prefixed (MacRoman) string.
    explicit CFixedString(ConstStringPtr inPString);

    CFixedString& operator=(const CFixedString& other) noexcept { return Assign(other.mText); }
    CFixedString& operator=(const char* inText) noexcept { return Assign(inText); }

    // ---- assignment
    CFixedString& Assign(const char* inText) noexcept
    {
        // Measured before anything is written: the text may be this string's own.
        return AssignBytes(inText ? inText : "", inText ? std::strlen(inText) : 0);
    }
    template <std::size_t M> CFixedString& Assign(const CFixedString<M>& other) noexcept
    {
        return Assign(other.c_str());
    }
    // Copies inLength bytes as they are (a NUL among them ends the text), truncated.
    CFixedString& AssignBytes(const char* inBytes, std::size_t inLength) noexcept
    {
        const std::size_t n = inLength < N - 1 ? inLength : N - 1;
        if (n)
            std::memmove(mText, inBytes, n);
        mText[n] = '\0';
        return *this;
    }
    CFixedString& AssignPString(ConstStringPtr inPString);
    // The string's text in MacRoman (its UTF-8 bytes when MacRoman lacks a character),
    // cut at a character boundary.
    CFixedString& AssignCFString(CFStringRef inText);
    CFixedString& AssignHandle(Handle inHandle) noexcept
    {
        const SInt64 size = GetHandleSize(inHandle);
        if (!inHandle || size <= 0)
        {
            mText[0] = '\0';
            return *this;
        }
        const std::size_t n = std::size_t(size) < N - 1 ? std::size_t(size) : N - 1;
        std::memcpy(mText, *inHandle, n);
        mText[n] = '\0';
        return *this;
    }
    CFixedString& AssignNumber(SInt32 inValue) noexcept
    {
        char digits[16];
        auto result = std::to_chars(digits, digits + sizeof digits, inValue);
        return AssignBytes(digits, std::size_t(result.ptr - digits));
    }

    // ---- appending and inserting
    CFixedString& Append(const char* inText) noexcept
    {
        if (inText)
            AppendBytes(inText, std::strlen(inText));
        return *this;
    }
    template <std::size_t M> CFixedString& Append(const CFixedString<M>& other) noexcept
    {
        return Append(other.c_str());
    }
    CFixedString& AppendBytes(const char* inBytes, std::size_t inLength) noexcept
    {
        const std::size_t length = Length();
        const std::size_t room = N - 1 - length;
        const std::size_t n = inLength < room ? inLength : room;
        if (n)
            std::memmove(mText + length, inBytes, n);
        mText[length + n] = '\0';
        return *this;
    }
    // Appends one character only while the length is at most N - 3, so a string
    // filled by AppendChar alone stops at N - 2 characters.
    CFixedString& AppendChar(char inChar) noexcept
    {
        const std::size_t length = Length();
        if (length <= N - 3)
        {
            mText[length] = inChar;
            mText[length + 1] = '\0';
        }
        return *this;
    }
    CFixedString& AppendNumber(SInt32 inValue) noexcept
    {
        char digits[16];
        auto result = std::to_chars(digits, digits + sizeof digits, inValue);
        return AppendBytes(digits, std::size_t(result.ptr - digits));
    }
    // inText followed by the old text; the end of the old text is cut.
    CFixedString& Prepend(const char* inText) noexcept
    {
        if (!inText || !*inText)
            return *this;
        CFixedString old(*this);
        Assign(inText);
        return Append(old.mText);
    }
    // Appends the text with its entities encoded (unencoded without an entity table).
    CFixedString& AppendEntityEncoded(const char* inText);

    // The items of a string list in order, separated by inSeparator (appended with
    // AppendChar after every item but the last). Moves the list's cursor.
    template <typename List> CFixedString& Join(List& inList, char inSeparator)
    {
        mText[0] = '\0';
        std::int32_t index = 0;
        const std::int32_t count = inList.Count();
        inList.Walk(
            [&](auto& item)
            {
                Append(item.c_str());
                if (++index < count)
                    AppendChar(inSeparator);
            });
        return *this;
    }
    // Clears the list and fills it with every maximal run of characters outside
    // inDelimiters; no empty tokens. The string itself is unchanged.
    template <typename List> const CFixedString& Split(const char* inDelimiters, List& inList) const
    {
        inList.Clear();
        CFixedString copy(*this);
        char* state = nullptr;
        for (char* token = strtok_r(copy.mText, inDelimiters, &state); token;
             token = strtok_r(nullptr, inDelimiters, &state))
            inList.Append(token);
        return *this;
    }

    // ---- in-place transformations
    CFixedString& ToLower() noexcept
    {
        for (char* p = mText; *p; ++p)
            *p = AsciiToLower(*p);
        return *this;
    }
    CFixedString& ReplaceChar(char inFrom, char inTo) noexcept
    {
        for (char* p = mText; *p; ++p)
            if (*p == inFrom)
                *p = inTo;
        return *this;
    }
    // Keeps ASCII letters, digits and punctuation; everything else goes.
    CFixedString& RemoveNonGraphic() noexcept
    {
        char* out = mText;
        for (const char* p = mText; *p; ++p)
        {
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x21 && c <= 0x7E)
                *out++ = char(c);
        }
        *out = '\0';
        return *this;
    }
    // Through the application's entity table; unchanged without one. An encoding
    // that does not fit ends before the first entity that does not fit whole.
    CFixedString& EncodeEntities();
    CFixedString& DecodeEntities();
    // Characters with a non-empty text in the application's character-code map
    // become that text ("%E9"); the others stay.
    CFixedString& EncodeCharCodes();
    // "%XY" becomes the byte XY; a '%' without two hexadecimal digits stays.
    CFixedString& PercentDecode();
    // Entities decoded, '+' to space, "%XY" to the character of code XY.
    CFixedString& FormDecode();
    // Mode 0 percent-decodes, mode 1 form-decodes, any other mode changes nothing.
    CFixedString& Decode(int inMode)
    {
        if (inMode == 0)
            return PercentDecode();
        if (inMode == 1)
            return FormDecode();
        return *this;
    }
    // Defined with the URL characters.
    CFixedString& EscapeURL();
    CFixedString& EscapeUnsafeURLChars();

    // ---- access and output
    char& At(std::size_t inIndex) noexcept { return mText[inIndex]; }
    const char& At(std::size_t inIndex) const noexcept { return mText[inIndex]; }
    // Appends the text and a line feed to a caller's buffer, which must have room.
    void AppendLineTo(char* ioDestination) const noexcept
    {
        char* end = ioDestination + std::strlen(ioDestination);
        const std::size_t length = Length();
        std::memcpy(end, mText, length);
        end[length] = '\n';
        end[length + 1] = '\0';
    }
    // Writes the text and a line feed at the file's current position.
    OSErr WriteLine(FSIORefNum inFile) const noexcept;
    template <typename F> auto Apply(F&& inFunction, SInt32 inA, SInt32 inB)
    {
        return inFunction(*this, inA, inB);
    }

    // ---- predicates
    bool BeginsWith(const char* inPrefix, bool inIgnoreCase = false) const noexcept
    {
        if (!inPrefix)
            return true;
        const std::size_t n = std::strlen(inPrefix);
        if (inIgnoreCase)
            return CompareNoCase(mText, inPrefix, n) == 0;
        return std::strncmp(mText, inPrefix, n) == 0;
    }
    bool EndsWith(const char* inSuffix, bool inIgnoreCase = false) const noexcept
    {
        if (!inSuffix)
            return true;
        const std::size_t n = std::strlen(inSuffix), length = Length();
        if (n > length)
            return false;
        const char* tail = mText + length - n;
        return inIgnoreCase ? CompareNoCase(tail, inSuffix, n) == 0 : std::memcmp(tail, inSuffix, n) == 0;
    }
    bool BeginsWithNoCase(const char* inPrefix) const noexcept { return BeginsWith(inPrefix, true); }
    bool EndsWithNoCase(const char* inSuffix) const noexcept { return EndsWith(inSuffix, true); }

    // ---- scoring match operators: each writes a score from 0.0 to 1.0 on every call.
    // The subject is this string; the case-insensitive forms fold ASCII letters only.
    void MatchEquals(const char* inPattern, float* outScore) const;
    void MatchEqualsNoCase(const char* inPattern, float* outScore) const;
    void MatchContains(const char* inPattern, float* outScore) const;
    void MatchContainsNoCase(const char* inPattern, float* outScore) const;
    void MatchContainedIn(const char* inPattern, float* outScore) const;
    void MatchContainedInNoCase(const char* inPattern, float* outScore) const;
    void MatchEitherContains(const char* inPattern, float* outScore) const;
    void MatchEitherContainsNoCase(const char* inPattern, float* outScore) const;
    template <typename List> void MatchAllInOrder(List& inItems, float* outScore) const;
    template <typename List> void MatchAllInOrderNoCase(List& inItems, float* outScore) const;
    void MatchSimilarity(const char* inPattern, float* outScore) const;
    void MatchSimilarityNoCase(const char* inPattern, float* outScore) const;
    void MatchContainsRatio(const char* inPattern, float* outScore) const;
    void MatchContainsRatioNoCase(const char* inPattern, float* outScore) const;

    // ---- plain access
    const char* c_str() const noexcept { return mText; }
    char* Data() noexcept { return mText; }
    operator const char*() const noexcept { return mText; }
    operator char*() noexcept { return mText; }
    std::size_t Length() const noexcept { return std::strlen(mText); }
    bool IsEmpty() const noexcept { return mText[0] == '\0'; }
    std::string_view View() const noexcept { return std::string_view(mText, Length()); }

    // Heap instances come from a pool per capacity.
    static void* operator new(std::size_t inSize)
    {
        return inSize == sizeof(CFixedString) ? CNodePool<CFixedString>::NewNode() : ::operator new(inSize);
    }
    static void operator delete(void* inObject, std::size_t inSize) noexcept
    {
        if (inSize == sizeof(CFixedString))
            CNodePool<CFixedString>::FreeNode(inObject);
        else
            ::operator delete(inObject);
    }

    // One shared empty string, the default value of the maps keyed or valued by text.
    static const CFixedString& Empty()
    {
        static const CFixedString sEmpty;
        return sEmpty;
    }

private:
    char mText[N];
};

template <std::size_t N, std::size_t M>
bool operator==(const CFixedString<N>& a, const CFixedString<M>& b) noexcept
{
    return std::strcmp(a.c_str(), b.c_str()) == 0;
}
template <std::size_t N> bool operator==(const CFixedString<N>& a, const char* b) noexcept
{
    return std::strcmp(a.c_str(), b ? b : "") == 0;
}

template <std::size_t N> OSErr CFixedString<N>::WriteLine(FSIORefNum inFile) const noexcept
{
    CFixedString<N + 1> line(mText);
    line.AppendBytes("\n", 1);
    return WriteAll(inFile, line.c_str(), line.Length());
}

// ---- operations that convert through the text and entity tables

template <std::size_t N> CFixedString<N>::CFixedString(ConstStringPtr inPString)
{
    AssignPString(inPString);
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::AssignPString(ConstStringPtr inPString)
{
    char text[256];
    PStringToCString(inPString, text);
    return Assign(text);
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::AssignCFString(CFStringRef inText)
{
    CopyCFStringToProgramText(inText, mText, N);
    return *this;
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::AppendEntityEncoded(const char* inText)
{
    CFixedString encoded(inText);
    return Append(encoded.EncodeEntities().mText);
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::EncodeEntities()
{
    EncodeEntitiesInPlace(mText, N);
    return *this;
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::DecodeEntities()
{
    DecodeEntitiesInPlace(mText);
    return *this;
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::EncodeCharCodes()
{
    EncodeCharCodesInPlace(mText, N);
    return *this;
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::PercentDecode()
{
    DecodePercentText(mText, mText, Length());
    return *this;
}

template <std::size_t N> CFixedString<N>& CFixedString<N>::FormDecode()
{
    DecodeFormText(mText, mText, Length());
    return *this;
}

using CFixedString32 = CFixedString<32>;
using CFixedString64 = CFixedString<64>;
using CFixedString128 = CFixedString<128>;
using CFixedString256 = CFixedString<256>;
using CFixedString1024 = CFixedString<1024>;
using CURLString = CFixedString<kURLCapacity>;

#include "CFixedStringMatch.h"
