// Property lists as they come from files: preferences, cookie files and the
// program's own lists, damaged or hostile. Read with each mutability; whatever
// was read must write out in both formats, and what that reads back as must
// write out to the same bytes again. (Equal values are not asked for: an XML
// date keeps whole seconds only, and NaN equals nothing.)

#include "PropertyList.h"

#include "FuzzCheck.h"
#include "KnownFaults.h"

#include <cstddef> // size_t
#include <cstdint>
#include <vector>

namespace
{
// Writes the value, reads it back and writes that again: the same bytes. Returns what was read back.
CFRef<CFPropertyListRef> CheckRoundTrip(CFPropertyListRef inValue, CFPropertyListFormat inFormat)
{
    std::vector<char> bytes;
    FUZZ_CHECK(WritePropertyListBytes(inValue, inFormat, bytes));
    CFPropertyListFormat format = kCFPropertyListOpenStepFormat;
    CFRef<CFPropertyListRef> reread(
        CreatePropertyListFromBytes(bytes.data(), bytes.size(), kCFPropertyListImmutable, &format));
    FUZZ_CHECK(reread);
    FUZZ_CHECK(format == inFormat);
    std::vector<char> again;
    FUZZ_CHECK(WritePropertyListBytes(reread, inFormat, again));
    FUZZ_CHECK(again == bytes);
    return reread;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (fuzz_support::HasStringWithNUL(inData, inSize))
        return 0;
    for (const CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                        kCFPropertyListMutableContainersAndLeaves})
    {
        CFRef<CFPropertyListRef> value(CreatePropertyListFromBytes(inData, inSize, options));
        if (!value)
            return 0;
        if (options != kCFPropertyListImmutable)
            continue;
        // The binary form is checked with the value the XML form gave back, whose
        // dates are whole seconds: libplist hands a date's microseconds over cut,
        // not rounded, so a fraction of a second can lose a microsecond at each save.
        const CFRef<CFPropertyListRef> whole = CheckRoundTrip(value, kCFPropertyListXMLFormat_v1_0);
        CheckRoundTrip(whole, kCFPropertyListBinaryFormat_v1_0);
    }
    return 0;
}
