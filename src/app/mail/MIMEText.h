#pragma once
// The text forms of a mail message: base64, header lines and their folding,
// encoded words for header text outside ASCII, the Date header's text, and the
// conversion of a body into the charset its content type declares.

#include <cstddef> // size_t
#include <ctime>
#include <string>
#include <string_view>

// Standard base64 (A-Z, a-z, 0-9, "+", "/", "=" padding). With inBytesPerLine > 0
// the text is cut into lines of that many input bytes (48 makes lines of 64
// characters), each line, the last one too, ended by CR LF; with 0 it is one
// line without a line end. Empty input gives the empty text.
std::string EncodeBase64(std::string_view inBytes, std::size_t inBytesPerLine = 0);

// True when the text holds a CR, an LF or a NUL: such a text may not become a
// header value or an SMTP command, since it could start a line of its own.
bool HasLineBreakOrNul(std::string_view inText);
// Throws LException paramErr, naming the header, when the value holds one of them.
void CheckHeaderValue(std::string_view inName, std::string_view inValue);

// Appends the header line "Name: value" and CR LF, its trailing white space
// removed. A line longer than kFoldWidth is folded at the last white space within
// its first kFoldWidth characters, the rest continuing on a line that begins with
// five spaces (the same rule again for that line); a stretch without white space
// in reach is written unbroken.
inline constexpr std::size_t kFoldWidth = 180;
void AppendHeaderLine(std::string& ioText, std::string_view inName, std::string_view inValue);

// A header value as it may go out: a program text that is all ASCII as it is;
// otherwise every run of words holding bytes outside ASCII becomes encoded words
// (UTF-8, base64; at most 75 characters each), the other words staying as they
// are. Words with "@" (addresses) are never encoded.
std::string EncodeHeaderValue(std::string_view inProgramText);

// A date of the Date header, in local time at the zone's offset.
struct MailDate
{
    int mYear = 1970;
    int mMonth = 1; // 1 to 12
    int mDay = 1;
    int mHour = 0;
    int mMinute = 0;
    int mSecond = 0;
    int mDayOfWeek = 5;   // 1 Sunday ... 7 Saturday
    int mZoneMinutes = 0; // east of GMT
};
// The date of that moment in the machine's time zone.
MailDate MailDateFromTime(std::time_t inTime);
// "Mon, 7 Dec 2026 09:05:03 +0100": the zone's hours and minutes (+0530, -0330).
std::string FormatMailDate(const MailDate& inDate);

// The charset named by a content type's "charset=" parameter, in lower case
// without quotes; empty when there is none.
std::string ContentTypeCharset(std::string_view inContentType);

// A program text (UTF-8 when valid, else MacRoman) in the bytes of the charset:
// UTF-8 for "utf-8"; ISO-8859-1 for "iso-8859-1" (and its aliases) and ASCII for
// "us-ascii", where a character the charset lacks becomes a numeric character
// reference in HTML (inHTML) and "?" in other text. Other charsets: unchanged.
std::string ProgramTextInCharset(std::string_view inProgramText, std::string_view inCharset, bool inHTML);
