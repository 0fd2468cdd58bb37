#pragma once
// The character-code table: for each MacRoman character from 0x20 to 0xFF, the
// code (code page 1252) it is sent as in a URL or a form, and its percent escape
// ("%E9"). The settings object builds two maps from it at construction: character
// to escape (mCharCodeMap) and code to character (mCodeCharMap).

#include "CAppGlobals.h"
#include "MacTypes.h"

struct CharCodeRow
{
    char mCharacter;     // the MacRoman character (a space in the row of 0x7F)
    SInt32 mCode;        // 32: not escaped
    const char* mEscape; // "" when not escaped, else "%" and two upper-case hex digits
};

inline constexpr int kCharCodeTableRows = 224;
extern const CharCodeRow kCharCodeTable[kCharCodeTableRows];

// Fills both maps from the table in its order; an entry already present is kept,
// so 0x7F gets no escape and code 32 decodes to a space.
void BuildCharCodeMaps(CCharCodeMap& ioCharCodeMap, CCodeCharMap& ioCodeCharMap);

// The application's maps (those of gAppGlobals once built, else ones built from
// the table on first use), for the encoders and decoders.
const CCharCodeMap& ApplicationCharCodeMap();
const CCodeCharMap& ApplicationCodeCharMap();
