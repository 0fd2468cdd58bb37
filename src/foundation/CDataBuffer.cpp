/*
 * Collects bytes in a vector and hands them out through a cursor or as newly allocated blocks.
 * Appending goes through AppendBytes and leaves the cursor alone; reads check the whole range
 * before they copy or move it. The copying methods ignore the cursor and take all the data.
 */
#include "CDataBuffer.h"

#include "CoreFoundation.h"
#include "FileSystem.h"
#include "PosixIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

void ReleaseCFHolder(CFTypeRef* ioHolder)
{
    if (!ioHolder || !*ioHolder)
        return;
    CFRelease(*ioHolder);
    *ioHolder = nullptr;
}

CDataBuffer::CDataBuffer(const FSRef& inFile)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(inFile.mPath, bytes, count) == noErr)
        mData.assign(bytes.get(), bytes.get() + count);
}

CDataBuffer::CDataBuffer(const void* inBytes, SInt64 inCount, bool inDispose)
{
    AppendBytes(inBytes, inCount);
    // Disposal must follow the append, which copies from this block.
    if (inDispose)
        DisposePtr(static_cast<Ptr>(const_cast<void*>(inBytes)));
}

void CDataBuffer::Assign(const CDataBuffer& inOther)
{
    if (this != &inOther)
        mData = inOther.mData;
    // The cursor returns to 0 even on self-assignment, where the data is kept.
    mCursor = 0;
}

void CDataBuffer::AppendBytes(const void* inBytes, SInt64 inCount)
{
    if (!inBytes || inCount <= 0)
        return;
    const char* bytes = static_cast<const char*>(inBytes);
    mData.insert(mData.end(), bytes, bytes + inCount);
}

void CDataBuffer::AppendHandle(Handle inHandle)
{
    if (inHandle)
        AppendBytes(*inHandle, GetHandleSize(inHandle));
}

void CDataBuffer::AppendData(const CDataBuffer& inOther)
{
    if (this == &inOther)
    {
        // Inserting a vector's own range into itself is not allowed.
        const std::vector<char> copy(mData);
        AppendBytes(copy.data(), SInt64(copy.size()));
        return;
    }
    AppendBytes(inOther.mData.data(), inOther.GetLength());
}

bool CDataBuffer::ReadBytes(void* outBytes, SInt64 inCount)
{
    // The cursor can lie outside the data after SetCursor or Clear, so it is checked first.
    // Comparing with the remaining length avoids an overflowing sum: with 10 bytes and the cursor
    // at 8, a count of 3 exceeds 2 and fails.
    if (inCount < 0 || mCursor < 0 || mCursor > GetLength() || inCount > GetLength() - mCursor)
        return false;
    if (inCount > 0)
        std::memcpy(outBytes, mData.data() + mCursor, std::size_t(inCount));
    mCursor += inCount;
    return true;
}

bool CDataBuffer::ReadHandle(Handle* outHandle, SInt64 inCount)
{
    *outHandle = nullptr;
    if (inCount < 0 || mCursor < 0 || mCursor > GetLength() || inCount > GetLength() - mCursor)
        return false;
    Handle handle = NewHandle(inCount);
    // A failed allocation leaves the cursor in place, so the same read can be tried again.
    if (!handle)
        return false;
    if (inCount > 0)
        std::memcpy(*handle, mData.data() + mCursor, std::size_t(inCount));
    mCursor += inCount;
    *outHandle = handle;
    return true;
}

Ptr CDataBuffer::CopyBytes() const
{
    // An empty buffer still asks for a zero-length block here, whereas CopyToHandle reports false.
    Ptr copy = NewPtr(GetLength());
    if (copy && !mData.empty())
        std::memcpy(copy, mData.data(), mData.size());
    return copy;
}

bool CDataBuffer::CopyToHandle(Handle* outHandle) const
{
    *outHandle = nullptr;
    if (mData.empty())
        return false;
    *outHandle = NewHandleFromData(mData.data(), GetLength());
    return *outHandle != nullptr;
}

bool CDataBuffer::CopyToPtr(Ptr* outPointer) const
{
    *outPointer = nullptr;
    // The data passes through a temporary handle, which is disposed of whether or not the pointer
    // block could be allocated.
    Handle handle = nullptr;
    if (!CopyToHandle(&handle))
        return false;
    *outPointer = NewPtr(GetLength());
    if (*outPointer)
        std::memcpy(*outPointer, *handle, mData.size());
    DisposeHandle(handle);
    return *outPointer != nullptr;
}

OSErr CDataBuffer::AppendToFile(const FSSpec& inFile) const
{
    const std::string path = inFile.mParent + "/" + inFile.mName;
    // Without O_CREAT a missing file is an error, and O_APPEND puts each write at the current end
    // of the file.
    CFileDescriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!file.IsOpen())
        return OSErrFromErrno(errno);
    const OSErr result = WriteAll(file.Get(), mData.data(), mData.size());
    // Closing can report a late write error, so its result counts, but an earlier write error
    // takes precedence.
    const OSErr closed = file.Close();
    return result != noErr ? result : closed;
}
