#include "CLDynamicBuffer.h"

#include "CTextBuffer.h"
#include "FileSystem.h"
#include "Folders.h"
#include "LException.h"
#include "LFile.h"
#include "LStream.h"
#include "PosixIO.h"
#include "TextConversions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdlib.h> // mkostemp
#include <sys/statvfs.h>
#include <unistd.h>

SInt64 CLDynamicBuffer::DiskReserve(SInt64 inFileSystemBytes)
{
    const SInt64 share = inFileSystemBytes / 20;
    return share < kMaxDiskReserve ? share : kMaxDiskReserve;
}

namespace
{
// Whether inGrowth more bytes in the file leave its file system its reserve.
// A file system that cannot tell its room is taken at its word.
bool LeavesReserve(int inFile, SInt64 inGrowth)
{
    struct statvfs room;
    if (inGrowth <= 0 || ::fstatvfs(inFile, &room) != 0 || room.f_blocks == 0)
        return true;
    const SInt64 unit = SInt64(room.f_frsize ? room.f_frsize : room.f_bsize);
    const SInt64 total = SInt64(room.f_blocks) * unit;
    const SInt64 free = SInt64(room.f_bavail) * unit;
    return free - inGrowth >= CLDynamicBuffer::DiskReserve(total);
}
} // namespace

CLDynamicBuffer::CLDynamicBuffer(SInt64 inSpillSize) : mSpillSize(inSpillSize > 0 ? inSpillSize : 1) {}

CLDynamicBuffer::CLDynamicBuffer(const CLDynamicBuffer& inOriginal) : mSpillSize(inOriginal.mSpillSize)
{
    if (const OSErr err = ConcatenateBuffer(inOriginal))
        Throw_(err);
}

CLDynamicBuffer& CLDynamicBuffer::operator=(const CLDynamicBuffer& inOther)
{
    if (this == &inOther)
        return *this;
    Clear();
    if (const OSErr err = ConcatenateBuffer(inOther))
        Throw_(err);
    return *this;
}

CLDynamicBuffer::CLDynamicBuffer(CLDynamicBuffer&& ioOther) noexcept : mSpillSize(ioOther.mSpillSize)
{
    TakeFrom(ioOther);
}

CLDynamicBuffer& CLDynamicBuffer::operator=(CLDynamicBuffer&& ioOther) noexcept
{
    if (this != &ioOther)
    {
        Clear();
        TakeFrom(ioOther);
    }
    return *this;
}

CLDynamicBuffer::~CLDynamicBuffer()
{
    Clear();
}

void CLDynamicBuffer::TakeFrom(CLDynamicBuffer& ioOther) noexcept
{
    mMemory.swap(ioOther.mMemory);
    mLength = ioOther.mLength;
    mFile = std::move(ioOther.mFile);
    mFilePath.swap(ioOther.mFilePath);
    mReservedTo = ioOther.mReservedTo;
    ioOther.mLength = 0;
    ioOther.mReservedTo = 0;
    ioOther.mFilePath.clear();
}

void CLDynamicBuffer::Clear() noexcept
{
    std::vector<char>().swap(mMemory);
    mLength = 0;
    mReservedTo = 0;
    if (mFile.IsOpen())
    {
        (void)mFile.Close();
        if (!mFilePath.empty())
            ::unlink(mFilePath.c_str());
        mFilePath.clear();
    }
}

OSErr CLDynamicBuffer::MoveBackingFile(int inFolder, const char* inName)
{
    if (!mFile.IsOpen() || mFilePath.empty())
        return fnfErr;
    if (::renameat(AT_FDCWD, mFilePath.c_str(), inFolder, inName) != 0)
        return OSErrFromErrno(errno);
    mFilePath.clear();
    return noErr;
}

// Moves the content into a new backing file before it grows to inNeededLength.
OSErr CLDynamicBuffer::Spill(SInt64 inNeededLength)
{
    std::string path;
    CFileDescriptor file;
    for (;;)
    {
        const std::string folder = mSpillFolder.empty() ? FolderPath(kTemporaryFolderType) : mSpillFolder;
        if (folder.empty())
            return dirNFErr;
        // Hidden in a download folder, which the user browses.
        path = JoinPath(folder, mSpillFolder.empty() ? "body-XXXXXX" : ".quillfin-body-XXXXXX");
        // mkostemp makes the file with mode 0600 whatever the umask.
        file = CFileDescriptor(::mkostemp(path.data(), O_CLOEXEC));
        if (file.IsOpen())
            break;
        // A download folder the first save has not made yet (or one that went
        // away): the body goes to the temporary folder.
        if (errno != ENOENT || mSpillFolder.empty())
            return OSErrFromErrno(errno);
        mSpillFolder.clear();
    }
    // A body never takes the file system's last room (see DiskReserve).
    if (!LeavesReserve(file.Get(), inNeededLength))
    {
        ::unlink(path.c_str());
        return dskFulErr;
    }
    // Reserving the space up front turns a full disk into an error here rather
    // than in the middle of a transfer; file systems that cannot reserve skip it.
    SInt64 reserved = inNeededLength;
    if (::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, off_t(inNeededLength)) != 0)
    {
        if (errno != EOPNOTSUPP && errno != ENOSYS)
        {
            const OSErr err = OSErrFromErrno(errno);
            ::unlink(path.c_str());
            return err;
        }
        reserved = 0;
    }
    mFile = std::move(file);
    mFilePath = std::move(path);
    mReservedTo = reserved;
    const SInt64 memoryLength = mLength;
    mLength = 0;
    if (const OSErr err = AppendToFile(mMemory.data(), memoryLength))
    {
        (void)mFile.Close();
        ::unlink(mFilePath.c_str());
        mFilePath.clear();
        mReservedTo = 0;
        mLength = memoryLength;
        return err;
    }
    std::vector<char>().swap(mMemory);
    return noErr;
}

OSErr CLDynamicBuffer::AppendToFile(const void* inBytes, SInt64 inCount)
{
    // Only bytes past what the file already holds or reserved take new room.
    const SInt64 end = mLength + inCount;
    if (end > mReservedTo && !LeavesReserve(mFile.Get(), end - std::max(mReservedTo, mLength)))
        return dskFulErr;
    const char* p = static_cast<const char*>(inBytes);
    SInt64 done = 0;
    while (done < inCount)
    {
        const ssize_t written =
            ::pwrite(mFile.Get(), p + done, std::size_t(inCount - done), off_t(mLength + done));
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            const OSErr err = OSErrFromErrno(errno);
            // Bytes past the old end are not content: the file keeps its old length.
            CutBackTo(mLength);
            return err;
        }
        done += written;
    }
    mLength += inCount;
    return noErr;
}

OSErr CLDynamicBuffer::ConcatenateBuffer(const void* inBytes, SInt64 inCount)
{
    if (inCount <= 0)
        return noErr;
    if (!inBytes)
        return paramErr;
    if (!mFile.IsOpen() && mLength + inCount > mSpillSize)
        if (const OSErr err = Spill(mLength + inCount))
            return err;
    if (mFile.IsOpen())
        return AppendToFile(inBytes, inCount);
    try
    {
        const char* bytes = static_cast<const char*>(inBytes);
        // The memory grows by doubling, but never past the spill size: a vector left
        // to double would reserve up to twice that before the body spills.
        const std::size_t needed = mMemory.size() + std::size_t(inCount);
        if (needed > mMemory.capacity())
            mMemory.reserve(std::min(std::max(needed, 2 * mMemory.capacity()), std::size_t(mSpillSize)));
        mMemory.insert(mMemory.end(), bytes, bytes + inCount);
    }
    catch (const std::bad_alloc&)
    {
        return memFullErr;
    }
    mLength += inCount;
    return noErr;
}

OSErr CLDynamicBuffer::ConcatenateBuffer(const CLDynamicBuffer& inOther)
{
    const SInt64 count = inOther.mLength;
    if (count <= 0)
        return noErr;
    if (&inOther == this && !mFile.IsOpen())
    {
        // The bytes to append live in the vector that grows: copy them first.
        const std::vector<char> copy(mMemory);
        return ConcatenateBuffer(copy.data(), count);
    }
    if (!mFile.IsOpen() && mLength + count > mSpillSize)
        if (const OSErr err = Spill(mLength + count))
            return err;
    const SInt64 oldLength = mLength;
    OSErr appendErr = noErr;
    // Reading this buffer's own file stops at its old end, so a self-append
    // copies the content once.
    SInt64 left = count;
    const OSErr readErr = inOther.ForEachBlock(
        [&](const char* inBytes, SInt64 inCount)
        {
            const SInt64 n = std::min(inCount, left);
            appendErr = ConcatenateBuffer(inBytes, n);
            left -= n;
            return appendErr == noErr && left > 0;
        });
    if (readErr || appendErr)
    {
        CutBackTo(oldLength);
        return readErr ? readErr : appendErr;
    }
    return noErr;
}

OSErr CLDynamicBuffer::ConcatenateStream(LStream& inStream, SInt64 inLength)
{
    const SInt64 available = inStream.GetLength() - inStream.GetMarker();
    const SInt64 count = inLength < 0 ? available : inLength;
    if (count > available)
        return eofErr;
    if (count == 0)
        return noErr;
    if (!mFile.IsOpen() && mLength + count > mSpillSize)
        if (const OSErr err = Spill(mLength + count))
            return err;
    const SInt64 oldLength = mLength;
    std::vector<char> block;
    try
    {
        block.resize(std::size_t(std::min(count, kBlockSize)));
    }
    catch (const std::bad_alloc&)
    {
        return memFullErr;
    }
    for (SInt64 left = count; left > 0;)
    {
        SInt64 got = std::min(left, kBlockSize);
        OSErr err = inStream.GetBytes(block.data(), got);
        if (err == noErr && got <= 0)
            err = eofErr;
        if (err == noErr)
            err = ConcatenateBuffer(block.data(), got);
        if (err != noErr)
        {
            CutBackTo(oldLength);
            return err;
        }
        left -= got;
    }
    return noErr;
}

void CLDynamicBuffer::CutBackTo(SInt64 inLength) noexcept
{
    mLength = inLength;
    if (mFile.IsOpen()) [[maybe_unused]]
        const int ignored = ::ftruncate(mFile.Get(), off_t(inLength));
    else
        mMemory.resize(std::size_t(inLength));
}

OSErr CLDynamicBuffer::ReadFileBlock(SInt64 inOffset, char* outBytes, SInt64 inCount) const
{
    SInt64 done = 0;
    while (done < inCount)
    {
        const ssize_t got =
            ::pread(mFile.Get(), outBytes + done, std::size_t(inCount - done), off_t(inOffset + done));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return OSErrFromErrno(errno);
        }
        if (got == 0)
            return eofErr; // the file was cut behind our back
        done += got;
    }
    return noErr;
}

OSErr CLDynamicBuffer::ReadBytes(SInt64 inOffset, void* outBytes, SInt64 inCount) const
{
    if (inCount < 0 || inOffset < 0 || inOffset > mLength || inCount > mLength - inOffset)
        return eofErr;
    if (inCount == 0)
        return noErr;
    if (mFile.IsOpen())
        return ReadFileBlock(inOffset, static_cast<char*>(outBytes), inCount);
    std::memcpy(outBytes, mMemory.data() + inOffset, std::size_t(inCount));
    return noErr;
}

bool CLDynamicBuffer::CopyToHandle(Handle* outHandle) const
{
    if (!outHandle)
        return false;
    *outHandle = nullptr;
    Handle handle = NewHandle(mLength);
    if (!handle)
        return false;
    if (ReadBytes(0, *handle, mLength) != noErr)
    {
        DisposeHandle(handle);
        return false;
    }
    *outHandle = handle;
    return true;
}

bool CLDynamicBuffer::CopyToNewPtr(Ptr* outPointer) const
{
    if (!outPointer)
        return false;
    *outPointer = nullptr;
    Ptr block = NewPtr(mLength);
    if (!block)
        return false;
    if (ReadBytes(0, block, mLength) != noErr)
    {
        DisposePtr(block);
        return false;
    }
    *outPointer = block;
    return true;
}

OSErr CLDynamicBuffer::CopyToText(CTextBuffer& outText) const
{
    if (!mFile.IsOpen())
    {
        outText.AssignBytes(mMemory.data(), mLength);
        return noErr;
    }
    FSRef ref;
    if (!GetFileRef(ref))
        return fnfErr;
    return outText.LoadFile(ref);
}

bool CLDynamicBuffer::ContainsNoCase(const char* inPattern) const
{
    // As in the text buffer's searches, an empty pattern is never found.
    if (!inPattern || !*inPattern || mLength == 0)
        return false;
    const std::size_t patternLength = std::strlen(inPattern);
    if (!mFile.IsOpen())
        return FindNoCase(mMemory.data(), mMemory.size(), inPattern, patternLength) != nullptr;
    // Each block is searched together with the last patternLength - 1 bytes of the
    // one before, so a match across a block boundary is found.
    const std::size_t overlap = patternLength - 1;
    std::vector<char> window;
    bool found = false;
    const OSErr err = ForEachBlock(
        [&](const char* inBytes, SInt64 inCount)
        {
            const std::size_t keep = std::min(window.size(), overlap);
            window.erase(window.begin(), window.end() - std::ptrdiff_t(keep));
            window.insert(window.end(), inBytes, inBytes + inCount);
            found = FindNoCase(window.data(), window.size(), inPattern, patternLength) != nullptr;
            return !found;
        });
    return err == noErr && found;
}

OSErr CLDynamicBuffer::WriteToFile(FSIORefNum inFile) const
{
    if (inFile < 0)
        return fnOpnErr;
    OSErr writeErr = noErr;
    const OSErr readErr = ForEachBlock(
        [&](const char* inBytes, SInt64 inCount)
        {
            writeErr = WriteAll(inFile, inBytes, std::size_t(inCount));
            return writeErr == noErr;
        });
    return readErr ? readErr : writeErr;
}

OSErr CLDynamicBuffer::WriteToFile(const LFile& inFile) const
{
    return WriteToFile(inFile.GetDataForkRefNum());
}

bool CLDynamicBuffer::GetFileSpec(FSSpec& outSpec) const
{
    if (!mFile.IsOpen())
        return false;
    outSpec.mParent = ParentPath(mFilePath);
    outSpec.mName = std::string(LastPathComponent(mFilePath));
    return true;
}

bool CLDynamicBuffer::GetFileRef(FSRef& outRef) const
{
    if (!mFile.IsOpen())
        return false;
    outRef.mPath = mFilePath;
    return true;
}
