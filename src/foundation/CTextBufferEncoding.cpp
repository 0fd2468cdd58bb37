// CTextBuffer: URL, form and entity encodings of the whole text, and the clean-ups
// that turn page text into plain words.

#include "CTextBuffer.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CEntityTable.h"
#include "CharCodeTable.h"
#include "TextConversions.h"
#include "URLCharacters.h"

#include <cstring>
#include <memory>
#include <string>

// Each byte's replacement; a null text keeps the byte itself.
struct CTextBuffer::EscapeTable
{
    const char* mText[256] = {};
    unsigned char mLength[256] = {};
};

namespace
{
// "%xx" (or "=xx") for every byte the rule escapes.
template <bool (*MustEscape)(char), char kLead> const CTextBuffer::EscapeTable& PercentTable()
{
    // The entries point into mEscapes of the same object, so a copied table would still refer to
    // the first one. The table is built in place and handed out by reference.
    struct Table : CTextBuffer::EscapeTable
    {
        char mEscapes[256][4] = {};
        Table()
        {
            for (int b = 0; b < 256; ++b)
            {
                const char c = char(b);
                if (!MustEscape(c))
                    continue;
                WritePercentEscape(mEscapes[b], c);
                // The escape is written with its usual lead and the first char is then
                // overwritten: with '=' as kLead, a space that came out as "%20" becomes "=20".
                mEscapes[b][0] = kLead;
                mText[b] = mEscapes[b];
                mLength[b] = 3;
            }
        }
    };
    // Each pair of rule and lead has its own table, built on the first call and kept until the
    // program ends, so the pointers in it stay valid.
    static const Table sTable;
    return sTable;
}

// The character-code map's non-empty texts; every other byte stays.
void FillFromCharCodeMap(CTextBuffer::EscapeTable& outTable)
{
    ApplicationCharCodeMap().ForEach(
        [&](const auto* node)
        {
            const auto b = static_cast<unsigned char>(node->mKey);
            const std::size_t length = node->mValue.Length();
            // mLength holds at most 255; a text of 256 chars would be stored as length 0. Such a
            // byte is left to stand for itself, as is one with an empty text.
            if (length == 0 || length > 255)
                return;
            // Points into the map's node, so the table may be used only while the map stays
            // unchanged.
            outTable.mText[b] = node->mValue.c_str();
            outTable.mLength[b] = static_cast<unsigned char>(length);
        });
}

} // namespace

// Builds the whole result apart from the buffer before storing it, so inText may be the buffer's
// own text. A null text on either side changes nothing, even when appending.
void CTextBuffer::RewriteEach(const EscapeTable& inTable, const char* inText, SInt64 inLength, bool inAppend)
{
    if (!mText || !inText)
        return;
    std::string result;
    SInt64 size = 0;
    // The first pass adds up the final size so that the result is allocated once: with a space
    // mapped to "%20", "a b" needs 1 + 3 + 1 = 5 bytes.
    for (SInt64 i = 0; i < inLength; ++i)
    {
        const auto b = static_cast<unsigned char>(inText[i]);
        size += inTable.mText[b] ? inTable.mLength[b] : 1;
    }
    result.reserve(std::size_t(size));
    for (SInt64 i = 0; i < inLength; ++i)
    {
        const auto b = static_cast<unsigned char>(inText[i]);
        if (inTable.mText[b])
            result.append(inTable.mText[b], inTable.mLength[b]);
        else
            result.push_back(inText[i]);
    }
    if (inAppend)
    {
        Append(std::string_view(result));
    }
    else
    {
        ReplaceStorageWith(result.data(), SInt64(result.size()));
        mName.Assign("");
    }
}

// ---------------------------------------------------------------- decoders

// The entity and form decoders read C strings. A page may hold NUL bytes, so each
// NUL-separated piece is decoded on its own, in place, and the pieces are moved
// together with their NULs between them: a NUL inside the text cuts nothing.
template <typename F> void CTextBuffer::DecodeEachPiece(F&& inDecode)
{
    // inDecode gets a piece and its length, rewrites it in place and returns the new length, which
    // must not exceed the old one or the next piece would be overwritten.
    if (!mText)
        return;
    SInt64 read = 0, write = 0;
    // The bound includes mLength, so the empty piece after a closing NUL is visited too. Form
    // decoding of "%41\0b" gives 'A' at 0, a NUL at 1 and 'b' moved from 4 to 2, hence length 3.
    while (read <= mLength)
    {
        char* piece = mText + read;
        const SInt64 length = SInt64(strnlen(piece, std::size_t(mLength - read)));
        const SInt64 decoded = SInt64(inDecode(piece, std::size_t(length)));
        if (write != read)
            std::memmove(mText + write, piece, std::size_t(decoded));
        write += decoded;
        read += length + 1;
        if (read <= mLength)
            mText[write++] = '\0';
    }
    mText[write] = '\0';
    mLength = write;
    mName.Assign("");
}

CTextBuffer& CTextBuffer::PercentDecode()
{
    if (mText)
    {
        mLength = SInt64(DecodePercentText(mText, mText, std::size_t(mLength)));
        mName.Assign("");
    }
    return *this;
}

CTextBuffer& CTextBuffer::FormDecode()
{
    DecodeEachPiece([](char* ioPiece, std::size_t inLength)
                    { return DecodeFormText(ioPiece, ioPiece, inLength); });
    return *this;
}

CTextBuffer& CTextBuffer::Decode(int inMode)
{
    if (inMode == 0)
        return PercentDecode();
    if (inMode == 1)
        return FormDecode();
    return *this;
}

CTextBuffer& CTextBuffer::FormDecodeKeepLineBreaks()
{
    // Must come before the decoding, which consumes the escapes. The match is exact: "%0d%0a" in
    // small letters is left for FormDecode.
    ReplaceAll("%0D%0A", "\r\n");
    return FormDecode();
}

CTextBuffer& CTextBuffer::FormDecodeLinesToCommas()
{
    ReplaceAll("%0D%0A", ",");
    return FormDecode();
}

CTextBuffer& CTextBuffer::EntityDecode()
{
    const CEntityTable* table = gAppGlobals ? gAppGlobals->mEntityTable : nullptr;
    if (table)
        DecodeEachPiece(
            [table](char* ioPiece, std::size_t)
            {
                table->Decode(ioPiece);
                return std::strlen(ioPiece);
            });
    return *this;
}

// ---------------------------------------------------------------- encoders

namespace
{
// The entity form of a text that may hold NUL bytes, piece by piece; false when
// there is no entity table.
bool EntityEncoded(const char* inText, SInt64 inLength, std::string& outText)
{
    // outText may be partly filled when this returns false, so callers use it only after true. The
    // text must have a NUL at inLength, since Encode and strlen read up to it.
    const CEntityTable* table = gAppGlobals ? gAppGlobals->mEntityTable : nullptr;
    if (!table || !inText)
        return false;
    for (SInt64 read = 0; read <= inLength;)
    {
        const char* piece = inText + read;
        const std::unique_ptr<char[]> encoded(table->Encode(piece));
        if (!encoded)
            return false;
        outText += encoded.get();
        read += SInt64(std::strlen(piece)) + 1;
        if (read <= inLength)
            outText.push_back('\0');
    }
    return true;
}
} // namespace

CTextBuffer& CTextBuffer::EntityEncode()
{
    std::string text;
    if (mText && EntityEncoded(mText, mLength, text))
    {
        ReplaceStorageWith(text.data(), SInt64(text.size()));
        mName.Assign("");
    }
    return *this;
}

CTextBuffer& CTextBuffer::AppendEntityEncoded(const char* inText)
{
    std::string text;
    if (mText && inText && EntityEncoded(inText, SInt64(std::strlen(inText)), text))
        Append(std::string_view(text));
    return *this;
}

CTextBuffer& CTextBuffer::URLEscape()
{
    RewriteEach(PercentTable<MustEscapeURLChar, '%'>(), mText, mLength, false);
    return *this;
}

CTextBuffer& CTextBuffer::URLEscapeStrict()
{
    RewriteEach(PercentTable<MustEscapeURLComponentChar, '%'>(), mText, mLength, false);
    return *this;
}

CTextBuffer& CTextBuffer::QuotedEscape()
{
    // Picks the same bytes as URLEscape; only the lead char differs.
    RewriteEach(PercentTable<MustEscapeURLChar, '='>(), mText, mLength, false);
    return *this;
}

CTextBuffer& CTextBuffer::FormEncode()
{
    if (!mText)
        return *this;
    EscapeTable table;
    FillFromCharCodeMap(table);
    RewriteEach(table, mText, mLength, false);
    // Must follow the rewrite: a '+' put in earlier would itself be looked up in the map and might
    // be replaced.
    return ReplaceChar(' ', '+');
}

CTextBuffer& CTextBuffer::AppendFormEncoded(const char* inText)
{
    if (!mText || !inText)
        return *this;
    // Encoded in a buffer of its own, because FormEncode rewrites a whole text and would change
    // what is already here.
    CTextBuffer encoded;
    encoded.Append(inText);
    encoded.FormEncode();
    return Append(encoded);
}

CTextBuffer& CTextBuffer::AppendURLEscapedStrict(const char* inText)
{
    if (inText)
        RewriteEach(PercentTable<MustEscapeURLComponentChar, '%'>(), inText, SInt64(std::strlen(inText)),
                    true);
    return *this;
}

// ---------------------------------------------------------------- HTML text

CTextBuffer& CTextBuffer::StripTags()
{
    if (!mText)
        return *this;
    // One pass: what lies between tags moves down over the deleted ones. Deleting
    // leaves the search at the byte after the '>', as in deleting tag by tag.
    SInt64 read = 0, write = 0;
    // Trace "a<b>c": '<' is at 1 and '>' at 3, so 'a' stays, read becomes 4, and the last move
    // takes 'c' and the NUL to 1, giving length 2. A '<' with no '>' after it stays with the rest
    // of the text.
    for (;;)
    {
        const char* open =
            static_cast<const char*>(std::memchr(mText + read, '<', std::size_t(mLength - read)));
        if (!open)
            break;
        const SInt64 lt = open - mText;
        const char* close =
            static_cast<const char*>(std::memchr(open + 1, '>', std::size_t(mLength - lt - 1)));
        if (!close)
            break;
        if (write != read)
            std::memmove(mText + write, mText + read, std::size_t(lt - read));
        write += lt - read;
        read = close - mText + 1;
    }
    if (write != read)
        std::memmove(mText + write, mText + read, std::size_t(mLength - read) + 1);
    mLength = write + (mLength - read);
    return *this;
}

CTextBuffer& CTextBuffer::BlankTagsAndEntities()
{
    // One space per byte keeps the length and all offsets. Either '>' or ';' ends a run, so
    // "a&lt;b" becomes 'a', four spaces and 'b'; a run that is not closed goes on to the end.
    bool inside = false;
    for (SInt64 i = 0; i < mLength; ++i)
    {
        char& c = mText[i];
        if (inside)
        {
            if (c == '>' || c == ';')
                inside = false;
            c = ' ';
        }
        else if (c == '<' || c == '&')
        {
            inside = true;
            c = ' ';
        }
    }
    return *this;
}

CTextBuffer& CTextBuffer::ReplaceNonAlphanumeric()
{
    for (SInt64 i = 0; i < mLength; ++i)
        if (!IsAsciiAlnum(mText[i]))
            mText[i] = ' ';
    return *this;
}

CTextBuffer& CTextBuffer::ReplaceNonPrintable()
{
    for (SInt64 i = 0; i < mLength; ++i)
    {
        const auto c = static_cast<unsigned char>(mText[i]);
        if (c < 0x20 || c > 0x7E)
            mText[i] = ' ';
    }
    return *this;
}

CTextBuffer& CTextBuffer::CollapseSpaces()
{
    SInt64 write = 0;
    // A run shrinks to one space, also at the start and end of the text; only ' ' counts.
    bool afterSpace = false;
    for (SInt64 read = 0; read < mLength; ++read)
    {
        const char c = mText[read];
        if (c == ' ' && afterSpace)
            continue;
        afterSpace = c == ' ';
        mText[write++] = c;
    }
    if (mText)
    {
        mText[write] = '\0';
        mLength = write;
    }
    return *this;
}
