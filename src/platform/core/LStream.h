#pragma once
// The class library's stream: a byte sequence with a marker (the position of the
// next read or write). Derived streams supply the bytes through PutBytes and
// GetBytes; whole-block reads and writes throw LException when they cannot be
// completed (eofErr for a read past the end). Numbers go through the stream in
// big-endian byte order, the order of the files the program keeps.

#include "LException.h"
#include "MacTypes.h"

#include <cstddef> // size_t

enum class EStreamFrom
{
    Start,
    End,
    Marker
};

class LStream
{
public:
    LStream() = default;
    virtual ~LStream() = default;
    LStream(const LStream&) = delete;
    LStream& operator=(const LStream&) = delete;

    // Moves the marker; it never goes below 0 or past the end.
    virtual void SetMarker(SInt64 inOffset, EStreamFrom inFromWhere);
    SInt64 GetMarker() const { return mMarker; }
    virtual void SetLength(SInt64 inLength);
    SInt64 GetLength() const { return mLength; }
    bool AtEnd() const { return mMarker >= mLength; }

    // Write or read up to ioByteCount bytes at the marker and move it past them;
    // ioByteCount becomes the count done. Return noErr or the error that stopped them.
    virtual OSErr PutBytes(const void* inBuffer, SInt64& ioByteCount) = 0;
    virtual OSErr GetBytes(void* outBuffer, SInt64& ioByteCount) = 0;

    void WriteBlock(const void* inBuffer, SInt64 inByteCount);
    void ReadBlock(void* outBuffer, SInt64 inByteCount);

    LStream& operator<<(UInt8 inValue) { return WriteBigEndian(inValue, 1); }
    LStream& operator<<(UInt16 inValue) { return WriteBigEndian(inValue, 2); }
    LStream& operator<<(SInt16 inValue) { return WriteBigEndian(UInt16(inValue), 2); }
    LStream& operator<<(UInt32 inValue) { return WriteBigEndian(inValue, 4); }
    LStream& operator<<(SInt32 inValue) { return WriteBigEndian(UInt32(inValue), 4); }
    LStream& operator<<(bool inValue) { return WriteBigEndian(inValue ? 1 : 0, 1); }
    LStream& operator>>(UInt8& outValue) { return ReadInto(outValue); }
    LStream& operator>>(UInt16& outValue) { return ReadInto(outValue); }
    LStream& operator>>(SInt16& outValue) { return ReadInto(outValue); }
    LStream& operator>>(UInt32& outValue) { return ReadInto(outValue); }
    LStream& operator>>(SInt32& outValue) { return ReadInto(outValue); }
    LStream& operator>>(bool& outValue);

    // A length-prefixed string: its length byte, then that many bytes.
    void WritePString(ConstStr255Param inString);
    // Reads one into outString (256 bytes).
    void ReadPString(StringPtr outString);

protected:
    // For derived streams whose bytes change length.
    void SetMarkerAndLength(SInt64 inMarker, SInt64 inLength)
    {
        mMarker = inMarker;
        mLength = inLength;
    }

private:
    LStream& WriteBigEndian(UInt32 inValue, int inBytes);
    UInt32 ReadBigEndian(int inBytes);
    template <typename T> LStream& ReadInto(T& outValue)
    {
        outValue = T(ReadBigEndian(int(sizeof(T))));
        return *this;
    }

    SInt64 mMarker = 0;
    SInt64 mLength = 0;
};
