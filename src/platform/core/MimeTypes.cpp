/*
 * Builds and searches a table that links file extensions to MIME types and Mac type and creator
 * codes. Mappings sit in a vector in the order they were added, and a hash map gives each
 * extension's index in it. The first MIME type added for an extension wins, so the order in which
 * sources are read decides the result. Lookups lower the case of what they are given and rely on
 * stored extensions being lower case already.
 */
#include "MimeTypes.h"

#include "AsciiText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace
{
// The type and creator codes the program compares or gives saved files, with the
// MIME type to use when no mime.types file maps the extension.
struct MacCodes
{
    const char* extension;
    const char* mimeType;
    OSType fileType;
    OSType creator;
};

// Extensions here must be lower case, since Add stores them as given and FindExtension searches
// for the lowered form. Order matters too: where no file maps them, "html" precedes "htm" and so
// comes first for text/html. Each code needs exactly four characters, hence the trailing space in
// "PDF ".
constexpr MacCodes kMacCodes[] = {
    {"html", "text/html", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"htm", "text/html", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"shtml", "text/html", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"xhtml", "application/xhtml+xml", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"css", "text/css", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"js", "text/javascript", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"xml", "application/xml", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("sfri")},
    {"txt", "text/plain", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt")},
    {"text", "text/plain", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt")},
    {"csv", "text/csv", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt")},
    {"rtf", "application/rtf", FOUR_CHAR_CODE("RTF "), FOUR_CHAR_CODE("ttxt")},
    {"jpg", "image/jpeg", FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("prvw")},
    {"jpeg", "image/jpeg", FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("prvw")},
    {"jpe", "image/jpeg", FOUR_CHAR_CODE("JPEG"), FOUR_CHAR_CODE("prvw")},
    {"gif", "image/gif", FOUR_CHAR_CODE("GIFf"), FOUR_CHAR_CODE("prvw")},
    {"png", "image/png", FOUR_CHAR_CODE("PNGf"), FOUR_CHAR_CODE("prvw")},
    {"tif", "image/tiff", FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("prvw")},
    {"tiff", "image/tiff", FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("prvw")},
    {"bmp", "image/bmp", FOUR_CHAR_CODE("BMPf"), FOUR_CHAR_CODE("prvw")},
    {"ico", "image/vnd.microsoft.icon", FOUR_CHAR_CODE("ICO "), FOUR_CHAR_CODE("prvw")},
    {"pdf", "application/pdf", FOUR_CHAR_CODE("PDF "), FOUR_CHAR_CODE("prvw")},
    {"mov", "video/quicktime", FOUR_CHAR_CODE("MooV"), FOUR_CHAR_CODE("TVOD")},
    {"qt", "video/quicktime", FOUR_CHAR_CODE("MooV"), FOUR_CHAR_CODE("TVOD")},
    {"mp4", "video/mp4", FOUR_CHAR_CODE("mpg4"), FOUR_CHAR_CODE("TVOD")},
    {"m4v", "video/x-m4v", FOUR_CHAR_CODE("M4V "), FOUR_CHAR_CODE("TVOD")},
    {"mpg", "video/mpeg", FOUR_CHAR_CODE("MPEG"), FOUR_CHAR_CODE("TVOD")},
    {"mpeg", "video/mpeg", FOUR_CHAR_CODE("MPEG"), FOUR_CHAR_CODE("TVOD")},
    {"avi", "video/x-msvideo", FOUR_CHAR_CODE("VfW "), FOUR_CHAR_CODE("TVOD")},
    {"mp3", "audio/mpeg", FOUR_CHAR_CODE("MPG3"), FOUR_CHAR_CODE("TVOD")},
    {"m4a", "audio/mp4", FOUR_CHAR_CODE("M4A "), FOUR_CHAR_CODE("TVOD")},
    {"wav", "audio/x-wav", FOUR_CHAR_CODE("WAVE"), FOUR_CHAR_CODE("TVOD")},
    {"aif", "audio/x-aiff", FOUR_CHAR_CODE("AIFF"), FOUR_CHAR_CODE("TVOD")},
    {"aiff", "audio/x-aiff", FOUR_CHAR_CODE("AIFF"), FOUR_CHAR_CODE("TVOD")},
    {"swf", "application/x-shockwave-flash", FOUR_CHAR_CODE("SWFL"), FOUR_CHAR_CODE("SWF2")},
    {"zip", "application/zip", FOUR_CHAR_CODE("ZIP "), FOUR_CHAR_CODE("SITx")},
    {"gz", "application/gzip", FOUR_CHAR_CODE("Gzip"), FOUR_CHAR_CODE("SITx")},
    {"tar", "application/x-tar", FOUR_CHAR_CODE("TARF"), FOUR_CHAR_CODE("SITx")},
    {"sit", "application/x-stuffit", FOUR_CHAR_CODE("SIT!"), FOUR_CHAR_CODE("SITx")},
    {"hqx", "application/mac-binhex40", FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("SITx")},
    {"dmg", "application/x-apple-diskimage", FOUR_CHAR_CODE("devi"), FOUR_CHAR_CODE("ddsk")},
    {"doc", "application/msword", FOUR_CHAR_CODE("W8BN"), FOUR_CHAR_CODE("MSWD")},
    {"webloc", "application/x-webloc", FOUR_CHAR_CODE("ilht"), FOUR_CHAR_CODE("MACS")},
};

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// A length-prefixed copy of at most 255 bytes.
void SetPString(unsigned char* outPString, std::string_view inText)
{
    // The length has to fit in one byte, so a 300-byte text is cut to its first 255 bytes. The
    // destination needs room for the length byte as well, up to 256 bytes in all.
    const std::size_t n = std::min<std::size_t>(inText.size(), 255);
    outPString[0] = static_cast<unsigned char>(n);
    std::memcpy(outPString + 1, inText.data(), n);
}
} // namespace

const CMimeTypes& CMimeTypes::Shared()
{
    // Built on the first call and kept until the program ends, so later edits to the files are not
    // seen. Initialization of a local static runs once even when several threads call together.
    static const CMimeTypes sShared = []
    {
        CMimeTypes table;
        // The user's own file takes precedence, as the system file's header promises.
        if (const char* home = std::getenv("HOME"); home && *home)
            table.ReadMimeTypesFile((std::string(home) + "/.mime.types").c_str());
        // The results of both reads are ignored: a file that cannot be opened adds nothing, and
        // the built-in table still fills in its own extensions.
        table.ReadMimeTypesFile("/etc/mime.types");
        // Runs last so that MIME types from the files win over the built-in ones.
        table.AddMacCodes();
        return table;
    }();
    return sShared;
}

void CMimeTypes::Add(std::string inExtension, std::string inMIMEType)
{
    if (inExtension.empty() || mByExtension.contains(inExtension))
        return;
    // The size before the push is the index the new mapping will get. An index stays valid when
    // the vector reallocates or the table is copied, where a pointer would not. The map takes its
    // copy of the extension before the next line moves the string away.
    mByExtension.emplace(inExtension, mMappings.size());
    mMappings.push_back(Mapping{std::move(inExtension), std::move(inMIMEType), 0, 0});
}

bool CMimeTypes::ReadMimeTypesFile(const char* inPath)
{
    std::ifstream file(inPath);
    if (!file)
        return false;
    std::string line;
    // Includes the carriage return, so a file with CRLF line ends does not leave one stuck to the
    // last extension.
    constexpr const char* kBlanks = " \t\r";
    while (std::getline(file, line))
    {
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::size_t start = line.find_first_not_of(kBlanks);
        if (start == std::string::npos)
            continue;
        std::size_t end = line.find_first_of(kBlanks, start);
        // For "text/html html htm # pages" the comment is cut first, the type becomes text/html,
        // and the loop adds html and then htm. When the type is the last word, end is npos; substr
        // limits the length to the line and the loop is skipped, so a type without extensions adds
        // nothing.
        const std::string mimeType = AsciiLowered(std::string_view(line).substr(start, end - start));
        while (end != std::string::npos)
        {
            start = line.find_first_not_of(kBlanks, end);
            if (start == std::string::npos)
                break;
            end = line.find_first_of(kBlanks, start);
            Add(AsciiLowered(std::string_view(line).substr(start, end - start)), mimeType);
        }
    }
    return true;
}

void CMimeTypes::AddMacCodes()
{
    for (const MacCodes& codes : kMacCodes)
    {
        Add(codes.extension, codes.mimeType); // only when no file mapped it
        // The lookup cannot fail, because Add has either just inserted the extension or found it
        // there. If a file mapped "js" to another MIME type, that type stays and only the codes
        // are set. Extensions outside kMacCodes keep codes of 0.
        Mapping& mapping = mMappings[mByExtension.at(codes.extension)];
        mapping.mFileType = codes.fileType;
        mapping.mCreator = codes.creator;
    }
}

const CMimeTypes::Mapping* CMimeTypes::FindExtension(std::string_view inExtension) const
{
    const auto found = mByExtension.find(AsciiLowered(inExtension));
    // The pointer refers into mMappings, so adding to the table may invalidate it.
    return found == mByExtension.end() ? nullptr : &mMappings[found->second];
}

const CMimeTypes::Mapping* CMimeTypes::FindFileName(std::string_view inFileName) const
{
    // The directory part goes first; otherwise "/site.old/readme" would yield "old/readme" as its
    // extension.
    if (const auto slash = inFileName.rfind('/'); slash != std::string_view::npos)
        inFileName.remove_prefix(slash + 1);
    const auto dot = inFileName.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    // "archive.tar.gz" looks up "gz". A name that ends in a dot looks up the empty string, which
    // Add refuses, so the result is null.
    return FindExtension(inFileName.substr(dot + 1));
}

std::vector<std::string> CMimeTypes::ExtensionsForMIMEType(std::string_view inMIMEType) const
{
    std::vector<std::string> extensions;
    // Scans the whole table, as only extensions are indexed. An unknown type gives an empty list.
    for (const Mapping& mapping : mMappings)
        if (EqualNoCase(mapping.mMIMEType, inMIMEType))
            extensions.push_back(mapping.mExtension);
    return extensions;
}

void CMimeTypes::FillMapEntry(const Mapping& inMapping, ICMapEntry& outEntry)
{
    // Clears whatever the caller's entry held, so fields not set below are zero.
    outEntry = ICMapEntry{};
    outEntry.fixedLength = 22;
    // The size of the whole structure, not shortened to the lengths of the strings in it.
    outEntry.totalLength = SInt16(sizeof(ICMapEntry));
    outEntry.fileType = inMapping.mFileType;
    outEntry.fileCreator = inMapping.mCreator;
    SetPString(outEntry.extension, "." + inMapping.mExtension);
    SetPString(outEntry.MIMEType, inMapping.mMIMEType);
    SetPString(outEntry.entryName, inMapping.mExtension);
}
