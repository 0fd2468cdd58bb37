// Configuration files as users keep and trade them: the text read into a
// configuration record the way CConfiguration::Load reads a file. What the record
// then holds, passwords aside, must write out and read back to the same record.

#include "CConfiguration.h"
#include "CTextBuffer.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <memory>

namespace
{
// The defaults, made once: a new record looks for its download folder.
std::unique_ptr<CConfiguration> gDefaults;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::UsePrivateHome();
    gDefaults = std::make_unique<CConfiguration>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    CTextBuffer text("");
    text.AssignBytes(inData, SInt64(inSize));
    // As Load does: a NUL would end a value early, so it reads as a blank.
    text.ReplaceChar('\0', ' ');
    CConfiguration read(*gDefaults);
    bool refused = false;
    read.ReadText(text, refused);

    // Passwords are written empty (they belong in the secret store).
    read.password = "";
    read.siteLogin.sitePassword = "";
    for (CRealm& realm : read.siteLogin.realmList)
        realm.password = "";
    CTextBuffer written;
    read.WriteText(written);
    CConfiguration again(*gDefaults);
    bool refusedAgain = false;
    again.ReadText(written, refusedAgain);
    FUZZ_CHECK(!refusedAgain);
    FUZZ_CHECK(again.Equals(read));
    CTextBuffer report;
    read.BuildReport(report);
    return 0;
}
