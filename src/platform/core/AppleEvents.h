#pragma once
// Apple-event descriptors, as far as the file layer takes them: a typed block of
// bytes. A file travels as its POSIX path ('fsrf', 'fss '), a file URL ('furl')
// or a path text ('utf8' in UTF-8, 'TEXT' as a program text).

#include "MacTypes.h"

#include <string>

using DescType = OSType;

inline constexpr DescType typeNull = FOUR_CHAR_CODE("null");
inline constexpr DescType typeFSRef = FOUR_CHAR_CODE("fsrf");
inline constexpr DescType typeFSS = FOUR_CHAR_CODE("fss ");
inline constexpr DescType typeFileURL = FOUR_CHAR_CODE("furl");
inline constexpr DescType typeUTF8Text = FOUR_CHAR_CODE("utf8");
inline constexpr DescType typeChar = FOUR_CHAR_CODE("TEXT");

struct AEDesc
{
    DescType descriptorType = typeNull;
    std::string dataHandle; // the descriptor's bytes
};
