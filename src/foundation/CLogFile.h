#pragma once
// An append-only text log that lives across runs: each opening adds a start line,
// each closing a stop line, and what the owner appends in between stays in order.
// Lines end in CR (the program's texts are MacRoman with CR line ends). The file
// is never truncated or rotated. Every operation returns an OS error and throws
// nothing; a log that could not be opened stays silent.

#include "MacTypes.h"
#include "PosixIO.h"

class CTextBuffer;

class CLogFile
{
public:
    // Who may read the file. Grab logs show every URL of a crawl: private (0600).
    enum class Access
    {
        kShared,  // 0644, narrowed by the umask
        kPrivate, // 0600, also for an existing file
    };

    CLogFile() = default;
    // Closes a file still open, without a stop line.
    ~CLogFile() = default;
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Opens (creating when missing) the file at the POSIX path for appending and
    // writes the start line. A log already open is closed first.
    OSErr Open(const char* inPath, Access inAccess = Access::kShared);
    // Writes the bytes at the end of the file, unchanged; the caller adds the line
    // end. 0 and nothing written when the log is closed.
    OSErr Append(const void* inBytes, SInt64 inLength);
    OSErr AppendText(const char* inText);
    OSErr Append(const CTextBuffer& inText);
    // Writes the stop line and closes the file; 0 when it was not open.
    OSErr Close();

    bool IsOpen() const { return mFile.IsOpen(); }

private:
    CFileDescriptor mFile;
};
