/*
 * Recognises picture files by comparing their leading bytes with fixed signatures, on a buffer or
 * on the first 16 bytes of a file.
 */
#include "PictureSignatures.h"

#include "PosixIO.h"

#include <cstring>

#include <fcntl.h>

bool StartsLikeAPicture(const UInt8* inBytes, std::size_t inCount)
{
    // The length test comes first, so memcmp cannot read past a short buffer. WEBP is compared at
    // offset 8, after RIFF and its four size bytes, and so needs 12 bytes.
    auto startsWith = [&](const char* inMagic, std::size_t inLength, std::size_t inAt = 0)
    { return inCount >= inAt + inLength && std::memcmp(inBytes + inAt, inMagic, inLength) == 0; };
    // NOLINTBEGIN(bugprone-string-literal-with-embedded-nul): magic numbers, compared by length
    return startsWith("\x89PNG", 4) || startsWith("\xFF\xD8\xFF", 3) || startsWith("GIF8", 4) ||
           startsWith("II*\0", 4) || startsWith("MM\0*", 4) || startsWith("BM", 2) ||
           (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) || startsWith("\0\0\1\0", 4) ||
           startsWith("%PDF-", 5);
    // NOLINTEND(bugprone-string-literal-with-embedded-nul)
}

bool FileStartsLikeAPicture(const std::string& inPath)
{
    const CFileDescriptor file(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC));
    UInt8 head[16];
    std::size_t count = 0;
    // Passing count instead of 16 keeps unfilled bytes of head out of the comparison.
    return file.IsOpen() && ReadFully(file.Get(), head, sizeof head, count) == noErr &&
           StartsLikeAPicture(head, count);
}
