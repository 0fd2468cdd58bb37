#pragma once
// Dates and times: Mac times to texts and back, the platform's date-time record
// conversions, and a wait that lets the other threads run.
//
// A Mac time counts seconds since 1 January 1904, 00:00 UTC, in 64 bits, so dates
// before 1904 and long after 2040 are exact. HTTP and cookie dates are read and
// written in UTC; the display forms show the user's local time in the words of
// the current locale (LC_TIME).

#include "CFixedString.h"
#include "MacTypes.h"

#include <limits>

class CTextBuffer;

using MacTime = SInt64;
using LongDateTime = SInt64; // seconds since 1904, as a MacTime

// Seconds from 1 January 1904 to 1 January 1970.
inline constexpr SInt64 kMacToUnixEpoch = 2082844800;

// Times within the epochs' distance of the 64-bit ends (a damaged file's dates)
// are held at those ends instead of wrapping around.
inline constexpr MacTime MacTimeFromUnixTime(SInt64 inUnixTime)
{
    return inUnixTime > std::numeric_limits<SInt64>::max() - kMacToUnixEpoch
               ? std::numeric_limits<SInt64>::max()
               : inUnixTime + kMacToUnixEpoch;
}
inline constexpr SInt64 UnixTimeFromMacTime(MacTime inMacTime)
{
    return inMacTime < std::numeric_limits<SInt64>::min() + kMacToUnixEpoch
               ? std::numeric_limits<SInt64>::min()
               : inMacTime - kMacToUnixEpoch;
}

// The current time.
MacTime CurrentMacTime();

// ---- parsing

// An HTTP or cookie date in UTC: RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT"),
// RFC 850 ("Sunday, 06-Nov-94 08:49:37 GMT"), asctime ("Sun Nov  6 08:49:37 1994")
// and the cookie variants between them ("Sun, 06-Nov-1994 08:49:37 GMT"), read
// field by field as browsers read cookie dates. Two-digit years 70-99 are 19xx,
// 00-69 20xx. False (and outSeconds untouched) when the text holds no valid date.
bool ParseHTTPDate(const char* inText, MacTime& outSeconds);

// Any date the program reads: an HTTP date as above, else a date a user typed in
// the locale's date form, optionally followed by a time, or an ISO 8601 date
// ("2026-12-14 22:15:42"), in local time. False, with outSeconds 0, when neither fits.
bool DateTextToSeconds(const char* inText, MacTime& outSeconds);

// ---- formatting

// "Fri, 01 Jan 1904 00:00:00 GMT": the UTC date with a two-digit day.
void FormatHTTPDate(MacTime inSeconds, CFixedString256& outText);
// The abbreviated date, ", " and the time with seconds: "Mon, Dec 14, 2026, 22:15:42".
void FormatDateTimeLong(MacTime inSeconds, CFixedString256& outText);
// The current date and time: the long date, ", " and the time with seconds.
void FormatNowShort(CFixedString256& outText);
// The local time of day with seconds: "22:15:42".
void FormatTimeWithSeconds(MacTime inSeconds, CFixedString256& outText);
// The time with seconds, " on ", the long date: "22:15:42 on Monday, December 14, 2026".
void FormatTimeOnDate(MacTime inSeconds, CFixedString256& outText);
// A date as its description reads: "2026-12-14 22:15:42 +0000" (UTC).
void FormatDateDescription(MacTime inSeconds, CFixedString256& outText);

// The text of a date-parse status (0, 1, 2, 4, 8, 16, 32, 64; any other is unknown).
const char* DateParseStatusMessage(SInt32 inStatus);
void DateParseStatusText(SInt32 inStatus, CFixedString256& outText);
void DateParseStatusText(SInt32 inStatus, CTextBuffer& outText);

// ---- the platform's date-time record

// Seconds since 1904 in 48 bits plus a fraction of 1/65536 s.
struct UTCDateTime
{
    UInt16 highSeconds = 0;
    UInt32 lowSeconds = 0;
    UInt16 fraction = 0;
};

enum : OSStatus
{
    kUTCUnderflowErr = -8850,
    kUTCOverflowErr = -8851,
};

// The fraction is dropped; times outside the record's range give the errors above.
OSStatus UTCDateTimeToLongDateTime(const UTCDateTime& inUTC, LongDateTime& outLong);
OSStatus LongDateTimeToUTCDateTime(LongDateTime inLong, UTCDateTime& outUTC);
OSStatus UTCDateTimeToSeconds(const UTCDateTime& inUTC, MacTime& outSeconds);
OSStatus SecondsToUTCDateTime(MacTime inSeconds, UTCDateTime& outUTC);

// ---- waiting

// Lets the other cooperative threads run until the clock's whole seconds have
// advanced by inSeconds (0: returns at once). It sleeps without the run token
// while no thread is ready. It does not raise a pending stop request, but it
// returns early when the calling thread has been asked to stop, so a quit never
// waits out a long retry pause.
void WaitSecondsYielding(UInt32 inSeconds);
