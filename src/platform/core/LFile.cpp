/*
 * Maps the data fork onto a POSIX file descriptor that the object owns. Opening comes before
 * reading or writing, which throw fnOpnErr otherwise; both work from offset 0 on the whole
 * content.
 */
#include "LFile.h"

#include "FileSystem.h"
#include "LException.h"
#include "PosixIO.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

LFile::~LFile()
{
    // Closes directly, since a virtual CloseDataFork called here would not reach a subclass's
    // override.
    if (mDataForkRefNum != kNotOpen)
        ::close(mDataForkRefNum);
}

void LFile::SetSpecifier(const FSSpec& inFileSpec)
{
    CloseDataFork();
    mMacFileSpec = inFileSpec;
}

FSIORefNum LFile::OpenDataFork(SInt16 inPrivileges)
{
    CloseDataFork();
    // No mode creates a file, so it must already exist.
    const int mode = inPrivileges == fsRdPerm ? O_RDONLY : (inPrivileges == fsWrPerm ? O_WRONLY : O_RDWR);
    const int file = ::open(SpecPath(mMacFileSpec).c_str(), mode | O_CLOEXEC);
    if (file < 0)
        Throw_(OSErrFromErrno(errno));
    mDataForkRefNum = file;
    return file;
}

void LFile::CloseDataFork()
{
    if (mDataForkRefNum == kNotOpen)
        return;
    ::close(mDataForkRefNum);
    mDataForkRefNum = kNotOpen;
}

Handle LFile::ReadDataFork()
{
    if (mDataForkRefNum == kNotOpen)
        Throw_(fnOpnErr);
    struct stat info;
    if (::fstat(mDataForkRefNum, &info) != 0)
        Throw_(OSErrFromErrno(errno));
    Handle data = NewHandle(info.st_size);
    ThrowIfNil_(data);
    SInt64 have = 0;
    while (have < info.st_size)
    {
        // The explicit offset leaves the descriptor's own position unused and unmoved.
        const long n = ::pread(mDataForkRefNum, *data + have, std::size_t(info.st_size - have), have);
        if (n < 0)
        {
            // Saved first, because disposing of the handle may change errno.
            const int error = errno;
            DisposeHandle(data);
            Throw_(OSErrFromErrno(error));
        }
        // The file became shorter after fstat; the handle is cut below to what was read.
        if (n == 0)
            break;
        have += n;
    }
    SetHandleSize(data, have);
    return data;
}

SInt64 LFile::WriteDataFork(const void* inBuffer, SInt64 inByteCount)
{
    if (mDataForkRefNum == kNotOpen)
        Throw_(fnOpnErr);
    if (inByteCount < 0)
        Throw_(paramErr);
    auto* p = static_cast<const char*>(inBuffer);
    SInt64 done = 0;
    while (done < inByteCount)
    {
        const long n = ::pwrite(mDataForkRefNum, p + done, std::size_t(inByteCount - done), done);
        if (n < 0)
        {
            // A signal interrupted the call before it wrote anything, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            Throw_(OSErrFromErrno(errno));
        }
        done += n;
    }
    // Cuts off the old tail: 10 bytes written over a 25-byte file leave 10.
    if (::ftruncate(mDataForkRefNum, done) != 0)
        Throw_(OSErrFromErrno(errno));
    return done;
}
