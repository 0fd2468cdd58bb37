#pragma once
// Offsets in program text (bytes of MacRoman, or of UTF-8 when the whole text is
// valid UTF-8) and in the toolkit's UTF-8 text (characters), both ways.

#include "MacTypes.h"

#include <string_view>

// The characters before byte inByte of the program text.
int CharacterOffset(std::string_view inProgramText, SInt64 inByte);
// The byte of the program text at character inCharacter.
SInt64 ProgramByteOffset(std::string_view inProgramText, int inCharacter);
