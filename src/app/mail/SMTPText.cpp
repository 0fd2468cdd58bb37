/*
 * Converts between program text and the line-based form of the SMTP dialogue. Outgoing message
 * text is split at its line ends by AppendSMTPLines, and AppendWireLine stuffs, cuts and ends each
 * line. Incoming bytes go the other way: FindReplyEnd tells when a whole reply is there, and
 * ReplyCode reads its number.
 */
#include "SMTPText.h"

namespace
{
void AppendWireLine(std::string_view inLine, std::string& ioWire)
{
    // A long line is cut into lines of the longest length allowed; each piece is
    // dot-stuffed on its own, since each begins a line on the wire.
    do
    {
        // The added dot counts towards the limit: a line of 998 bytes that begins with "." goes
        // out as the extra dot and 997 bytes, then a second line with the last byte.
        std::size_t room = kMaxSMTPLineLength;
        if (!inLine.empty() && inLine.front() == '.')
        {
            ioWire.push_back('.');
            --room;
        }
        const std::size_t take = inLine.size() < room ? inLine.size() : room;
        ioWire.append(inLine.substr(0, take)).append("\r\n");
        inLine.remove_prefix(take);
    } while (!inLine.empty());
}
} // namespace

std::string CleanAddress(std::string_view inText)
{
    std::string_view text = inText.substr(0, 255);
    const std::size_t open = text.find('<');
    if (open != std::string_view::npos)
    {
        const std::size_t close = text.find('>', open + 1);
        // Without a closing ">" in the first 255 characters, the text stays whole, "<" included.
        if (close != std::string_view::npos)
            text = text.substr(open + 1, close - open - 1);
    }
    else
    {
        text = text.substr(0, text.find('('));
    }
    std::string address;
    address.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            address.push_back(c);
    return address;
}

void AppendSMTPLines(std::string_view inPiece, std::string& ioWire)
{
    std::size_t start = 0;
    while (start < inPiece.size())
    {
        const std::size_t end = inPiece.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
        {
            // The last line has no line end: it gets one.
            AppendWireLine(inPiece.substr(start), ioWire);
            return;
        }
        AppendWireLine(inPiece.substr(start, end - start), ioWire);
        // CR LF counts as one line end, but CR CR as two. A pair split between two calls is not
        // recognised, so a piece should end at a line boundary.
        start = end + (inPiece[end] == '\r' && end + 1 < inPiece.size() && inPiece[end + 1] == '\n' ? 2 : 1);
    }
    // The loop writes nothing for an empty piece, which stands for one blank line.
    if (inPiece.empty())
        ioWire.append("\r\n");
}

bool FindReplyEnd(std::string_view inText, std::size_t& outLength)
{
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t lineEnd = inText.find('\n', start);
        if (lineEnd == std::string_view::npos)
            return false;
        const std::string_view line = inText.substr(start, lineEnd - start);
        start = lineEnd + 1;
        if (line.size() < 4 || line[3] != '-')
        {
            // The length includes the LF: "250-SIZE", "250 OK", each with CR LF, gives 10 + 8 =
            // 18. Without a complete reply outLength stays untouched.
            outLength = start;
            return true;
        }
    }
}

SInt32 ReplyCode(std::string_view inReply)
{
    if (inReply.size() < 3)
        return 0;
    SInt32 code = 0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (inReply[i] < '0' || inReply[i] > '9')
            return 0;
        code = code * 10 + (inReply[i] - '0');
    }
    return code;
}

bool MayAuthenticate(bool inSecure, bool inPeerIsLoopback)
{
    return inSecure || inPeerIsLoopback;
}
