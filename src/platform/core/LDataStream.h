#pragma once
// A stream over bytes held in memory: the form a window description takes when
// the reanimator reads it. Reads past the end stop at the end (ReadBlock throws
// eofErr); writes grow the bytes.

#include "LStream.h"

#include <vector>

class LDataStream : public LStream
{
public:
    LDataStream() = default;
    explicit LDataStream(std::vector<UInt8> inBytes);

    OSErr PutBytes(const void* inBuffer, SInt64& ioByteCount) override;
    OSErr GetBytes(void* outBuffer, SInt64& ioByteCount) override;

    const std::vector<UInt8>& GetBytes() const { return mBytes; }

private:
    std::vector<UInt8> mBytes;
};
