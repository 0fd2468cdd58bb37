/*
 * Serves reads and writes from mData, an in-memory copy of the whole file, and touches the disk
 * only on opening and in Flush. PutBytes and SetLength keep the buffer's size equal to the
 * stream's length and set mChanged, which tells Flush whether there is anything to write. The
 * string methods put a counted format on top of this.
 */
#include "CFileStream.h"

#include "CInternetConfig.h"
#include "FileReferences.h"
#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace
{
constexpr OSType kDataFileType = FOUR_CHAR_CODE("DATA");
} // namespace

CFileStream::CFileStream(const FSRef& inFile) : mPath(inFile.mPath)
{
    struct stat info;
    // lstat does not follow links, so a link whose target is gone counts as existing and no file
    // is created for it.
    if (::lstat(mPath.c_str(), &info) != 0)
    {
        if (errno != ENOENT)
            throw LException(OSErrFromErrno(errno), __func__, __FILE__, __LINE__);
        FSRef created;
        const OSErr error =
            CreateFileAtPathWithTypeCreator(mPath.c_str(), kQuillfinCreator, kDataFileType, created);
        // Where the file system keeps no user attributes the file is made without its codes.
        if (error != noErr)
            throw LException(error, __func__, __FILE__, __LINE__);
    }
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    const OSErr error = ReadWholeFile(mPath, bytes, count);
    if (error != noErr)
        throw LException(error, __func__, __FILE__, __LINE__);
    mData.assign(bytes.get(), bytes.get() + count);
    SetMarkerAndLength(0, SInt64(mData.size()));
}

CFileStream::~CFileStream()
{
    // The error is reported and not thrown, since an exception leaving a destructor would end the
    // program.
    if (const OSErr error = Flush(); error != noErr)
        std::fprintf(stderr, "Quillfin: could not save %s (error %d)\n", mPath.c_str(), int(error));
}

OSErr CFileStream::Flush()
{
    if (!mChanged)
        return noErr;
    const OSErr error = WriteFileAtomically(mPath, mData.data(), mData.size());
    // The flag stays set after a failed write, so a later Flush or the destructor tries again.
    if (error == noErr)
        mChanged = false;
    return error;
}

void CFileStream::SetLength(SInt64 inLength)
{
    if (inLength < 0)
        inLength = 0;
    if (std::size_t(inLength) != mData.size())
        mChanged = true;
    mData.resize(std::size_t(inLength));
    LStream::SetLength(inLength);
}

OSErr CFileStream::PutBytes(const void* inBuffer, SInt64& ioByteCount)
{
    if (ioByteCount <= 0)
    {
        ioByteCount = 0;
        return noErr;
    }
    const std::size_t marker = std::size_t(GetMarker());
    const std::size_t end = marker + std::size_t(ioByteCount);
    // Writing inside the data overwrites it, and only the part past the end grows the buffer: 10
    // bytes at marker 4 of an 8-byte stream give a size of 14.
    if (end > mData.size())
        mData.resize(end);
    std::memcpy(mData.data() + marker, inBuffer, std::size_t(ioByteCount));
    mChanged = true;
    SetMarkerAndLength(SInt64(end), SInt64(mData.size()));
    return noErr;
}

OSErr CFileStream::GetBytes(void* outBuffer, SInt64& ioByteCount)
{
    const SInt64 available = GetLength() - GetMarker();
    const SInt64 wanted = ioByteCount < 0 ? 0 : ioByteCount;
    // A request past the end is cut to what is left: asking for 10 bytes with 6 remaining copies
    // 6, advances the marker by 6 and returns eofErr.
    ioByteCount = wanted < available ? wanted : available;
    if (ioByteCount > 0)
        std::memcpy(outBuffer, mData.data() + GetMarker(), std::size_t(ioByteCount));
    SetMarkerAndLength(GetMarker() + ioByteCount, GetLength());
    return ioByteCount == wanted ? noErr : eofErr;
}

CFileStream& CFileStream::WriteCString(const char* inText)
{
    const std::size_t length = inText ? std::strlen(inText) : 0;
    *this << UInt32(length);
    WriteBlock(inText, SInt64(length));
    return *this;
}

CFileStream& CFileStream::ReadCString(CFixedString256& outText)
{
    UInt32 count = 0;
    *this >> count;
    // Checked before anything is read, so a damaged count never makes a huge read.
    if (SInt64(count) > GetLength() - GetMarker())
        throw LException(eofErr, "ReadBlock", __FILE__, __LINE__);
    outText.AssignBytes(mData.data() + GetMarker(), count);
    // The marker advances by the full count even when the text was truncated; otherwise the next
    // read would start inside this string.
    SetMarker(SInt64(count), EStreamFrom::Marker);
    return *this;
}
