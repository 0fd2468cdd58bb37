/*
 * Reads, writes, removes and copies extended attributes through the Linux xattr calls and turns
 * their errno into an OSErr. Reading sorts out a missing attribute as a status of its own, and
 * CopyUserAttributes builds on that read to carry the attributes over one by one.
 */
#include "ExtendedAttributes.h"

#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/xattr.h>

namespace
{
OSErr AttributeError(int inErrno)
{
    // EPERM: the kernel refuses user attributes on this kind of item or file system.
    if (inErrno == ENOTSUP || inErrno == EPERM)
        return errFSOperationNotSupported;
    return OSErrFromErrno(inErrno);
}
} // namespace

OSErr GetUserAttribute(const std::string& inPath, const char* inName, std::string& outValue)
{
    // Short values fit at the first try; a longer one makes getxattr fail with ERANGE and leads to
    // the resize below.
    std::vector<char> buffer(256);
    for (;;)
    {
        const ssize_t n = ::getxattr(inPath.c_str(), inName, buffer.data(), buffer.size());
        if (n >= 0)
        {
            // Assigned by length, so a value may hold zero bytes.
            outValue.assign(buffer.data(), std::size_t(n));
            return noErr;
        }
        if (errno == ENODATA)
            return kAttributeMissing;
        if (errno != ERANGE)
            return AttributeError(errno);
        // The value grew or the buffer was small: ask for its size and try again.
        const ssize_t size = ::getxattr(inPath.c_str(), inName, nullptr, 0);
        if (size < 0)
            return errno == ENODATA ? kAttributeMissing : AttributeError(errno);
        // The extra byte keeps the buffer from being empty: with a size of 0 getxattr would report
        // the length and copy nothing. The loop repeats because the value may grow again between
        // the two calls.
        buffer.resize(std::size_t(size) + 1);
    }
}

OSErr SetUserAttribute(const std::string& inPath, const char* inName, std::string_view inValue)
{
    if (::setxattr(inPath.c_str(), inName, inValue.data(), inValue.size(), 0) != 0)
        return AttributeError(errno);
    return noErr;
}

OSErr RemoveUserAttribute(const std::string& inPath, const char* inName)
{
    if (::removexattr(inPath.c_str(), inName) != 0 && errno != ENODATA)
        return AttributeError(errno);
    return noErr;
}

void CopyUserAttributes(const std::string& inFromPath, int inToFile)
{
    const ssize_t size = ::listxattr(inFromPath.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    // The last byte is never offered to listxattr, so the list ends in a zero whatever is read.
    std::vector<char> names(std::size_t(size) + 1, '\0');
    const ssize_t got = ::listxattr(inFromPath.c_str(), names.data(), names.size() - 1);
    if (got <= 0)
        return;
    // The names lie back to back, each closed by a zero byte, so length plus one leads to the
    // next.
    for (const char* name = names.data(); name < names.data() + got; name += std::strlen(name) + 1)
    {
        if (std::strncmp(name, "user.", 5) != 0)
            continue;
        std::string value;
        // An attribute that vanished or cannot be read is passed over, and the others are still
        // copied.
        if (GetUserAttribute(inFromPath, name, value) == noErr)
            ::fsetxattr(inToFile, name, value.data(), value.size(), 0);
    }
}
