/*
 * Parses a tab-separated text once into rows that point into the table's own copy, then translates
 * text in both directions from those rows. Encoding goes through mEntityRowOfByte, an index from
 * byte to row filled while parsing, whereas decoding searches the rows from the last to the first.
 * The free functions at the end load the resource text that feeds the constructor and apply the
 * table held by gAppGlobals to a caller's buffer.
 */
#include "CEntityTable.h"

#include "Bundle.h"
#include "CAppGlobals.h"
#include "FileSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// An entity is '&', at most 14 characters and ';'.
constexpr std::size_t kLongestEntitySpan = 15;

// The lengths are compared first, so memcmp never reads past the end of a shorter stored entity.
bool Equals(const char* inText, SInt16 inLength, std::string_view inEntity)
{
    return inText && std::size_t(inLength) == inEntity.size() &&
           std::memcmp(inText, inEntity.data(), inEntity.size()) == 0;
}
} // namespace

CEntityTable::CEntityTable(const char* inText)
{
    // Row 0 is a valid row, so "no entity" needs a negative mark, set before any row is parsed.
    std::fill(std::begin(mEntityRowOfByte), std::end(mEntityRowOfByte), SInt16(-1));
    const std::size_t length = inText ? std::strlen(inText) : 0;
    mText = new char[length + 1];
    if (length)
        std::memcpy(mText, inText, length);
    mText[length] = '\0';

    // Rows are cut apart in place; a run of delimiters counts as one, so no field is empty.
    char* state = nullptr;
    char* character = strtok_r(mText, "\t", &state);
    // The capacity test bounds the writes to mRows; rows beyond it are ignored.
    while (character && mRowCount < mRowCapacity)
    {
        char* entity = strtok_r(nullptr, "\t", &state);
        char* second = entity ? strtok_r(nullptr, "\r\n", &state) : nullptr;
        if (!second)
            break; // a row needs all three fields
        Row& row = mRows[mRowCount];
        row.mCharacter = character;
        row.mEntity = entity;
        row.mSecondEntity = second;
        // Lengths are clamped to 0x7FFF so that they fit the signed 16-bit fields and stay
        // non-negative, which the casts to size_t elsewhere rely on.
        row.mEntityLength = SInt16(std::min<std::size_t>(std::strlen(entity), 0x7FFF));
        row.mSecondEntityLength = SInt16(std::min<std::size_t>(std::strlen(second), 0x7FFF));
        mLongestEntityLength = std::max({mLongestEntityLength, row.mEntityLength, row.mSecondEntityLength});
        // Only a character field of exactly one byte can be indexed for encoding; a row with a
        // longer one still takes part in decoding.
        if (character[0] && !character[1])
            mEntityRowOfByte[static_cast<unsigned char>(character[0])] =
                SInt16(mRowCount); // the last row wins
        ++mRowCount;
        character = strtok_r(nullptr, "\t", &state);
    }
}

CEntityTable::~CEntityTable()
{
    delete[] mText;
    mText = nullptr;
}

const char* CEntityTable::FindCharacter(std::string_view inEntity) const
{
    // Searching backwards makes the last of several equal entities win. The second entities get a
    // pass of their own, so a match in any row's first entity comes before them.
    for (SInt32 i = mRowCount - 1; i >= 0; --i)
        if (Equals(mRows[i].mEntity, mRows[i].mEntityLength, inEntity))
            return mRows[i].mCharacter;
    for (SInt32 i = mRowCount - 1; i >= 0; --i)
        if (Equals(mRows[i].mSecondEntity, mRows[i].mSecondEntityLength, inEntity))
            return mRows[i].mCharacter;
    return nullptr;
}

const char* CEntityTable::FindEntity(char inCharacter) const
{
    const SInt16 row = mEntityRowOfByte[static_cast<unsigned char>(inCharacter)];
    return row < 0 ? nullptr : mRows[row].mEntity;
}

void CEntityTable::Decode(char* ioText) const
{
    if (!ioText)
        return;
    // One pass with a read and a write position: each replacement shortens the text.
    const char* read = ioText;
    char* write = ioText;
    while (*read)
    {
        if (*read == '&')
        {
            const char* end = read + 1;
            // The scan stops at offset 15, so a stray '&' costs a short look ahead and not a
            // search of the whole text. For "&eacute;" it stops at offset 7, giving a candidate of
            // 8 bytes.
            while (*end && *end != ';' && std::size_t(end - read) < kLongestEntitySpan)
                ++end;
            if (*end == ';')
            {
                const std::string_view candidate(read, std::size_t(end - read) + 1);
                // Only what a row holds: an entity no row holds stays as written.
                if (const char* character = FindCharacter(candidate); character && *character)
                {
                    *write++ = *character;
                    // Reading resumes after the ';' and never returns to the byte just written, so
                    // "&amp;lt;" becomes "&lt;" and not "<".
                    read = end + 1;
                    continue;
                }
            }
        }
        *write++ = *read++;
    }
    *write = '\0';
}

std::size_t CEntityTable::EncodeInto(const char* inText, char* outText, std::size_t inCapacity) const
{
    if (!outText || inCapacity == 0)
        return 0;
    std::size_t length = 0;
    for (const char* p = inText ? inText : ""; *p; ++p)
    {
        const SInt16 row = mEntityRowOfByte[static_cast<unsigned char>(*p)];
        const char* piece = row < 0 ? p : mRows[row].mEntity;
        const std::size_t pieceLength = row < 0 ? 1 : std::size_t(mRows[row].mEntityLength);
        // One byte is kept for the NUL. With "a&b" and '&' encoded as "&amp;", a capacity of 8
        // holds all 7 bytes, while a capacity of 6 ends the text after "a", because 1 + 5 exceeds
        // 5.
        if (length + pieceLength > inCapacity - 1)
            break;
        std::memcpy(outText + length, piece, pieceLength);
        length += pieceLength;
    }
    outText[length] = '\0';
    return length;
}

char* CEntityTable::Encode(const char* inText) const
{
    // This pass adds up the same piece lengths that EncodeInto uses, plus one for the NUL, so the
    // second pass never cuts the text.
    std::size_t size = 1;
    for (const char* p = inText ? inText : ""; *p; ++p)
    {
        const SInt16 row = mEntityRowOfByte[static_cast<unsigned char>(*p)];
        size += row < 0 ? 1 : std::size_t(mRows[row].mEntityLength);
    }
    char* text = new char[size];
    EncodeInto(inText, text, size);
    return text;
}

CEntityTable* LoadEntityTable()
{
    // The loaded text can be freed on return because the table works on its own copy.
    std::unique_ptr<char[]> text(LoadTextResource("ISO8559"));
    return text ? new CEntityTable(text.get()) : nullptr;
}

char* LoadTextResource(const char* inName, SInt16)
{
    if (!inName)
        return nullptr;
    const std::string path = FindBundleResource(inName);
    if (path.empty())
        return nullptr;
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(path, bytes, count) != noErr)
        return nullptr;
    return bytes.release(); // NUL-terminated by the reader
}

bool ReplaceCharWithText(char* ioText, const char* inReplacement, std::size_t inPosition,
                         std::size_t inCapacity)
{
    const std::size_t length = std::strlen(ioText), replacementLength = std::strlen(inReplacement);
    // The text grows by replacementLength - 1 and keeps its NUL within the capacity.
    if (inPosition >= length || length + replacementLength > inCapacity)
        return false;
    // The tail moves before the replacement is written over its old place. Putting "&amp;" at
    // position 1 of "a&b" moves 3 - 1 = 2 bytes, the "b" and the NUL, from offset 2 to offset 6.
    std::memmove(ioText + inPosition + replacementLength, ioText + inPosition + 1, length - inPosition);
    std::memcpy(ioText + inPosition, inReplacement, replacementLength);
    return true;
}

void DecodeEntitiesInPlace(char* ioText)
{
    if (gAppGlobals && gAppGlobals->mEntityTable)
        gAppGlobals->mEntityTable->Decode(ioText);
}

void EncodeEntitiesInPlace(char* ioText, std::size_t inCapacity)
{
    if (!gAppGlobals || !gAppGlobals->mEntityTable || !ioText || inCapacity == 0)
        return;
    // Encoding goes through a scratch buffer because an entity can be longer than its character
    // and would overwrite input not yet read.
    std::unique_ptr<char[]> encoded(new char[inCapacity]);
    const std::size_t length = gAppGlobals->mEntityTable->EncodeInto(ioText, encoded.get(), inCapacity);
    std::memcpy(ioText, encoded.get(), length + 1);
}
