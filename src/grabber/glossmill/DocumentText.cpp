#include "DocumentText.h"

#include "AsciiText.h"

#include <algorithm>
#include <cerrno>
#include <cstddef> // size_t

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HTMLText.h"
#include "PDFText.h"
#include "TextEncoding.h"

namespace
{
// Text beyond this is not read: the terms of a larger file are those of its start.
constexpr std::size_t kMaxTextBytes = 64 << 20;
// How far into a file its kind is sniffed.
constexpr std::size_t kSniffBytes = 8192;

// Windows-1252 at 0x80-0x9F (0 where the code page has no character); Latin-1 elsewhere.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Up to inLimit bytes from the start of a regular file; false when it cannot be read.
bool ReadFileStart(const std::string& inPath, std::size_t inLimit, std::string& outBytes)
{
    const int fd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    // Only a regular file: a FIFO or a device could hold the reader for ever.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    outBytes.resize(std::min<std::size_t>(std::size_t(info.st_size), inLimit));
    std::size_t done = 0;
    while (done < outBytes.size())
    {
        const ssize_t n = ::read(fd, outBytes.data() + done, outBytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    outBytes.resize(done);
    ::close(fd);
    return true;
}
} // namespace

EDocumentKind DocumentKindOf(std::string_view inPath, std::string_view inFirstBytes)
{
    const std::string_view head = inFirstBytes.substr(0, std::min(inFirstBytes.size(), kSniffBytes));
    // A PDF header may follow up to a kilobyte of other bytes.
    if (head.substr(0, 1024).find("%PDF-") != std::string_view::npos)
        return EDocumentKind::kPDF;
    if (head.find('\0') != std::string_view::npos)
        return EDocumentKind::kBinary;
    const std::size_t slash = inPath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? inPath : inPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
    {
        const std::string extension = AsciiLowered(name.substr(dot + 1));
        if (extension == "html" || extension == "htm" || extension == "xhtml" || extension == "shtml")
            return EDocumentKind::kHTML;
    }
    const std::string lowered = AsciiLowered(head);
    if (lowered.find("<html") != std::string::npos || lowered.find("<!doctype html") != std::string::npos)
        return EDocumentKind::kHTML;
    return EDocumentKind::kPlainText;
}

std::string DecodeDocumentBytes(std::string_view inBytes)
{
    if (inBytes.substr(0, 3) == "\xEF\xBB\xBF")
        inBytes.remove_prefix(3);
    if (IsValidUTF8(inBytes))
        return std::string(inBytes);
    std::string text;
    text.reserve(inBytes.size() + inBytes.size() / 2);
    for (const char byte : inBytes)
    {
        const auto code = static_cast<unsigned char>(byte);
        char32_t character = code;
        if (code >= 0x80 && code < 0xA0)
            character = kWindows1252High[code - 0x80] ? kWindows1252High[code - 0x80] : kReplacementCharacter;
        AppendUTF8(text, character);
    }
    return text;
}

ETextReading ReadDocumentTextExceptPDF(const std::string& inPath, std::string& outText)
{
    outText.clear();
    std::string bytes;
    if (!ReadFileStart(inPath, kMaxTextBytes, bytes))
        return ETextReading::kUnreadable;
    switch (DocumentKindOf(inPath, bytes))
    {
    case EDocumentKind::kPDF:
        return ETextReading::kPDF;
    case EDocumentKind::kBinary:
        return ETextReading::kRead;
    case EDocumentKind::kHTML:
        outText = HTMLToText(DecodeDocumentBytes(bytes));
        return ETextReading::kRead;
    case EDocumentKind::kPlainText:
        outText = DecodeDocumentBytes(bytes);
        return ETextReading::kRead;
    }
    return ETextReading::kRead;
}

bool ReadDocumentText(const std::string& inPath, std::string& outText)
{
    switch (ReadDocumentTextExceptPDF(inPath, outText))
    {
    case ETextReading::kRead:
        return true;
    case ETextReading::kUnreadable:
        return false;
    case ETextReading::kPDF:
        return ReadPDFText(inPath, outText);
    }
    return false;
}
