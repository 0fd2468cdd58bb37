#pragma once
// CDataBuffer: a growable byte buffer with a read cursor, in which the fetch code
// collects and hands over fetched data. 16- and 32-bit values are stored and read
// in the machine's own byte order. A read that would pass the end of the data
// fails and reads nothing.

#include "CFBase.h"
#include "FSRef.h"
#include "MacMemory.h"
#include "MacTypes.h"

#include <vector>

// Releases the Core Foundation object the holder points at and empties the
// holder, so it cannot be released twice; nothing for a null or empty holder.
void ReleaseCFHolder(CFTypeRef* ioHolder);

class CDataBuffer
{
public:
    CDataBuffer() = default;
    // The whole file; empty when it cannot be read.
    explicit CDataBuffer(const FSRef& inFile);
    // A copy of the bytes; with inDispose set the pointer block is disposed afterwards.
    CDataBuffer(const void* inBytes, SInt64 inCount, bool inDispose = false);
    // A copy of the other's data; the cursor starts at 0.
    CDataBuffer(const CDataBuffer& inOther) : mData(inOther.mData) {}
    CDataBuffer& operator=(const CDataBuffer& inOther)
    {
        Assign(inOther);
        return *this;
    }
    ~CDataBuffer() = default;

    void Assign(const CDataBuffer& inOther);

    void AppendBytes(const void* inBytes, SInt64 inCount);
    void Append2(const void* inValue) { AppendBytes(inValue, 2); }
    void Append4(const void* inValue) { AppendBytes(inValue, 4); }
    void AppendHandle(Handle inHandle);
    void AppendData(const CDataBuffer& inOther);

    // Empties the data; the cursor keeps its value.
    void Clear() { mData.clear(); }
    SInt64 GetLength() const { return SInt64(mData.size()); }
    // Valid until the next change of the data.
    const char* GetBytePtr() const { return mData.data(); }
    char* GetBytePtr() { return mData.data(); }

    void SetCursor(SInt64 inOffset) { mCursor = inOffset; }
    SInt64 GetCursor() const { return mCursor; }
    // Each read copies its count of bytes at the cursor and moves the cursor past
    // them; false (nothing read, cursor unchanged) when they pass the end.
    bool ReadBytes(void* outBytes, SInt64 inCount);
    bool Read2(void* outValue) { return ReadBytes(outValue, 2); }
    bool Read4(void* outValue) { return ReadBytes(outValue, 4); }
    // A new handle of inCount bytes read at the cursor; null when they pass the end.
    bool ReadHandle(Handle* outHandle, SInt64 inCount);

    // A new pointer block holding every byte (the caller disposes of it); null when
    // memory runs out.
    Ptr CopyBytes() const;
    // A new handle holding every byte; false when the data is empty or memory runs out.
    bool CopyToHandle(Handle* outHandle) const;
    // The same through a new pointer block.
    bool CopyToPtr(Ptr* outPointer) const;

    // Appends every byte to the end of an existing file. Returns the error of
    // opening (fnfErr when it is missing), else of writing or closing.
    OSErr AppendToFile(const FSSpec& inFile) const;

private:
    std::vector<char> mData;
    SInt64 mCursor = 0;
};
