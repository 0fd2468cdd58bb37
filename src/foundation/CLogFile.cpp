#include "CLogFile.h"

#include "CTextBuffer.h"

#include "CFixedString.h"
#include "DateTime.h"
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The start or stop line: the words, the time, " on ", the long date, "." and CR.
void BuildStampLine(const char* inWords, CFixedString256& outLine)
{
    CFixedString256 when;
    FormatTimeOnDate(CurrentMacTime(), when);
    outLine.Assign(inWords).Append(when).Append(".\r");
}
} // namespace

OSErr CLogFile::Open(const char* inPath, Access inAccess)
{
    if (mFile.IsOpen())
        Close();
    if (!inPath || !*inPath)
        return paramErr;
    const mode_t mode = inAccess == Access::kPrivate ? 0600 : 0644;
    CFileDescriptor file(::open(inPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode));
    if (!file.IsOpen())
        return OSErrFromErrno(errno);
    if (inAccess == Access::kPrivate)
    {
        // An older file may have been made readable by others.
        struct stat info;
        if (::fstat(file.Get(), &info) == 0 && (info.st_mode & 077) != 0 && ::fchmod(file.Get(), 0600) != 0)
            return OSErrFromErrno(errno);
    }
    mFile = std::move(file);
    CFixedString256 line;
    BuildStampLine("Quillfin starting logging at ", line);
    return AppendText(line.c_str());
}

OSErr CLogFile::Append(const void* inBytes, SInt64 inLength)
{
    if (!mFile.IsOpen() || inLength <= 0)
        return noErr;
    // O_APPEND puts every write at the end of the file.
    return WriteAll(mFile.Get(), inBytes, std::size_t(inLength));
}

OSErr CLogFile::AppendText(const char* inText)
{
    return inText ? Append(inText, SInt64(std::strlen(inText))) : OSErr(noErr);
}

OSErr CLogFile::Close()
{
    if (!mFile.IsOpen())
        return noErr;
    CFixedString256 line;
    BuildStampLine("Quillfin stopping logging at ", line);
    (void)AppendText(line.c_str()); // the file is closed whether or not the line was written
    // Closed for good: a second Close must not close a descriptor that now names another file.
    return mFile.Close();
}

OSErr CLogFile::Append(const CTextBuffer& inText)
{
    return Append(inText.c_str(), inText.Length());
}
