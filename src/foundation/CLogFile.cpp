#include "CLogFile.h"

#include "CTextBuffer.h"

#include "CFixedString.h"
#include "DateTime.h"
#include "PosixIO.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
OSErr OSErrFromErrno(int inErrno)
{
    switch (inErrno)
    {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EROFS:
        return vLckdErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case ENAMETOOLONG:
        return errFSNameTooLong;
    case EISDIR:
        return afpObjectTypeErr;
    case EMFILE:
    case ENFILE:
        return tmfoErr;
    default:
        return ioErr;
    }
}

// The start or stop line: the words, the time, " on ", the long date, "." and CR.
void BuildStampLine(const char* inWords, CFixedString256& outLine)
{
    CFixedString256 when;
    FormatTimeOnDate(CurrentMacTime(), when);
    outLine.Assign(inWords).Append(when).Append(".\r");
}
} // namespace

CLogFile::~CLogFile()
{
    if (mFile >= 0)
        ::close(mFile);
}

OSErr CLogFile::Open(const char* inPath, Access inAccess)
{
    if (mFile >= 0)
        Close();
    if (!inPath || !*inPath)
        return paramErr;
    const mode_t mode = inAccess == Access::kPrivate ? 0600 : 0644;
    const int file = ::open(inPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    if (file < 0)
        return OSErrFromErrno(errno);
    if (inAccess == Access::kPrivate)
    {
        // An older file may have been made readable by others.
        struct stat info;
        if (::fstat(file, &info) == 0 && (info.st_mode & 077) != 0 && ::fchmod(file, 0600) != 0)
        {
            const OSErr error = OSErrFromErrno(errno);
            ::close(file);
            return error;
        }
    }
    mFile = file;
    CFixedString256 line;
    BuildStampLine("Quillfin starting logging at ", line);
    return AppendText(line.c_str());
}

OSErr CLogFile::Append(const void* inBytes, SInt64 inLength)
{
    if (mFile < 0 || inLength <= 0)
        return noErr;
    // O_APPEND puts every write at the end of the file.
    auto* bytes = static_cast<const char*>(inBytes);
    while (inLength > 0)
    {
        const long written = PlatformWrite(mFile, bytes, std::size_t(inLength));
        if (written < 0)
            return OSErrFromErrno(errno);
        if (written == 0)
            return ioErr;
        bytes += written;
        inLength -= written;
    }
    return noErr;
}

OSErr CLogFile::AppendText(const char* inText)
{
    return inText ? Append(inText, SInt64(std::strlen(inText))) : OSErr(noErr);
}

OSErr CLogFile::Close()
{
    if (mFile < 0)
        return noErr;
    CFixedString256 line;
    BuildStampLine("Quillfin stopping logging at ", line);
    (void)AppendText(line.c_str()); // the file is closed whether or not the line was written
    const int result = ::close(mFile);
    // Closed for good: a second Close must not close a descriptor that now names another file.
    mFile = -1;
    return result == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

OSErr CLogFile::Append(const CTextBuffer& inText)
{
    return Append(inText.c_str(), inText.Length());
}
