#include "PosixIO.h"

#include <cerrno>
#include <unistd.h>

long PlatformWrite(int inFile, const void* inBytes, std::size_t inLength)
{
    for (;;)
    {
        const ssize_t n = ::write(inFile, inBytes, inLength);
        if (n >= 0 || errno != EINTR)
            return long(n);
    }
}

long PlatformRead(int inFile, void* outBytes, std::size_t inLength)
{
    for (;;)
    {
        const ssize_t n = ::read(inFile, outBytes, inLength);
        if (n >= 0 || errno != EINTR)
            return long(n);
    }
}
