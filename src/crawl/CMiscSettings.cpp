/*
 * Compares the output and notice settings, reads them from configuration text and writes them as
 * named entries. Read and WriteEntries must use the same key names, or a saved setting is not
 * found again. Equals, Read and WriteEntries each name every field by hand, so a new setting has
 * to be added to all three.
 */
#include "CMiscSettings.h"

#include "ConfigurationEntries.h"
#include "ListEquality.h"

// Only the two messages are set here; the plain switches and numbers take their defaults from the
// initializers in the class.
CMiscSettings::CMiscSettings()
    : startMessage("Quillfin is starting to crawl."), finishMessage("Quillfin has finished a crawl.")
{
}

bool CMiscSettings::Equals(const CMiscSettings& inOther) const
{
    // The messages are compared by their text, through View, and the comparison stops at the first
    // field that differs.
    return logFolder == inOther.logFolder && generateSiteMap == inOther.generateSiteMap &&
           siteMapFormat == inOther.siteMapFormat && siteMapSuffixMode == inOther.siteMapSuffixMode &&
           extractEmailAddresses == inOther.extractEmailAddresses && collectPages == inOther.collectPages &&
           generateLog == inOther.generateLog && offsiteLinks == inOther.offsiteLinks &&
           errorLinks == inOther.errorLinks && generateEmail == inOther.generateEmail &&
           PooledListsEqual(siteMapSuffixes, inOther.siteMapSuffixes) && includeAll == inOther.includeAll &&
           userAgent == inOther.userAgent && mailTo == inOther.mailTo && mailServer == inOther.mailServer &&
           replyTo == inOther.replyTo && startMessage.View() == inOther.startMessage.View() &&
           finishMessage.View() == inOther.finishMessage.View();
}

void CMiscSettings::Read(CTextBuffer& ioText, bool& ioRefused)
{
    using namespace config_entries;
    // Emptied before anything is read, so suffixes held before the call cannot survive it.
    siteMapSuffixes.Clear();
    bool tooLong = false;
    ReadLongString(ioText, "logFolder", logFolder, tooLong);
    // The flag is only ever raised: if the caller passes true from an earlier refusal, a log
    // folder that fits does not reset it.
    ioRefused = ioRefused || tooLong;
    SInt64 number = 0;
    ReadSwitch(ioText, "generateSiteMap", generateSiteMap);
    ReadNumber(ioText, "siteMapFormat", number);
    // The number is read 64 bits wide and brought into the 32-bit field by a clamp; a plain cast
    // would keep only the low bits and turn 4294967297 into 1.
    siteMapFormat = ClampToSInt32(number);
    ReadNumber(ioText, "siteMapSuffixMode", number);
    siteMapSuffixMode = ClampToSInt32(number);
    ReadSwitch(ioText, "extractEmailAddresses", extractEmailAddresses);
    ReadSwitch(ioText, "collectPages", collectPages);
    ReadSwitch(ioText, "generateLog", generateLog);
    ReadSwitch(ioText, "offsiteLinks", offsiteLinks);
    ReadSwitch(ioText, "errorLinks", errorLinks);
    ReadSwitch(ioText, "includeAll", includeAll);
    ReadSwitch(ioText, "generateEmail", generateEmail);
    ReadList(ioText, "siteMapSuffixes", siteMapSuffixes);
    // These four reads report no refusal, so the log folder alone can set ioRefused.
    ReadString(ioText, "userAgent", userAgent);
    ReadString(ioText, "mailTo", mailTo);
    ReadString(ioText, "mailServer", mailServer);
    ReadString(ioText, "replyTo", replyTo);
    ReadText(ioText, "startMessage", startMessage);
    ReadText(ioText, "finishMessage", finishMessage);
}

// Every setting is written, defaults included, in the order Read asks for them.
void CMiscSettings::WriteEntries(CEntrySink& ioSink) const
{
    ioSink.Entry("logFolder", logFolder.c_str());
    ioSink.Switch("generateSiteMap", generateSiteMap);
    ioSink.Number("siteMapFormat", siteMapFormat);
    ioSink.Number("siteMapSuffixMode", siteMapSuffixMode);
    ioSink.Switch("extractEmailAddresses", extractEmailAddresses);
    ioSink.Switch("collectPages", collectPages);
    ioSink.Switch("generateLog", generateLog);
    ioSink.Switch("offsiteLinks", offsiteLinks);
    ioSink.Switch("errorLinks", errorLinks);
    ioSink.Switch("includeAll", includeAll);
    ioSink.Switch("generateEmail", generateEmail);
    ioSink.List("siteMapSuffixes", siteMapSuffixes);
    ioSink.Entry("userAgent", userAgent.c_str());
    ioSink.Entry("mailTo", mailTo.c_str());
    ioSink.Entry("mailServer", mailServer.c_str());
    ioSink.Entry("replyTo", replyTo.c_str());
    ioSink.Entry("startMessage", startMessage);
    ioSink.Entry("finishMessage", finishMessage);
}
