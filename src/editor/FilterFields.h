#pragma once
// How the filter panels show a filter set's fields as text and read them back:
// word lists as words joined by one space, size bounds in thousands of bytes,
// file types as their four characters.

#include "CFixedStringList.h"
#include "MacTypes.h"

#include <string>

namespace filter_fields
{
// The words joined by one space; never cut, so storing the text back keeps
// every word.
std::string JoinWords(const CFixedStringList& inWords);
// The list emptied, then each word of the text appended in order. Words are
// separated by spaces and by commas: the configuration file separates a
// list's items with commas, so a comma can never be part of a word.
void SplitWords(const std::string& inText, CFixedStringList& outWords);

// A size bound in bytes shown in thousands of bytes (truncated); -1 (no
// bound), or any negative value, shows an empty text.
std::string SizeText(SInt64 inBytes);
// The leading decimal number of the text times 1000; an empty text, or a
// negative number, is no bound (-1); text without a number reads as 0; a
// number too large to hold is held as the largest bound that is a multiple of
// 1000.
SInt64 SizeFromText(const std::string& inText);

// Each code's four characters (zero bytes left out) joined by one space.
std::string FileTypesText(const COSTypeList& inTypes);
// The list emptied, then each word of the text (split at spaces) becomes one
// code: its first four characters, a shorter word padded with zero bytes.
void FileTypesFromText(const std::string& inText, COSTypeList& outTypes);
} // namespace filter_fields
