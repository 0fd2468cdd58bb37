/*
 * Reads and writes a byte vector at the stream's marker. Both calls move the marker by the bytes
 * transferred and report that count through ioByteCount.
 */
#include "LDataStream.h"

#include <algorithm>
#include <cstring>

LDataStream::LDataStream(std::vector<UInt8> inBytes) : mBytes(std::move(inBytes))
{
    SetMarkerAndLength(0, SInt64(mBytes.size()));
}

OSErr LDataStream::PutBytes(const void* inBuffer, SInt64& ioByteCount)
{
    if (ioByteCount < 0)
    {
        ioByteCount = 0;
        return paramErr;
    }
    const SInt64 marker = GetMarker();
    // Writing 4 bytes at marker 6 of an 8-byte stream grows it to 10; a write inside the existing
    // bytes keeps the size.
    if (marker + ioByteCount > SInt64(mBytes.size()))
        mBytes.resize(std::size_t(marker + ioByteCount));
    if (ioByteCount > 0)
        std::memcpy(mBytes.data() + marker, inBuffer, std::size_t(ioByteCount));
    SetMarkerAndLength(marker + ioByteCount, SInt64(mBytes.size()));
    return noErr;
}

OSErr LDataStream::GetBytes(void* outBuffer, SInt64& ioByteCount)
{
    if (ioByteCount < 0)
    {
        ioByteCount = 0;
        return paramErr;
    }
    const SInt64 marker = GetMarker();
    // Zero when the marker is past the end. With 10 bytes, marker 8 and a request for 4, 2 are
    // copied, the marker becomes 10 and eofErr is returned.
    const SInt64 available = std::max<SInt64>(0, SInt64(mBytes.size()) - marker);
    const SInt64 count = std::min(ioByteCount, available);
    if (count > 0)
        std::memcpy(outBuffer, mBytes.data() + marker, std::size_t(count));
    SetMarkerAndLength(marker + count, SInt64(mBytes.size()));
    const bool complete = count == ioByteCount;
    ioByteCount = count;
    return complete ? OSErr(noErr) : OSErr(eofErr);
}
