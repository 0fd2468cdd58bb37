// Property lists as they come from files: preferences, cookie files and the
// program's own lists, damaged or hostile. Read with each mutability; whatever
// was read must write out in both formats and read back: the XML form to the
// same bytes when written again, the binary form to an equal value (libplist
// shares equal data objects in a binary list by chance of their addresses, so
// its bytes may differ from one writing to the next). An XML date keeps whole
// seconds only, so the binary form is checked with what the XML form gave back.

#include "PropertyList.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <vector>

namespace
{
// The value written in the format and read back; both must work.
CFRef<CFPropertyListRef> WriteAndRead(CFPropertyListRef inValue, CFPropertyListFormat inFormat,
                                      std::vector<char>& outBytes)
{
    FUZZ_CHECK(WritePropertyListBytes(inValue, inFormat, outBytes));
    CFPropertyListFormat format = kCFPropertyListOpenStepFormat;
    CFRef<CFPropertyListRef> reread(
        CreatePropertyListFromBytes(outBytes.data(), outBytes.size(), kCFPropertyListImmutable, &format));
    FUZZ_CHECK(reread);
    FUZZ_CHECK(format == inFormat);
    return reread;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    for (const CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                        kCFPropertyListMutableContainersAndLeaves})
    {
        CFRef<CFPropertyListRef> value(CreatePropertyListFromBytes(inData, inSize, options));
        if (!value)
            return 0;
        if (options != kCFPropertyListImmutable)
            continue;
        std::vector<char> xml;
        const CFRef<CFPropertyListRef> whole = WriteAndRead(value, kCFPropertyListXMLFormat_v1_0, xml);
        std::vector<char> xmlAgain;
        WriteAndRead(whole, kCFPropertyListXMLFormat_v1_0, xmlAgain);
        FUZZ_CHECK(xmlAgain == xml);
        std::vector<char> binary;
        const CFRef<CFPropertyListRef> fromBinary =
            WriteAndRead(whole, kCFPropertyListBinaryFormat_v1_0, binary);
        std::vector<char> binaryAgain;
        WriteAndRead(fromBinary, kCFPropertyListBinaryFormat_v1_0, binaryAgain);
        // Equal values, or (a NaN equals nothing) the same bytes.
        FUZZ_CHECK(CFEqual(fromBinary, whole) || binaryAgain == binary);
    }
    return 0;
}
