// The text form of a configuration: its file and its printable report.

#include "CConfiguration.h"

#include "CTextBuffer.h"
#include "ConfigurationEntries.h"
#include "ConfigurationPasswords.h"

namespace
{
// Switches read only when their entry is present: a file without them leaves
// the record's values (a new record's defaults) in place.
using Switch = bool CConfiguration::*;
// Ties an entry's key to the member it fills. Reading and writing walk the same tables, so a
// switch added to a table is both saved and loaded.
struct SwitchKey
{
    const char* key;
    Switch field;
};
// ReadGeneral lets ReadSwitch write straight into these fields and ignores its result. They are
// written before the offsite hosts.
constexpr SwitchKey kResettingSwitches[] = {
    {"useRobotsTxt", &CConfiguration::useRobotsTxt},
    {"allowSecondaryDomains", &CConfiguration::allowSecondaryDomains},
    {"removeJavaScript", &CConfiguration::removeJavaScript},
    {"useCookies", &CConfiguration::useCookies},
    {"checkFileModificationDates", &CConfiguration::checkFileModificationDates},
    {"useServerContentType", &CConfiguration::useServerContentType},
    {"ignoreDynamicURLs", &CConfiguration::ignoreDynamicURLs},
    {"grabOffsiteURLs", &CConfiguration::grabOffsiteURLs},
};
// Read through a local value, so the field changes only when ReadSwitch reports success. They are
// written after the offsite hosts.
constexpr SwitchKey kKeptSwitches[] = {
    {"remapURLs", &CConfiguration::remapURLs},
    {"remapAllPHP", &CConfiguration::remapAllPHP},
    {"relinkURLs", &CConfiguration::relinkURLs},
    {"checkForRedirection", &CConfiguration::checkForRedirection},
    {"remapSecondaryDomains", &CConfiguration::remapSecondaryDomains},
    {"crawlSecondaryDomains", &CConfiguration::crawlSecondaryDomains},
    {"setExtensionFromContentType", &CConfiguration::setExtensionFromContentType},
    {"alwaysUseExtension", &CConfiguration::alwaysUseExtension},
};

// The crawl divides by yieldQuantum and waits timeout seconds for data: a missing
// or unusable value must not stop it.
constexpr SInt32 kLeastYieldQuantum = 1;
constexpr SInt32 kDefaultTimeout = 30;

// Starts from 0, which is what comes back when ReadNumber leaves the number alone. It is read as
// 64 bits and then clamped, so a huge value does not wrap into a small or negative one.
SInt32 ReadInt32(CTextBuffer& ioText, const char* inKey)
{
    SInt64 number = 0;
    config_entries::ReadNumber(ioText, inKey, number);
    return config_entries::ClampToSInt32(number);
}

// Adds this value's refusal to earlier ones: if localPath is too long and remotePath fits,
// ioRefused stays true.
void ReadPath(CTextBuffer& ioText, const char* inKey, CURLString& outValue, bool& ioRefused)
{
    bool tooLong = false;
    config_entries::ReadLongString(ioText, inKey, outValue, tooLong);
    ioRefused = ioRefused || tooLong;
}
} // namespace

void CConfiguration::ReadGeneral(CTextBuffer& ioText, bool& ioRefused)
{
    using namespace config_entries;
    directoryDepth = ReadInt32(ioText, "directoryDepth");
    linkDepth = ReadInt32(ioText, "linkDepth");
    saveAction = ReadInt32(ioText, "saveAction");
    for (const SwitchKey& entry : kResettingSwitches)
        ReadSwitch(ioText, entry.key, this->*entry.field);
    CFixedStringList hosts;
    ReadList(ioText, "offsiteHosts", hosts);
    // Goes through the setter so that the host count follows the list.
    SetOffsiteHosts(hosts);
    for (const SwitchKey& entry : kKeptSwitches)
    {
        // Reading into the field itself could overwrite the value that has to survive a missing
        // entry.
        bool value = false;
        if (ReadSwitch(ioText, entry.key, value))
            this->*entry.field = value;
    }
    pauseSeconds = ReadInt32(ioText, "pauseSeconds");
    // 0 or a negative number becomes 1, since the crawl divides by it.
    yieldQuantum = ReadInt32(ioText, "yieldQuantum");
    if (yieldQuantum < kLeastYieldQuantum)
        yieldQuantum = kLeastYieldQuantum;
    // 0 or a negative number becomes the default 30, not the least usable value 1.
    timeout = ReadInt32(ioText, "timeout");
    if (timeout < 1)
        timeout = kDefaultTimeout;
    ReadString(ioText, "indexFilename", indexFilename);
    ReadString(ioText, "extension", extension);
    ReadPath(ioText, "localPath", localPath, ioRefused);
    ReadPath(ioText, "remotePath", remotePath, ioRefused);
    ReadString(ioText, "host", host);
    ReadString(ioText, "name", name);
    // WriteGeneral leaves this entry empty, but one that holds a password is still read.
    ReadString(ioText, "password", password);
}

// Serves both the file and the report; the sink passed in decides how an entry looks. The keys
// must match those in ReadGeneral, or a saved value is not found again.
void CConfiguration::WriteGeneral(CEntrySink& ioSink) const
{
    ioSink.Number("directoryDepth", directoryDepth);
    ioSink.Number("linkDepth", linkDepth);
    ioSink.Number("saveAction", saveAction);
    for (const SwitchKey& entry : kResettingSwitches)
        ioSink.Switch(entry.key, this->*entry.field);
    CFixedStringList hosts;
    GetOffsiteHosts(hosts);
    ioSink.List("offsiteHosts", hosts);
    for (const SwitchKey& entry : kKeptSwitches)
        ioSink.Switch(entry.key, this->*entry.field);
    ioSink.Number("pauseSeconds", pauseSeconds);
    ioSink.Number("yieldQuantum", yieldQuantum);
    ioSink.Number("timeout", timeout);
    ioSink.Entry("indexFilename", indexFilename.c_str());
    ioSink.Entry("extension", extension.c_str());
    ioSink.Entry("localPath", localPath.c_str());
    ioSink.Entry("remotePath", remotePath.c_str());
    ioSink.Entry("host", host.c_str());
    ioSink.Entry("name", name.c_str());
    ioSink.Entry("password", ""); // kept in the secret store
}

void CConfiguration::WriteText(CTextBuffer& ioText) const
{
    CFileEntrySink sink(ioText);
    WriteGeneral(sink);
    siteLogin.WriteEntries(sink);
    grabFilters.WriteEntries(sink);
    crawlFilters.WriteEntries(sink);
    saveFilters.WriteEntries(sink);
    misc.WriteEntries(sink);
    form.WriteEntries(sink);
}

// Takes the sections in the order WriteText writes them. Each reader removes what it takes, so the
// order decides which section gets an entry whose key two of them use. ioRefused is only ever
// raised in the general section, and it is passed on to the later ones except the site login.
void CConfiguration::ReadText(CTextBuffer& ioText, bool& ioRefused)
{
    ReadGeneral(ioText, ioRefused);
    siteLogin.Read(ioText);
    grabFilters.Read(ioText, ioRefused);
    crawlFilters.Read(ioText, ioRefused);
    saveFilters.Read(ioText, ioRefused);
    misc.Read(ioText, ioRefused);
    form.Read(ioText, ioRefused);
}

// Uses the same entry writers as the file, with headings appended between them. The sink and the
// headings share one buffer, so the calls must stay in printing order. The password entry is empty
// here too.
void CConfiguration::BuildReport(CTextBuffer& ioText) const
{
    CReportEntrySink sink(ioText);
    ioText.Append("General\r\r");
    WriteGeneral(sink);
    siteLogin.WriteEntries(sink);
    ioText.Append("Grab filters\r\r");
    grabFilters.WriteEntries(sink);
    ioText.Append("Crawl filters\r\r");
    crawlFilters.WriteEntries(sink);
    ioText.Append("Save filters\r\r");
    saveFilters.WriteEntries(sink);
    ioText.Append("Miscellaneous\r\r");
    misc.WriteEntries(sink);
    ioText.Append("Input Items\r\r");
    form.WriteEntries(sink);
}

OSErr CConfiguration::Save(const FSRef& inFile) const
{
    CTextBuffer text;
    WriteText(text);
    // The realms the file named before: their passwords go when the realms are gone.
    CRealmList formerRealms;
    // Has to run before SaveFile, which replaces the contents the old realms are read from.
    ReadConfigurationRealms(inFile, formerRealms);
    // A failed write returns before the secret store is touched, so the stored passwords still fit
    // the file that is there.
    if (const OSErr err = text.SaveFile(inFile))
        return err;
    return OSErr(StoreConfigurationPasswords(ConfigurationNameOfFile(inFile).c_str(), *this, formerRealms));
}

OSErr CConfiguration::Load(const FSRef& inFile)
{
    CTextBuffer text;
    // The error is kept rather than returned at once: reading goes on, so that the record does not
    // keep a mixture of old and new values.
    const OSErr readError = text.LoadFile(inFile);
    // A NUL would end a value early: it reads as a blank.
    text.ReplaceChar('\0', ' ');
    bool refused = false;
    ReadText(text, refused);
    // Runs after ReadText, because it fills in passwords that the text did not supply.
    FindConfigurationPasswords(ConfigurationNameOfFile(inFile).c_str(), *this);
    // A read error outranks a refused value. With a refused value alone, the rest of the record
    // has still been loaded.
    if (readError)
        return readError;
    return refused ? kConfigurationValueTooLongErr : OSErr(noErr);
}
