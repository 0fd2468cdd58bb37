#pragma once
// Inputs that reach a fault whose mend is under way elsewhere: the targets that
// read property lists skip them, so a short run keeps looking for new faults
// instead of stopping at a known one each time. The kept crash input still
// replays (fuzz/<target>/regressions), disabled until the mend arrives.

#include <cstddef> // size_t
#include <cstdint>
#include <cstring>

namespace fuzz_support
{
// A property list that may hold a NUL inside a string or key: libplist asserts
// (plist_get_string_val) when such a string is read as a C text. For a binary
// list: an ASCII or UTF-16 string object with a NUL; for XML: any NUL byte.
inline bool HasStringWithNUL(const std::uint8_t* inData, std::size_t inSize)
{
    constexpr std::size_t kTrailer = 32;
    if (inSize < 8 || std::memcmp(inData, "bplist00", 8) != 0)
        return std::memchr(inData, 0, inSize) != nullptr;
    if (inSize < 8 + kTrailer)
        return false;
    const std::uint8_t* trailer = inData + inSize - kTrailer;
    auto number = [&](std::size_t inAt, std::size_t inBytes, std::uint64_t& outValue)
    {
        if (inBytes == 0 || inBytes > 8 || inAt > inSize || inBytes > inSize - inAt)
            return false;
        outValue = 0;
        for (std::size_t i = 0; i < inBytes; ++i)
            outValue = (outValue << 8) | inData[inAt + i];
        return true;
    };
    const std::size_t offsetSize = trailer[6];
    std::uint64_t objects = 0;
    std::uint64_t table = 0;
    if (!number(inSize - 24, 8, objects) || !number(inSize - 8, 8, table))
        return false;
    for (std::uint64_t i = 0; i < objects && i < inSize; ++i)
    {
        std::uint64_t at = 0;
        if (table > inSize || !number(std::size_t(table + i * offsetSize), offsetSize, at) || at >= inSize)
            continue;
        const std::uint8_t marker = inData[at];
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) // ASCII, UTF-16
            continue;
        std::uint64_t length = marker & 0x0F;
        std::size_t start = std::size_t(at) + 1;
        if (length == 0x0F)
        {
            // The length follows as an integer object: 0x1N, then 2^N bytes.
            if (start >= inSize || (inData[start] >> 4) != 0x1 || (inData[start] & 0x0F) > 3 ||
                !number(start + 1, std::size_t(1) << (inData[start] & 0x0F), length))
                continue;
            start += 1 + (std::size_t(1) << (inData[start] & 0x0F));
        }
        const std::uint64_t unit = kind == 0x6 ? 2 : 1;
        for (std::uint64_t c = 0; c < length && start + (c + 1) * unit <= inSize; ++c)
        {
            const std::uint8_t* character = inData + start + c * unit;
            if (character[0] == 0 && (unit == 1 || character[1] == 0))
                return true;
        }
    }
    return false;
}
} // namespace fuzz_support
