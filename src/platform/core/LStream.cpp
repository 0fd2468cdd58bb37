/*
 * Implements the marker and whole-block half of the stream on top of the derived class's PutBytes
 * and GetBytes. Numbers and strings all pass through WriteBlock and ReadBlock, so a short transfer
 * surfaces as an LException whatever was being moved.
 */
#include "LStream.h"

void LStream::SetMarker(SInt64 inOffset, EStreamFrom inFromWhere)
{
    SInt64 marker = inOffset;
    if (inFromWhere == EStreamFrom::End)
        marker = mLength + inOffset;
    else if (inFromWhere == EStreamFrom::Marker)
        marker = mMarker + inOffset;
    // With length 100, End and -10 give 90, while End and -200 give -100 and are pinned to 0.
    if (marker < 0)
        marker = 0;
    if (marker > mLength)
        marker = mLength;
    mMarker = marker;
}

void LStream::SetLength(SInt64 inLength)
{
    mLength = inLength < 0 ? 0 : inLength;
    // Shrinking below the marker pulls it back to the new end.
    if (mMarker > mLength)
        mMarker = mLength;
}

void LStream::WriteBlock(const void* inBuffer, SInt64 inByteCount)
{
    SInt64 count = inByteCount;
    const OSErr error = PutBytes(inBuffer, count);
    if (error != noErr || count != inByteCount)
        throw LException(error != noErr ? error : SInt32(ioErr), "WriteBlock", __FILE__, __LINE__);
}

void LStream::ReadBlock(void* outBuffer, SInt64 inByteCount)
{
    SInt64 count = inByteCount;
    const OSErr error = GetBytes(outBuffer, count);
    // A short count without an error also throws, as eofErr.
    if (error != noErr || count != inByteCount)
        throw LException(error != noErr ? error : SInt32(eofErr), "ReadBlock", __FILE__, __LINE__);
}

LStream& LStream::operator>>(bool& outValue)
{
    outValue = ReadBigEndian(1) != 0;
    return *this;
}

void LStream::WritePString(ConstStr255Param inString)
{
    WriteBlock(inString, SInt64(inString[0]) + 1);
}

void LStream::ReadPString(StringPtr outString)
{
    ReadBlock(outString, 1);
    ReadBlock(outString + 1, outString[0]);
}

LStream& LStream::WriteBigEndian(UInt32 inValue, int inBytes)
{
    UInt8 bytes[4];
    // Highest byte first: 0x1234 in 2 bytes gives 0x12, then 0x34. inBytes must not exceed 4, the
    // size of the buffer.
    for (int i = 0; i < inBytes; ++i)
        bytes[i] = UInt8(inValue >> (8 * (inBytes - 1 - i)));
    WriteBlock(bytes, inBytes);
    return *this;
}

UInt32 LStream::ReadBigEndian(int inBytes)
{
    UInt8 bytes[4];
    ReadBlock(bytes, inBytes);
    UInt32 value = 0;
    for (int i = 0; i < inBytes; ++i)
        value = (value << 8) | bytes[i];
    return value;
}
