/*
 * Hashes bytes with SHA-1 and turns a namespaced name into UUID text, with no input or output
 * beyond its arguments. Both public functions run a local hasher: bytes gather in a 64-byte block,
 * each full block is folded into five state words, and finishing pads the rest and writes the
 * state out. A hasher serves one message: add the pieces in order, then finish once.
 */
#include "NameUUID.h"

#include <cstddef> // size_t

namespace name_uuid
{
namespace
{
// inBits must be 1 to 31, since 0 would shift right by the full 32 bits, which is undefined.
constexpr std::uint32_t RotateLeft(std::uint32_t inValue, int inBits)
{
    return (inValue << inBits) | (inValue >> (32 - inBits));
}

// The URL namespace of RFC 4122, appendix C.
constexpr std::array<std::uint8_t, 16> kURLNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                                        0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

class CSHA1
{
public:
    // Pieces may be split anywhere: adding 16 bytes and then a name hashes the same as adding them
    // joined. On return mFill is below 64, so Finish has room for its marker byte.
    void Add(std::string_view inBytes)
    {
        for (const char c : inBytes)
        {
            mBlock[mFill++] = static_cast<std::uint8_t>(c);
            if (mFill == mBlock.size())
            {
                Compress();
                mFill = 0;
            }
        }
        mLength += inBytes.size();
    }

    std::array<std::uint8_t, 20> Finish()
    {
        const std::uint64_t bits = mLength * 8;
        mBlock[mFill++] = 0x80;
        // The last 8 bytes of the final block hold the bit length. A 55-byte message fills 56 with
        // its marker and fits; a 56-byte one reaches 57, so this block is zero-filled and the
        // length goes into another.
        if (mFill > 56)
        {
            while (mFill < mBlock.size())
                mBlock[mFill++] = 0;
            Compress();
            mFill = 0;
        }
        while (mFill < 56)
            mBlock[mFill++] = 0;
        for (int i = 7; i >= 0; --i)
            mBlock[mFill++] = static_cast<std::uint8_t>(bits >> (i * 8));
        Compress();
        std::array<std::uint8_t, 20> digest{};
        for (std::size_t i = 0; i < 5; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                digest[i * 4 + j] = static_cast<std::uint8_t>(mState[i] >> (24 - 8 * j));
        return digest;
    }

private:
    void Compress()
    {
        std::array<std::uint32_t, 80> w{};
        // Words are read high byte first, whatever the host's byte order.
        for (std::size_t i = 0; i < 16; ++i)
            w[i] = std::uint32_t(mBlock[i * 4]) << 24 | std::uint32_t(mBlock[i * 4 + 1]) << 16 |
                   std::uint32_t(mBlock[i * 4 + 2]) << 8 | std::uint32_t(mBlock[i * 4 + 3]);
        for (std::size_t i = 16; i < 80; ++i)
            w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        std::uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3], e = mState[4];
        for (std::size_t i = 0; i < 80; ++i)
        {
            std::uint32_t f = 0, k = 0;
            if (i < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = RotateLeft(b, 30);
            b = a;
            a = next;
        }
        mState[0] += a;
        mState[1] += b;
        mState[2] += c;
        mState[3] += d;
        mState[4] += e;
    }

    std::array<std::uint32_t, 5> mState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::array<std::uint8_t, 64> mBlock{};
    std::size_t mFill = 0;
    std::uint64_t mLength = 0;
};
} // namespace

std::array<std::uint8_t, 20> SHA1(std::string_view inBytes)
{
    CSHA1 hash;
    hash.Add(inBytes);
    return hash.Finish();
}

std::string URLNameUUIDText(std::string_view inName)
{
    CSHA1 hash;
    hash.Add(std::string_view(reinterpret_cast<const char*>(kURLNamespace.data()), kURLNamespace.size()));
    hash.Add(inName);
    // Only the first 16 of the 20 digest bytes reach the text.
    std::array<std::uint8_t, 20> bytes = hash.Finish();
    // The low four bits stay: 0x3A becomes 0x5A.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x50); // version 5
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i)
    {
        // Hyphens before these bytes group the digits 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}
} // namespace name_uuid
