/*
 * Converts offsets between program bytes and toolkit characters, clamping out-of-range input to
 * the text's ends.
 */
#include "TextOffsets.h"

#include "TextEncoding.h"

#include <algorithm>

#include <glib.h>

int CharacterOffset(std::string_view inProgramText, SInt64 inByte)
{
    const SInt64 byte = std::clamp<SInt64>(inByte, 0, SInt64(inProgramText.size()));
    if (!IsValidUTF8(inProgramText))
        return int(byte); // MacRoman: a byte is a character
    // A character that inByte cuts through is not counted: byte 1 of a two-byte "é" gives 0.
    return int(g_utf8_strlen(inProgramText.data(), gssize(byte)));
}

SInt64 ProgramByteOffset(std::string_view inProgramText, int inCharacter)
{
    const int characters = std::max(0, inCharacter);
    if (!IsValidUTF8(inProgramText))
        return std::min<SInt64>(characters, SInt64(inProgramText.size()));
    const std::string text(inProgramText);
    const glong length = g_utf8_strlen(text.c_str(), gssize(text.size()));
    // GLib's walk does not stop at the text's end, so the count is capped first.
    const gchar* at = g_utf8_offset_to_pointer(text.c_str(), std::min<glong>(characters, length));
    return SInt64(at - text.c_str());
}
