#pragma once
// The plain value types and error codes that the program's code takes from the
// Mac platform, defined here for Linux with the widths the stored formats use.

#include <cstdint>

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;
using Boolean = bool;
// One UTF-16 code unit.
using UniChar = char16_t;

using OSErr = SInt16;
using OSStatus = SInt32;
using OSType = UInt32;
using ResType = OSType;
using FourCharCode = OSType;
using MessageT = SInt32;
using CommandT = SInt32;

// File reference numbers are POSIX file descriptors here.
using FSIORefNum = int;

using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;

// A four-character code from its text, as the Mac compilers build 'abcd'.
constexpr OSType FOUR_CHAR_CODE(const char (&s)[5])
{
    return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) |
           OSType(UInt8(s[3]));
}

// OS error codes the foundation returns. The values are the platform's.
enum : OSErr
{
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    dirFulErr = -33,
    dskFulErr = -34,
    nsvErr = -35,
    ioErr = -36,
    bdNamErr = -37,
    fnOpnErr = -38,
    eofErr = -39,
    posErr = -40,
    tmfoErr = -42,
    fnfErr = -43,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    permErr = -54,
    wrPermErr = -61,
    dirNFErr = -120,
    userCanceledErr = -128,
    afpAccessDenied = -5000,
    afpObjectTypeErr = -5025,
    errFSNameTooLong = -1409,
    errFSNotAFolder = -1407,
    errFSOperationNotSupported = -1426, // e.g. a file system without user extended attributes
    notAFileErr = -1302,
    fsDataTooBigErr = -1310,   // a file too large to be taken whole
    errAECoercionFail = -1700, // a value that cannot be given in the type asked for
    unimpErr = -4,
};
