// The cookie file as read back at the start of a crawl: property-list bytes
// loaded into a jar. Whatever the jar then holds must write out and read back.

#include "CCookieJar.h"
#include "PropertyList.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CFRef<CFPropertyListRef> list(CreatePropertyListFromBytes(inData, inSize, kCFPropertyListImmutable));
    if (!list || CFGetTypeID(list) != CFArrayGetTypeID())
        return 0;
    CCookieJar jar;
    jar.LoadArray(static_cast<CFArrayRef>(list.Get()));

    CFRef<CFMutableArrayRef> saved(jar.ToArray());
    std::vector<char> bytes;
    FUZZ_CHECK(WritePropertyListBytes(saved, kCFPropertyListXMLFormat_v1_0, bytes));
    CFRef<CFPropertyListRef> reread(
        CreatePropertyListFromBytes(bytes.data(), bytes.size(), kCFPropertyListImmutable));
    FUZZ_CHECK(reread);
    CCookieJar again;
    again.LoadArray(static_cast<CFArrayRef>(reread.Get()));
    CTextBuffer header;
    again.BuildCookieHeader("www.example.com", "/", true, header);
    return 0;
}
