/*
 * Checks conversion between text, Mac time (seconds since the start of 1904, negative before it)
 * and other counts of seconds, and also a wait that lets other threads run. MacTimeOf computes
 * expected values on its own, and Format turns a formatter that fills a string into a call that
 * returns one. Tests of typed dates and of local display forms run in the DateTimeInUTC fixture,
 * while those for HTTP dates do without it. Parsers are often given a recognisable start value, so
 * a test can tell whether the result was written.
 */
#include "DateTime.h"
#include "CThread.h"
#include "ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using namespace std::chrono_literals;

namespace
{
// Mac time of a UTC calendar date, built independently of the code under test:
// whole days counted from 1 January 1904.
MacTime MacTimeOf(int inYear, int inMonth, int inDay, int inHour = 0, int inMinute = 0, int inSecond = 0)
{
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    SInt64 days = 0;
    // At most one of the two year loops runs. For 31 December 1903 the second one gives -365, the
    // months before December add 334 and the day adds 30, which makes -1 day; with 23:59:59 added
    // that is -86400 + 86399 = -1 second.
    for (int y = 1904; y < inYear; ++y)
        days += leap(y) ? 366 : 365;
    for (int y = inYear; y < 1904; ++y)
        days -= leap(y) ? 366 : 365;
    for (int m = 1; m < inMonth; ++m)
        days += kMonthDays[m - 1] + (m == 2 && leap(inYear));
    days += inDay - 1;
    return days * 86400 + inHour * 3600 + inMinute * 60 + inSecond;
}

// Runs a test in UTC and the C locale, restoring the zone afterwards.
class DateTimeInUTC : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Whether TZ was set is kept apart from its value, since an unset TZ and an empty one mean
        // different things to the C library.
        mHadTZ = tz != nullptr;
        mOldTZ = tz ? tz : "";
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (mHadTZ)
            ::setenv("TZ", mOldTZ.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool mHadTZ = false;
    std::string mOldTZ;
};

std::string Format(void (*inFormatter)(MacTime, CFixedString256&), MacTime inTime)
{
    CFixedString256 text;
    inFormatter(inTime, text);
    return text.c_str();
}
} // namespace

TEST(DateTime, FormatsHTTPDatesInUTCWithATwoDigitDay)
{
    EXPECT_EQ(Format(FormatHTTPDate, 0), "Fri, 01 Jan 1904 00:00:00 GMT");
    EXPECT_EQ(Format(FormatHTTPDate, MacTimeOf(1994, 11, 6, 8, 49, 37)), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(Format(FormatHTTPDate, MacTimeOf(2026, 3, 5, 23, 0, 9)), "Thu, 05 Mar 2026 23:00:09 GMT");
    EXPECT_EQ(Format(FormatHTTPDate, -1), "Thu, 31 Dec 1903 23:59:59 GMT");
    // This test runs outside the UTC fixture, so the text must be in UTC whatever the machine's
    // zone is.
    EXPECT_EQ(Format(FormatDateDescription, MacTimeOf(2026, 12, 14, 22, 15, 42)),
              "2026-12-14 22:15:42 +0000");
}

TEST(DateTime, TheThreeHTTPFormsRoundTripAcrossTheCenturies)
{
    static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    struct Case
    {
        int year, month, day, hour, minute, second;
    };
    // Several cases sit on the edges of 32-bit counters: 2038-01-19 03:14:08 is 2^31 seconds from
    // 1970, 2106-02-07 06:28:16 is 2^32 from 1970, and 2040-02-06 06:28:16 is 2^32 from 1904.
    const Case cases[] = {
        {1994, 11, 6, 8, 49, 37},   {1904, 1, 1, 0, 0, 0},   {1969, 12, 31, 23, 59, 59},
        {1970, 1, 1, 0, 0, 0},      {2000, 2, 29, 12, 0, 0}, {2038, 1, 19, 3, 14, 8},
        {2040, 2, 6, 6, 28, 16},    {2041, 7, 4, 17, 30, 1}, {2106, 2, 7, 6, 28, 16},
        {2999, 12, 31, 23, 59, 59}, {1850, 6, 15, 10, 5, 0}, {1601, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const MacTime when = MacTimeOf(c.year, c.month, c.day, c.hour, c.minute, c.second);
        const std::string rfc1123 = Format(FormatHTTPDate, when);
        SCOPED_TRACE(rfc1123);
        MacTime parsed = 12345;
        ASSERT_TRUE(ParseHTTPDate(rfc1123.c_str(), parsed));
        EXPECT_EQ(parsed, when);

        // RFC 850 and asctime forms of the same moment, built from the RFC 1123 text.
        const std::string weekday3 = rfc1123.substr(0, 3);
        // The fixed layout makes these cuts possible: in "Sun, 06 Nov 1994 08:49:37 GMT" the day
        // starts at 5, the month at 8, the year at 12 and the time at 17.
        const std::string day2 = rfc1123.substr(5, 2);
        const std::string month = rfc1123.substr(8, 3);
        const std::string year = rfc1123.substr(12, 4);
        const std::string time = rfc1123.substr(17, 8);
        std::string weekdayLong;
        for (const char* name : kWeekdays)
            if (weekday3 == std::string(name, 3))
                weekdayLong = name;
        const std::string rfc850 =
            weekdayLong + ", " + day2 + "-" + month + "-" + year.substr(2) + " " + time + " GMT";
        const std::string dayPadded = day2[0] == '0' ? " " + day2.substr(1) : day2;
        const std::string asctime = weekday3 + " " + month + " " + dayPadded + " " + time + " " + year;
        // Two digits are read as 1970 to 2069. A year outside that, such as 2106, is written as 06
        // and would mean 2006, so only acceptance is checked for it. Its weekday then no longer
        // fits the date, and the text must be accepted all the same.
        const bool twoDigitYearFits = c.year >= 1970 && c.year <= 2069;
        MacTime from850 = 0;
        EXPECT_EQ(ParseHTTPDate(rfc850.c_str(), from850), true) << rfc850;
        if (twoDigitYearFits)
        {
            EXPECT_EQ(from850, when) << rfc850;
        }
        MacTime fromAsctime = 0;
        EXPECT_TRUE(ParseHTTPDate(asctime.c_str(), fromAsctime)) << asctime;
        EXPECT_EQ(fromAsctime, when) << asctime;
    }
}

TEST(DateTime, ReadsCookieVariantsAndRefusesTextsWithoutAWholeDate)
{
    struct Case
    {
        const char* text;
        bool valid;
        MacTime expected;
    };
    // After the empty and the garbage text, each refused one breaks a single rule: no time, hour
    // 25, 29 February outside a leap year, day 32, the year 1500 (1601 is accepted above) and a
    // year of five digits.
    const Case cases[] = {
        {"Wed, 09-Jun-2021 10:18:14 GMT", true, MacTimeOf(2021, 6, 9, 10, 18, 14)},
        {"Wednesday, 09-Jun-21 10:18:14 GMT", true, MacTimeOf(2021, 6, 9, 10, 18, 14)},
        {"Thu, 01 Jan 70 00:00:00 GMT", true, MacTimeOf(1970, 1, 1)},
        {"sun nov  6 8:49:37 1994", true, MacTimeOf(1994, 11, 6, 8, 49, 37)},
        {"Tue, 29 Feb 2000 01:02:03 GMT", true, MacTimeOf(2000, 2, 29, 1, 2, 3)},
        {"", false, 0},
        {"garbage", false, 0},
        {"Sun, 06 Nov 1994", false, 0},
        {"Sun, 06 Nov 1994 25:00:00 GMT", false, 0},
        {"Mon, 29 Feb 2021 10:00:00 GMT", false, 0},
        {"Sun, 32 Nov 1994 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 1500 08:49:37 GMT", false, 0},
        {"Sun, 06 Nov 19945 08:49:37 GMT", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        MacTime parsed = 777;
        EXPECT_EQ(ParseHTTPDate(c.text, parsed), c.valid);
        EXPECT_EQ(parsed, c.valid ? c.expected : 777);
    }
    MacTime untouched = 5;
    EXPECT_FALSE(ParseHTTPDate(nullptr, untouched));
}

TEST_F(DateTimeInUTC, DateTextToSecondsTakesHTTPAndTypedDates)
{
    struct Case
    {
        const char* text;
        bool valid;
        MacTime expected;
    };
    // A date without a time means midnight, a time may lack its seconds, and text after the date
    // makes the whole input invalid.
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, MacTimeOf(1994, 11, 6, 8, 49, 37)},
        {"2026-12-14 22:15:42", true, MacTimeOf(2026, 12, 14, 22, 15, 42)},
        {"2026-12-14", true, MacTimeOf(2026, 12, 14)},
        {"12/14/26 22:15:42", true, MacTimeOf(2026, 12, 14, 22, 15, 42)}, // the C locale's %x %X
        {"12/14/2026", true, MacTimeOf(2026, 12, 14)},
        {"1960-05-01 12:00", true, MacTimeOf(1960, 5, 1, 12, 0, 0)},
        {"not a date", false, 0},
        {"2026-12-14 and more", false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Here failure writes 0, unlike ParseHTTPDate, so the start value of 99 must be gone in
        // every case.
        MacTime parsed = 99;
        EXPECT_EQ(DateTextToSeconds(c.text, parsed), c.valid);
        EXPECT_EQ(parsed, c.expected);
    }
}

TEST_F(DateTimeInUTC, DisplayFormsShowLocalTimeWithSeconds)
{
    const MacTime when = MacTimeOf(1994, 11, 6, 8, 49, 37);
    EXPECT_EQ(Format(FormatTimeOnDate, when), "08:49:37 on Sunday, November 6, 1994");
    EXPECT_EQ(Format(FormatDateTimeLong, when), "Sun, Nov 6, 1994, 08:49:37");
    CFixedString256 now;
    // The current time can't be predicted, so just the shape is checked: a comma with a space and
    // more than 20 characters.
    FormatNowShort(now);
    EXPECT_NE(std::string(now.c_str()).find(", "), std::string::npos);
    EXPECT_GT(now.Length(), 20u);
}

TEST(DateTime, TimesAtTheEndsOfTheRangeAreHeldThereAndStillFormat)
{
    constexpr SInt64 kLowest = std::numeric_limits<SInt64>::min(),
                     kHighest = std::numeric_limits<SInt64>::max();
    // Going to Unix time subtracts the offset and going to Mac time adds it, so the first can pass
    // the lowest value and the second the highest; there the result stays at the limit. The check
    // after each of these uses an input that reaches the limit exactly.
    EXPECT_EQ(UnixTimeFromMacTime(kLowest), kLowest);
    EXPECT_EQ(UnixTimeFromMacTime(kLowest + kMacToUnixEpoch), kLowest);
    EXPECT_EQ(UnixTimeFromMacTime(kHighest), kHighest - kMacToUnixEpoch);
    EXPECT_EQ(MacTimeFromUnixTime(kHighest), kHighest);
    EXPECT_EQ(MacTimeFromUnixTime(kHighest - kMacToUnixEpoch), kHighest);
    EXPECT_EQ(MacTimeFromUnixTime(kLowest), kLowest + kMacToUnixEpoch);
    // Every form of such a date is made without overflowing (the sanitizer build checks).
    for (const MacTime t : {kLowest, kLowest + 1, kHighest - 1, kHighest})
    {
        SCOPED_TRACE(t);
        CFixedString256 text;
        FormatHTTPDate(t, text);
        EXPECT_FALSE(text.IsEmpty());
        FormatDateTimeLong(t, text);
        FormatTimeOnDate(t, text);
        FormatDateDescription(t, text);
        UTCDateTime utc;
        // These times lie far outside the 48 bits of seconds that a UTCDateTime holds, so the
        // conversion must report an error.
        EXPECT_NE(SecondsToUTCDateTime(t, utc), noErr);
    }
}

TEST(DateTime, UTCDateTimeConversionsKeepSecondsAndRefuseTheOutOfRange)
{
    // 2150 begins 7,763,126,400 seconds after 1904; 2^32 goes into that once, so highSeconds must
    // be above 0.
    const MacTime later = MacTimeOf(2150, 1, 1); // past 32 bits
    UTCDateTime utc;
    ASSERT_EQ(SecondsToUTCDateTime(later, utc), noErr);
    EXPECT_GT(utc.highSeconds, 0);
    MacTime back = 0;
    ASSERT_EQ(UTCDateTimeToSeconds(utc, back), noErr);
    EXPECT_EQ(back, later);

    utc.fraction = 0x8000; // half a second is dropped
    LongDateTime longTime = 0;
    ASSERT_EQ(UTCDateTimeToLongDateTime(utc, longTime), noErr);
    EXPECT_EQ(longTime, later);
    UTCDateTime again;
    ASSERT_EQ(LongDateTimeToUTCDateTime(longTime, again), noErr);
    EXPECT_EQ(again.lowSeconds, utc.lowSeconds);
    EXPECT_EQ(again.fraction, 0);

    EXPECT_EQ(LongDateTimeToUTCDateTime(-1, again), kUTCUnderflowErr);
    // 2^48 is the first value that 16 high and 32 low bits can't hold, and -1 is refused since
    // both parts are unsigned.
    EXPECT_EQ(SecondsToUTCDateTime(SInt64(1) << 48, again), kUTCOverflowErr);
}

TEST(DateTime, ParseStatusTextsAreSingleValues)
{
    struct Case
    {
        SInt32 status;
        const char* start;
    };
    // The status is matched as a whole and not as a set of flags: 3 isn't read as 1 and 2 together
    // but gets the text for an unknown error.
    const Case cases[] = {
        {0, "A valid \"short\" date was found."},
        {1, "A valid date was found."},
        {2, "A valid date or time value was found, and there were characters remaining"},
        {4, "A valid date or time value was found; however, one or more of the separator"},
        {8, "A valid date or time value was found; however, the order of the fields"},
        {16, "A valid date or time value was found; however, one or more unparsable strings"},
        {32, "A valid date or time value was found; however, one or more extra separator"},
        {64, "A valid date or time value was found; however, the separator characters did not"},
        {3, "An unknown error occurred while parsing the date string."},
        {-1, "An unknown error occurred while parsing the date string."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        CFixedString256 text("old text");
        DateParseStatusText(c.status, text);
        EXPECT_EQ(std::string(text.c_str()).rfind(c.start, 0), 0u) << text.c_str();
    }
}

namespace
{
class WaitingThread : public CThread
{
public:
    WaitingThread(UInt32 inSeconds, std::atomic<bool>& outDone, std::chrono::steady_clock::duration& outTook)
        : mSeconds(inSeconds), mDone(outDone), mTook(outTook)
    {
    }

protected:
    void* Run() override
    {
        const auto start = std::chrono::steady_clock::now();
        WaitSecondsYielding(mSeconds);
        // Stored before mDone is set, so a reader that sees mDone true can read mTook, which isn't
        // atomic.
        mTook = std::chrono::steady_clock::now() - start;
        mDone = true;
        return nullptr;
    }

private:
    UInt32 mSeconds;
    std::atomic<bool>& mDone;
    std::chrono::steady_clock::duration& mTook;
};
} // namespace

TEST(DateTime, WaitSecondsYieldingWaitsWholeClockSecondsAndLetsOthersRun)
{
    const auto start = std::chrono::steady_clock::now();
    WaitSecondsYielding(0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5ms);

    std::atomic<bool> done = false;
    std::chrono::steady_clock::duration took{};
    (new WaitingThread(2, done, took))->Resume();
    // The main thread keeps its turns while the thread waits.
    int mainTurns = 0;
    EXPECT_TRUE(YieldUntil(
        [&]
        {
            ++mainTurns;
            return done.load();
        },
        5s));
    // The wait goes by whole clock seconds, so its first second may be nearly over at the start:
    // from 10.9 to 12.0 a wait of 2 lasts 1.1 s.
    EXPECT_GE(took, 1s);
    EXPECT_LE(took, 2500ms);
    EXPECT_GT(mainTurns, 10);
}

TEST(DateTime, WaitSecondsYieldingEndsEarlyForAThreadAskedToStop)
{
    std::atomic<bool> done = false;
    std::chrono::steady_clock::duration took{};
    auto* thread = new WaitingThread(60, done, took);
    thread->Resume();
    // The condition never holds, so this gives the thread 20 ms of turns to get into its wait
    // before the stop arrives.
    YieldUntil([] { return false; }, 20ms);
    thread->Stop();
    // mDone is set after the wait, so this shows that the wait returns on a stop and doesn't throw
    // out of Run.
    EXPECT_TRUE(YieldUntil([&] { return done.load(); }, 5s));
    EXPECT_LT(took, 1s);
}
