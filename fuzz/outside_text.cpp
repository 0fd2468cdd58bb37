// Text that other programs hand the running application: a URL argument, a
// D-Bus call's string, the selected text. Whatever it holds, what is taken is a
// URL of the form the program opens, and the caps hold.

#include "OutsideInput.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// A taken URL is one the program's own rules take again, unchanged: no control
// characters, no white space, only its schemes, within the length cap.
void CheckTaken(const SOutsideURL& inURL)
{
    const std::string text = inURL.Text();
    FUZZ_CHECK(text.size() <= kMaxOutsideURLBytes);
    FUZZ_CHECK(inURL.mScheme == "http" || inURL.mScheme == "https" || inURL.mScheme == "ftp");
    FUZZ_CHECK(!inURL.mHost.empty());
    for (const char c : text)
        FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
    std::string reason;
    const auto again = ParseOutsideURL(text, reason);
    FUZZ_CHECK(again && again->Text() == text);
    const auto origin = ParseOutsideURL(inURL.Origin(), reason);
    FUZZ_CHECK(origin && origin->Text() == inURL.Origin());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    std::string reason;
    if (const auto url = ParseOutsideURL(text, reason))
        CheckTaken(*url);
    else
        FUZZ_CHECK(!reason.empty());
    std::vector<std::string> refused;
    const auto urls = OutsideURLLines(text, refused);
    FUZZ_CHECK(urls.size() <= kMaxOutsideURLs);
    for (const SOutsideURL& url : urls)
        CheckTaken(url);
    return 0;
}
