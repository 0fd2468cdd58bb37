/*
 * Turns the counted terms into a property-list dictionary, serialises it in memory and puts it in
 * place through a temporary file and a rename. The disk is touched only once the bytes are
 * complete, and a failure before the rename leaves an earlier answer as it was.
 */
#include "TermsFile.h"

#include <cstdlib>
#include <vector>

#include <unistd.h>

#include "CoreFoundation.h"
#include "PosixIO.h"
#include "PropertyList.h"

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
        // A term whose key or number could not be created is left out; the dictionary's callbacks
        // cannot retain null.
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
    // Synced before the rename, so that the final name does not come to stand for contents that
    // have not reached the disk.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) == noErr && ::fsync(fd) == 0;
    // Closed on its own line so that a failed write still gives the descriptor back.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
