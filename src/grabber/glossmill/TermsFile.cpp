#include "TermsFile.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "CoreFoundation.h"
#include "PropertyList.h"

namespace
{
bool WriteAll(int inFD, const std::vector<char>& inBytes)
{
    std::size_t done = 0;
    while (done < inBytes.size())
    {
        const ssize_t n = ::write(inFD, inBytes.data() + done, inBytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}
} // namespace

bool WriteTermsFile(const CTermCounter& inTerms, const std::string& inFolder)
{
    CFRef<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    for (const auto& [term, count] : inTerms.Terms())
    {
        CFRef<CFStringRef> key(CFStringCreateWithBytes(kCFAllocatorDefault,
                                                       reinterpret_cast<const UInt8*>(term.data()),
                                                       CFIndex(term.size()), kCFStringEncodingUTF8, false));
        const SInt64 value = count;
        CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value));
        if (key && number)
            CFDictionarySetValue(dictionary, key, number);
    }
    std::vector<char> bytes;
    if (!WritePropertyListBytes(dictionary.Get(), kCFPropertyListXMLFormat_v1_0, bytes))
        return false;

    const std::string target = inFolder + "/" + kTermsFileName;
    std::string temporary = inFolder + "/." + kTermsFileName + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // mode 0600
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
