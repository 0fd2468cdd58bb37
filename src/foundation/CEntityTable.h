#pragma once
// CEntityTable: HTML character entities of MacRoman characters, in both
// directions ('&' <-> "&amp;"). Its rows come from the shipped text resource
// "ISO8559": one row per line, the character (one MacRoman byte), a TAB, the
// named entity, a TAB, a second entity for the same character (its numeric form),
// then CR or LF. Both entities include the '&' and the ';'. At most 256 rows.
//
// The settings object builds one table at start-up (LoadEntityTable) and keeps it
// in gAppGlobals->mEntityTable; without the resource the pointer is null and every
// user leaves its text unchanged.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <string_view>

class CEntityTable
{
public:
    struct Row
    {
        const char* mEntity;       // named entity, "&eacute;"
        const char* mCharacter;    // the character's text, normally one byte
        const char* mSecondEntity; // another entity for it, "&#233;"
        SInt16 mEntityLength;
        SInt16 mSecondEntityLength;
    };
    static constexpr SInt32 kRowCapacity = 256;

    // Builds the table from a NUL-terminated text, which is copied.
    explicit CEntityTable(const char* inText);
    ~CEntityTable();
    CEntityTable(const CEntityTable&) = delete;
    CEntityTable& operator=(const CEntityTable&) = delete;

    // The character text of the row whose entity (searched first, last row first)
    // or else second entity equals inEntity exactly (case-sensitive); null when none.
    const char* FindCharacter(std::string_view inEntity) const;
    // The named entity of the last row whose character is exactly this byte, or null.
    const char* FindEntity(char inCharacter) const;

    // Replaces, in place and in one pass, every entity the table knows (an '&', at
    // most 14 characters and a ';') by its character; any other entity, numeric
    // ones the table lacks included ("&#65;"), stays as written. The text only
    // shrinks; a decoded '&' is never decoded again.
    void Decode(char* ioText) const;
    // A new NUL-terminated text (delete it with delete[]) in which every character
    // that has an entity is replaced by it.
    char* Encode(const char* inText) const;
    // The same into a caller's buffer of inCapacity bytes: replacements that do not
    // fit whole are left out, and the text ends there. Returns the length written.
    std::size_t EncodeInto(const char* inText, char* outText, std::size_t inCapacity) const;

    SInt32 RowCount() const { return mRowCount; }
    const Row& RowAt(SInt32 inIndex) const { return mRows[inIndex]; }
    SInt16 LongestEntityLength() const { return mLongestEntityLength; }

private:
    char* mText = nullptr; // the table's own copy; the rows point into it
    Row mRows[kRowCapacity] = {};
    SInt32 mRowCapacity = kRowCapacity;
    SInt32 mRowCount = 0;
    SInt16 mLongestEntityLength = 0;
    // The row each byte encodes as (-1: none), so encoding looks nothing up.
    SInt16 mEntityRowOfByte[256];
};

// The entity table built from the resource "ISO8559", or null when it is missing.
CEntityTable* LoadEntityTable();

// The contents of the text resource of that name as a new NUL-terminated text
// (delete[] it), or null. Resources are files of the resource folder (Bundle.h);
// the resource file reference number has no meaning here and is ignored.
char* LoadTextResource(const char* inName, SInt16 inResourceFile = 0);

// Replaces the single character at inPosition of inText by inReplacement, moving
// the rest (with its NUL) right. False, and nothing changed, when the text's length
// plus the replacement's would exceed inCapacity.
bool ReplaceCharWithText(char* ioText, const char* inReplacement, std::size_t inPosition,
                         std::size_t inCapacity);

// The application's entity table applied in place to a fixed-capacity text; each
// does nothing when the application has no table.
void DecodeEntitiesInPlace(char* ioText);
void EncodeEntitiesInPlace(char* ioText, std::size_t inCapacity);
