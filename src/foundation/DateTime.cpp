/*
 * Turns Mac times into calendar fields and texts and back, with Unix time as the step between. The
 * UTC functions use integer day arithmetic of their own, which covers the 64-bit range and ignores
 * time zone and locale. The local ones go through localtime_r, strftime, strptime and mktime and
 * so follow both. Readers split a text into fields, check them and only then compute seconds;
 * DateTextToSeconds tries the HTTP reader before the typed forms. The end of the code packs times
 * into the 48-bit record and holds a wait that shares the processor with the cooperative threads.
 */
#include "DateTime.h"

#include "CTextBuffer.h"
#include "CThread.h"
#include "LThread.h"
#include "TextConversions.h"
#include "ThreadManager.h"
#include "TickClock.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace
{
constexpr SInt64 kSecondsPerDay = 86400;
constexpr const char* kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct CivilDate
{
    // 64 bits, because the ends of the MacTime range lie some 292 billion years away, beyond an
    // int.
    SInt64 year;
    int month; // 1-12
    int day;   // 1-31
};

struct CivilTime
{
    CivilDate date;
    int hour, minute, second;
    int weekday; // 0 = Sunday
};

// Rounds towards minus infinity, where C++ division rounds towards zero. The second before 1970
// needs this: -1 / 86400 is 0, but FloorDiv(-1, 86400) is -1, the day before.
SInt64 FloorDiv(SInt64 a, SInt64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1 January 1970 of a proleptic Gregorian date (H. Hinnant's algorithm).
SInt64 DaysFromCivil(SInt64 y, int m, int d)
{
    // Years are counted from March, so that the leap day comes last and shifts no month after it;
    // January and February belong to the year before.
    y -= m <= 2;
    const SInt64 era = FloorDiv(y, 400);
    const SInt64 yoe = y - era * 400;
    // Zero-based day of the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January
    // 1970. For that last date era is 4, yoe 369 and doe 135080, so 584388 + 135080 - 719468 gives
    // 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, through the same March-based years and 400-year eras; a change to
// one needs the matching change in the other.
CivilDate CivilFromDays(SInt64 z)
{
    z += 719468;
    const SInt64 era = FloorDiv(z, 146097);
    const SInt64 doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. Day 0 has doe 135080: (135080 - 92 + 3 - 0)
    // / 365 is 369, which leaves doy 306.
    const SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0. With doy 306, mp is 10, d is 1 and m is 1; the year then goes up by
    // one for January and February, here from 1969 to 1970.
    const SInt64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

CivilTime UTCCalendar(MacTime inSeconds)
{
    const SInt64 unix = UnixTimeFromMacTime(inSeconds);
    const SInt64 days = FloorDiv(unix, kSecondsPerDay);
    // The remainder taken directly: days * kSecondsPerDay overflows for the
    // earliest time, whose day starts before the range does.
    const SInt64 rest = (unix % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
    CivilTime t;
    t.date = CivilFromDays(days);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    // The second % 7 lifts negative remainders: day -5 gives -1, then 6, and 27 December 1969 was
    // a Saturday.
    t.weekday = int(((days + 4) % 7 + 7) % 7); // 1 January 1970 was a Thursday
    return t;
}

bool IsLeapYear(SInt64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked; ReadMonth yields nothing else.
int DaysInMonth(SInt64 y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// ---- the field-by-field HTTP date reader

bool IsDelimiter(unsigned char c)
{
    // The colon (0x3A) is left out, so "08:49:37" stays one token, while the hyphen and comma are
    // in, so "06-Nov-94" falls into three.
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads inMinDigits to inMaxDigits digits at ioText; more digits fail.
bool ReadNumber(const char*& ioText, const char* inEnd, int inMinDigits, int inMaxDigits, int& outValue)
{
    int count = 0;
    int value = 0;
    // Reads one digit past the maximum on purpose, so that "199" is refused as a two-digit number
    // instead of passing as 19. The same limit keeps the value from overflowing, however long the
    // run of digits.
    while (ioText < inEnd && IsDigit(*ioText) && count < inMaxDigits + 1)
    {
        value = value * 10 + (*ioText - '0');
        ++ioText;
        ++count;
    }
    if (count < inMinDigits || count > inMaxDigits)
        return false;
    outValue = value;
    return true;
}

// hh:mm:ss with one or two digits each, then anything but a digit.
bool ReadTime(const char* inToken, const char* inEnd, int& outHour, int& outMinute, int& outSecond)
{
    // A failed read may already have written the hour or minute; ParseHTTPDate uses them only
    // after a read that succeeded as a whole.
    const char* p = inToken;
    if (!ReadNumber(p, inEnd, 1, 2, outHour) || p >= inEnd || *p++ != ':')
        return false;
    if (!ReadNumber(p, inEnd, 1, 2, outMinute) || p >= inEnd || *p++ != ':')
        return false;
    return ReadNumber(p, inEnd, 1, 2, outSecond);
}

// A number of inMin to inMax digits, then anything but a digit.
bool ReadNumberToken(const char* inToken, const char* inEnd, int inMin, int inMax, int& outValue)
{
    const char* p = inToken;
    return ReadNumber(p, inEnd, inMin, inMax, outValue);
}

bool ReadMonth(const char* inToken, const char* inEnd, int& outMonth)
{
    // Three letters decide, so "Nov" and "November" both match, in either case. The length is
    // tested first to keep the comparison inside the token.
    if (inEnd - inToken < 3)
        return false;
    for (int m = 0; m < 12; ++m)
    {
        if (CompareNoCase(inToken, kMonthNames[m], 3) == 0)
        {
            outMonth = m + 1;
            return true;
        }
    }
    return false;
}

void AssignFormatted(CFixedString256& outText, const char* inFormat, const std::tm& inCalendar)
{
    char buffer[256];
    // strftime returns 0 when the result does not fit, and the text then comes out empty.
    const std::size_t length = std::strftime(buffer, sizeof buffer, inFormat, &inCalendar);
    outText.AssignBytes(buffer, length);
}

// The local calendar of a Mac time; false when the platform cannot represent it.
bool LocalCalendar(MacTime inSeconds, std::tm& outCalendar)
{
    const SInt64 unix = UnixTimeFromMacTime(inSeconds);
    // Matters where time_t is narrower than 64 bits: the cast below would otherwise turn a far
    // date into a wrong near one.
    if (unix < SInt64(std::numeric_limits<std::time_t>::min()) ||
        unix > SInt64(std::numeric_limits<std::time_t>::max()))
        return false;
    const std::time_t t = std::time_t(unix);
    return ::localtime_r(&t, &outCalendar) != nullptr;
}

void FormatLocal(MacTime inSeconds, const char* inFormat, CFixedString256& outText)
{
    std::tm calendar{};
    if (LocalCalendar(inSeconds, calendar))
        AssignFormatted(outText, inFormat, calendar);
    else
        outText.Assign("");
}

// The hyphen in %-d is a C library extension that drops the padding: "December 4", not "December
// 04". Names and %X follow the locale.
constexpr const char* kLongDate = "%A, %B %-d, %Y";
constexpr const char* kAbbreviatedDate = "%a, %b %-d, %Y";
constexpr const char* kTimeWithSeconds = "%X";

// Forms a user may type, tried in order; the whole text must be used.
constexpr const char* kTypedForms[] = {
    "%x %X",
    "%x %H:%M:%S",
    "%x %H:%M",
    "%x",
    "%Y-%m-%dT%H:%M:%S",
    "%Y-%m-%d %H:%M:%S",
    "%Y-%m-%d %H:%M",
    "%Y-%m-%d",
    "%m/%d/%Y %H:%M:%S",
    "%m/%d/%Y %H:%M",
    "%m/%d/%Y",
};

bool ParseTypedDate(const char* inText, MacTime& outSeconds)
{
    for (const char* form : kTypedForms)
    {
        // Cleared for each form, since a form that failed half-way may have set fields. It also
        // makes a date typed without a time mean midnight.
        std::tm calendar{};
        const char* rest = ::strptime(inText, form, &calendar);
        if (!rest)
            continue;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        // Text left over means the wrong form: "%Y-%m-%d" reads the date of "2026-12-14 22:15" but
        // leaves " 22:15".
        if (*rest)
            continue;
        // Lets mktime find out whether daylight saving time applies on that date; the 0 from
        // clearing would claim that it does not.
        calendar.tm_isdst = -1;
        const std::time_t t = std::mktime(&calendar);
        // mktime returns -1 for failure, but also for the last second before 1970; with the year
        // 1969 (tm_year 69) it is taken as a time.
        if (t == std::time_t(-1) && calendar.tm_year != 69)
            continue;
        outSeconds = MacTimeFromUnixTime(SInt64(t));
        return true;
    }
    return false;
}
} // namespace

MacTime CurrentMacTime()
{
    using namespace std::chrono;
    return MacTimeFromUnixTime(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

bool ParseHTTPDate(const char* inText, MacTime& outSeconds)
{
    if (!inText)
        return false;
    bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
    int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    const char* p = inText;
    const char* end = inText + std::strlen(inText);
    // Each token fills at most one field, the first still open that it fits, and tokens that fit
    // none, such as "Sunday" or "GMT", are passed over. In "Sunday, 06-Nov-94 08:49:37 GMT", 06
    // becomes the day; 94 finds the day taken and becomes the year.
    while (p < end)
    {
        while (p < end && IsDelimiter((unsigned char)*p))
            ++p;
        const char* token = p;
        while (p < end && !IsDelimiter((unsigned char)*p))
            ++p;
        if (token == p)
            break;
        if (!foundTime && ReadTime(token, p, hour, minute, second))
            foundTime = true;
        else if (!foundDay && ReadNumberToken(token, p, 1, 2, day))
            foundDay = true;
        else if (!foundMonth && ReadMonth(token, p, month))
            foundMonth = true;
        else if (!foundYear && ReadNumberToken(token, p, 2, 4, year))
            foundYear = true;
    }
    if (!(foundTime && foundDay && foundMonth && foundYear))
        return false;
    // Three-digit years match neither range and fail the test for 1601 below.
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    // The month is known to be valid here, which DaysInMonth relies on. A leap second, "23:59:60",
    // is refused.
    if (year < 1601 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return false;
    // 6 November 1994 is day 9075; with 08:49:37 that makes 9075 * 86400 + 31777 = 784111777 Unix
    // seconds, or 2866956577 as a Mac time.
    const SInt64 days = DaysFromCivil(year, month, day);
    outSeconds = MacTimeFromUnixTime(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
    return true;
}

bool DateTextToSeconds(const char* inText, MacTime& outSeconds)
{
    // The HTTP reader insists on a month name and a full time, so numeric dates such as
    // "12/14/2026" fall through to the typed forms.
    if (inText && (ParseHTTPDate(inText, outSeconds) || ParseTypedDate(inText, outSeconds)))
        return true;
    outSeconds = 0;
    return false;
}

void FormatHTTPDate(MacTime inSeconds, CFixedString256& outText)
{
    const CivilTime t = UTCCalendar(inSeconds);
    char buffer[64];
    // Names come from the fixed English tables, not from strftime, whose names change with the
    // locale. Even a twelve-digit year leaves room in the buffer, so length is what was written.
    const int length = std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04lld %02d:%02d:%02d GMT",
                                     kWeekdayNames[t.weekday], t.date.day, kMonthNames[t.date.month - 1],
                                     (long long)t.date.year, t.hour, t.minute, t.second);
    outText.AssignBytes(buffer, length > 0 ? std::size_t(length) : 0);
}

void FormatDateDescription(MacTime inSeconds, CFixedString256& outText)
{
    const CivilTime t = UTCCalendar(inSeconds);
    char buffer[64];
    const int length =
        std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02d:%02d:%02d +0000", (long long)t.date.year,
                      t.date.month, t.date.day, t.hour, t.minute, t.second);
    outText.AssignBytes(buffer, length > 0 ? std::size_t(length) : 0);
}

void FormatDateTimeLong(MacTime inSeconds, CFixedString256& outText)
{
    CFixedString256 time;
    FormatLocal(inSeconds, kAbbreviatedDate, outText);
    FormatLocal(inSeconds, kTimeWithSeconds, time);
    outText.Append(", ").Append(time);
}

void FormatNowShort(CFixedString256& outText)
{
    // Read once for both parts; two readings around midnight could join one day's date to the next
    // day's time.
    const MacTime now = CurrentMacTime();
    CFixedString256 time;
    FormatLocal(now, kLongDate, outText);
    FormatLocal(now, kTimeWithSeconds, time);
    outText.Append(", ").Append(time);
}

void FormatTimeWithSeconds(MacTime inSeconds, CFixedString256& outText)
{
    FormatLocal(inSeconds, kTimeWithSeconds, outText);
}

void FormatTimeOnDate(MacTime inSeconds, CFixedString256& outText)
{
    CFixedString256 date;
    FormatLocal(inSeconds, kTimeWithSeconds, outText);
    FormatLocal(inSeconds, kLongDate, date);
    outText.Append(" on ").Append(date);
}

const char* DateParseStatusMessage(SInt32 inStatus)
{
    // Matches single values only: a combination of bits such as 6 gets the default text. The texts
    // are literals, which the caller must not free.
    switch (inStatus)
    {
    case 0:
        return "A valid \"short\" date was found.";
    case 1:
        return "A valid date was found.";
    case 2:
        return "A valid date or time value was found, and there were characters remaining in the input "
               "string";
    case 4:
        return "A valid date or time value was found; however, one or more of the separator characters in "
               "the "
               "string was not expected for the script system in use.";
    case 8:
        return "A valid date or time value was found; however, the order of the fields did not match the "
               "expected order for the script system in use.";
    case 16:
        return "A valid date or time value was found; however, one or more unparsable strings was "
               "encountered "
               "and skipped while parsing.";
    case 32:
        return "A valid date or time value was found; however, one or more extra separator characters was "
               "encountered and skipped while parsing.";
    case 64:
        return "A valid date or time value was found; however, the separator characters did not consistently "
               "match the expected separators for the script system in use.";
    default:
        return "An unknown error occurred while parsing the date string.";
    }
}

void DateParseStatusText(SInt32 inStatus, CFixedString256& outText)
{
    outText.Assign(DateParseStatusMessage(inStatus));
}

void DateParseStatusText(SInt32 inStatus, CTextBuffer& outText)
{
    outText.Assign(DateParseStatusMessage(inStatus));
}

namespace
{
constexpr SInt64 kUTCMaxSeconds = (SInt64(1) << 48) - 1;

SInt64 UTCSeconds(const UTCDateTime& inUTC)
{
    // The high part counts units of 2^32 seconds: high 1 and low 5 give 4294967301.
    return (SInt64(inUTC.highSeconds) << 32) | SInt64(inUTC.lowSeconds);
}

// Splits the seconds the other way, 4294967301 into high 1 and low 5. Out of range, outUTC is left
// as it was.
OSStatus MakeUTC(SInt64 inSeconds, UTCDateTime& outUTC)
{
    if (inSeconds < 0)
        return kUTCUnderflowErr;
    if (inSeconds > kUTCMaxSeconds)
        return kUTCOverflowErr;
    outUTC.highSeconds = UInt16(inSeconds >> 32);
    outUTC.lowSeconds = UInt32(inSeconds);
    outUTC.fraction = 0;
    return noErr;
}
} // namespace

OSStatus UTCDateTimeToLongDateTime(const UTCDateTime& inUTC, LongDateTime& outLong)
{
    outLong = UTCSeconds(inUTC);
    return noErr;
}

OSStatus LongDateTimeToUTCDateTime(LongDateTime inLong, UTCDateTime& outUTC)
{
    return MakeUTC(inLong, outUTC);
}

OSStatus UTCDateTimeToSeconds(const UTCDateTime& inUTC, MacTime& outSeconds)
{
    outSeconds = UTCSeconds(inUTC);
    return noErr;
}

OSStatus SecondsToUTCDateTime(MacTime inSeconds, UTCDateTime& outUTC)
{
    return MakeUTC(inSeconds, outUTC);
}

void WaitSecondsYielding(UInt32 inSeconds)
{
    if (inSeconds == 0)
        return;
    using namespace std::chrono;
    // Whole seconds are counted, not elapsed time, so a wait of 1 begun at 10.9 ends at 11.0.
    const auto wholeSeconds = [] { return duration_cast<seconds>(MonotonicClock::now().time_since_epoch()); };
    const seconds start = wholeSeconds();
    const auto end = MonotonicClock::time_point(start + seconds(inSeconds));
    // Null when the current thread is not a CThread; such a caller has no stop request to check
    // and waits to the end.
    const auto* caller = dynamic_cast<const CThread*>(LThread::GetCurrentThread());
    // YieldToAnyThread, not CThread::Yield: a pending stop is not raised here.
    do
    {
        if (caller && caller->IsStopRequested())
            return;
        // The sleep is cut to 100 ms so that the loop comes round to the stop request and to newly
        // ready threads.
        if (AnyThreadReady())
            YieldToAnyThread();
        else
            SleepWithoutToken(std::min(end, MonotonicClock::now() + milliseconds(100)));
    } while (UInt32((wholeSeconds() - start).count()) < inSeconds);
}
