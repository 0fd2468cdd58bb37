#pragma once
// CLDynamicBuffer: the growable byte buffer that holds a fetched body. Bytes are
// kept as they came (a NUL among them cuts nothing) and every size is 64-bit.
//
// Small bodies live in memory. When the content would grow past the spill size
// (64 MB unless the constructor says otherwise) it moves to a backing file, a
// temporary file of mode 0600 in the program's private temporary folder (or the
// folder the owner names), and
// further bytes are appended there; memory never holds more than the spill size.
// The backing file is removed when the buffer is cleared or destroyed. A
// backing file never takes its file system's last room: an append that would
// leave less free than the reserve (DiskReserve) fails with dskFulErr, so an
// endless body stops while the disk still has room for everything else.
//
// Operations that can fail return the platform's OS error (noErr = 0) and leave
// the content as it was. A buffer has no lock: one thread uses it at a time.

#include "FSRef.h"
#include "MacMemory.h"
#include "MacTypes.h"
#include "PosixIO.h"

#include <string>
#include <string_view>
#include <vector>

class CTextBuffer;
class LFile;
class LStream;

class CLDynamicBuffer
{
public:
    static constexpr SInt64 kDefaultSpillSize = SInt64(64) * 1024 * 1024;
    static constexpr SInt64 kMaxDiskReserve = SInt64(1024) * 1024 * 1024;
    // The room a backing file leaves free on a file system of that size: 5% of
    // it, at most kMaxDiskReserve.
    static SInt64 DiskReserve(SInt64 inFileSystemBytes);

    explicit CLDynamicBuffer(SInt64 inSpillSize = kDefaultSpillSize);
    // Copies the content (into a backing file of its own when the original has
    // one). Throws LException with the error when the copy cannot be made.
    CLDynamicBuffer(const CLDynamicBuffer& inOriginal);
    // Clears, then appends the other's content; throws LException as the copy does.
    CLDynamicBuffer& operator=(const CLDynamicBuffer& inOther);
    // Takes the other's content and backing file; the other is left empty.
    CLDynamicBuffer(CLDynamicBuffer&& ioOther) noexcept;
    CLDynamicBuffer& operator=(CLDynamicBuffer&& ioOther) noexcept;
    virtual ~CLDynamicBuffer();

    // Empties the buffer, frees its memory and removes its backing file.
    void Clear() noexcept;

    SInt64 GetBufferLength() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }
    SInt64 GetSpillSize() const { return mSpillSize; }
    bool HasBackingFile() const { return mFile.IsOpen(); }
    // The content while it is in memory (valid until the next change); empty once
    // it lives in a backing file.
    std::string_view GetMemoryBytes() const { return std::string_view(mMemory.data(), mMemory.size()); }

    // ---- appending
    // Appends inCount bytes (nothing for a count of 0 or less).
    [[nodiscard]] OSErr ConcatenateBuffer(const void* inBytes, SInt64 inCount);
    // Appends the whole content of another buffer (this buffer itself included).
    [[nodiscard]] OSErr ConcatenateBuffer(const CLDynamicBuffer& inOther);
    // Appends inLength bytes read at the stream's marker, or everything from the
    // marker to the end for -1. eofErr, with nothing appended, when the stream
    // holds fewer bytes; the marker then stands where the reading stopped.
    [[nodiscard]] OSErr ConcatenateStream(LStream& inStream, SInt64 inLength = -1);

    // ---- reading
    // Copies inCount bytes from inOffset; eofErr, and nothing read, when they pass the end.
    [[nodiscard]] OSErr ReadBytes(SInt64 inOffset, void* outBytes, SInt64 inCount) const;
    // Hands the content to inVisit(const char* bytes, SInt64 count) in order, in
    // blocks; the visit returns false to stop early. Returns a read error, else noErr.
    template <typename Visit> OSErr ForEachBlock(Visit&& inVisit) const;
    // A new handle holding every byte (the caller disposes of it); false when
    // memory runs out or the backing file cannot be read.
    bool CopyToHandle(Handle* outHandle) const;
    // The same in a new pointer block, disposed of by the caller with DisposePtr.
    bool CopyToNewPtr(Ptr* outPointer) const;
    // Replaces the text by the content: the bytes in memory, or the data of the
    // backing file (which the text buffer refuses at 2 GB and more).
    OSErr CopyToText(CTextBuffer& outText) const;
    // True when the content holds inPattern, ignoring the case of ASCII letters. A
    // backing file is searched block by block, never read whole into memory.
    bool ContainsNoCase(const char* inPattern) const;

    // ---- writing out
    // Writes every byte at the file's current position.
    [[nodiscard]] OSErr WriteToFile(FSIORefNum inFile) const;
    // The same into the open data fork of a class-library file (fnOpnErr when closed).
    [[nodiscard]] OSErr WriteToFile(const LFile& inFile) const;

    // ---- the backing file
    // The folder new backing files are made in; the program's temporary folder
    // when empty. A body that is to be saved spills into the download folder, so
    // that saving renames it into place instead of copying it.
    void SetSpillFolder(std::string inFolder) { mSpillFolder = std::move(inFolder); }
    const std::string& GetSpillFolder() const { return mSpillFolder; }
    // Renames the backing file to inName in the open folder inFolder (on the same
    // file system), replacing what is there. The buffer keeps its content, read
    // from the moved file, but no longer removes that file. An error (EXDEV for
    // another file system) leaves everything as it was.
    [[nodiscard]] OSErr MoveBackingFile(int inFolder, const char* inName);
    // The backing file's descriptor (read and write), or -1.
    int GetBackingDescriptor() const { return mFile.Get(); }
    // Its parent folder and name; false when there is none.
    bool GetFileSpec(FSSpec& outSpec) const;
    bool GetFileRef(FSRef& outRef) const;

private:
    static constexpr SInt64 kBlockSize = 1024 * 1024;

    OSErr Spill(SInt64 inNeededLength);
    OSErr AppendToFile(const void* inBytes, SInt64 inCount);
    OSErr ReadFileBlock(SInt64 inOffset, char* outBytes, SInt64 inCount) const;
    void TakeFrom(CLDynamicBuffer& ioOther) noexcept;
    // Drops the bytes from inLength on (after a failed append).
    void CutBackTo(SInt64 inLength) noexcept;

    std::vector<char> mMemory;
    SInt64 mLength = 0;
    SInt64 mSpillSize;
    CFileDescriptor mFile;  // the backing file, closed while in memory
    std::string mFilePath;  // empty once the file was moved away: it is no longer ours to remove
    SInt64 mReservedTo = 0; // the length the backing file's space was reserved for
    std::string mSpillFolder;
};

template <typename Visit> OSErr CLDynamicBuffer::ForEachBlock(Visit&& inVisit) const
{
    if (!mFile.IsOpen())
    {
        if (mLength > 0)
            inVisit(static_cast<const char*>(mMemory.data()), mLength);
        return noErr;
    }
    std::vector<char> block(std::size_t(mLength < kBlockSize ? mLength : kBlockSize));
    for (SInt64 offset = 0; offset < mLength;)
    {
        const SInt64 count = mLength - offset < kBlockSize ? mLength - offset : kBlockSize;
        if (const OSErr err = ReadFileBlock(offset, block.data(), count))
            return err;
        if (!inVisit(static_cast<const char*>(block.data()), count))
            break;
        offset += count;
    }
    return noErr;
}
