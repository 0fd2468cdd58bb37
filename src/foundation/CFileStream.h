#pragma once
// CFileStream: the stream over one data file (the bookmarks file). Its texts are
// counted strings: a 32-bit big-endian byte count, then the bytes (MacRoman), no
// terminator. The file's bytes are read when the stream opens; writes change the
// stream's copy, which Flush (or the destructor) writes back atomically, so a
// crash while saving never leaves a half-written file.

#include "CFixedString.h"
#include "FSRef.h"
#include "LStream.h"

#include <string>
#include <vector>

class CFileStream : public LStream
{
public:
    // Creates the file (type 'DATA', creator 'Vqfn') when it does not exist, then
    // reads it; the marker starts at 0. Throws LException with the OS error when
    // the file cannot be created or read.
    explicit CFileStream(const FSRef& inFile);
    // Writes back what changed; an error then goes to stderr (call Flush to see it).
    ~CFileStream() override;

    void SetLength(SInt64 inLength) override;
    OSErr PutBytes(const void* inBuffer, SInt64& ioByteCount) override;
    OSErr GetBytes(void* outBuffer, SInt64& ioByteCount) override;

    // Writes the stream's bytes to the file when they changed since the last flush.
    OSErr Flush();

    CFileStream& WriteCString(const char* inText);
    // Reads one counted string: its first 255 bytes become the text, and the marker
    // moves past the whole string. Throws (eofErr) when the string passes the end.
    CFileStream& ReadCString(CFixedString256& outText);

private:
    std::string mPath;
    std::vector<char> mData;
    bool mChanged = false;
};
