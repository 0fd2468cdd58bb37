/*
 * Keeps the table of picture formats that can be written and answers lookups in it by type code,
 * extension or file name. MakeExporterTable turns the encoder's format list into records, and
 * LoadGraphicsExporters keeps the result in one shared table that the lookups without a table
 * argument read. ExportPicture ties it together: it finds the record for a type, converts the
 * quality and passes both to the encoder.
 */
#include "CExporterInfo.h"

#include "AsciiText.h"
#include "PictureExport.h"

#include <cstdio>
#include <map>

namespace
{
// The platform's type codes of the common formats; others are made from the name.
const std::map<std::string, std::pair<OSType, const char*>, std::less<>>& KnownFormats()
{
    // Allocated once and never freed, so the references handed out stay valid even while static
    // objects are destroyed at exit.
    static const auto* known = new std::map<std::string, std::pair<OSType, const char*>, std::less<>>{
        {"png", {FOUR_CHAR_CODE("PNGf"), "PNG image"}},   {"jpeg", {FOUR_CHAR_CODE("JPEG"), "JPEG image"}},
        {"tiff", {FOUR_CHAR_CODE("TIFF"), "TIFF image"}}, {"bmp", {FOUR_CHAR_CODE("BMPf"), "BMP image"}},
        {"gif", {FOUR_CHAR_CODE("GIFf"), "GIF image"}},   {"webp", {FOUR_CHAR_CODE("WEBP"), "WebP image"}},
        {"avif", {FOUR_CHAR_CODE("AVIF"), "AVIF image"}}, {"pdf", {FOUR_CHAR_CODE("PDF "), "PDF document"}},
    };
    return *known;
}

std::string TypeText(OSType inType)
{
    std::string text(4, ' ');
    // The highest byte comes first: i = 0 shifts by 24 and i = 3 by 0, so 'PNGf' gives "PNGf" on
    // any byte order.
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char((inType >> (8 * (3 - i))) & 0xFF);
    return text;
}

OSType TypeFromName(std::string_view inName)
{
    OSType type = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Short names are padded with spaces and characters after the fourth are ignored: "ppm"
        // gives 'PPM ', in capitals.
        char c = i < inName.size() ? inName[i] : ' ';
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        type = (type << 8) | UInt8(c);
    }
    return type;
}

CExporterTable& ProgramTable()
{
    static auto* table = new CExporterTable; // kept for the run
    return *table;
}
} // namespace

// Rounds down to the nearest named step: 1023 gives 100, 1022 and 768 give 90, 767 and 512 give
// 75, and anything lower gives 50. The tests must run from the highest step down.
int EncoderQuality(SInt32 inQuality)
{
    if (inQuality >= kExportQualityMax)
        return 100;
    if (inQuality >= kExportQualityHigh)
        return 90;
    if (inQuality >= kExportQualityNormal)
        return 75;
    return 50;
}

CExporterTable MakeExporterTable()
{
    CExporterTable table;
    for (const SPictureFormat& format : WritablePictureFormats())
    {
        CExporterInfo info;
        const auto known = KnownFormats().find(format.mName);
        info.mType = known != KnownFormats().end() ? known->second.first : TypeFromName(format.mName);
        info.mTypeText = TypeText(info.mType);
        info.mDescription = known != KnownFormats().end() ? known->second.second : format.mDescription;
        // The first extension becomes the main one and the rest the other names, so a format must
        // list at least one; front() on an empty list is undefined.
        info.mExtension = format.mExtensions.front();
        info.mOtherExtensions.assign(format.mExtensions.begin() + 1, format.mExtensions.end());
        info.mMIMEType = format.mMIMETypes.empty() ? std::string() : format.mMIMETypes.front();
        info.mFormat = format.mName;
        table.push_back(std::move(info));
    }
    return table;
}

const CExporterTable& LoadGraphicsExporters()
{
    // This is a reference to the shared table itself. Once filled it is not changed again here,
    // which keeps the record pointers from FindExporter valid.
    CExporterTable& table = ProgramTable();
    if (!table.empty())
        return table;
    CExporterTable made = MakeExporterTable();
    if (made.empty())
        return table; // none: the next call tries again
    std::printf("Quillfin: Loading %d graphics exporters", int(made.size()));
    for (std::size_t i = 0; i < made.size(); ++i)
        std::fputc('.', stdout);
    std::printf("\nQuillfin: graphics exporters successfully loaded.\n");
    std::fflush(stdout);
    table = std::move(made);
    return table;
}

bool FindExporterForExtension(const CExporterTable& inTable, std::string_view inExtension, OSType& outType)
{
    if (inExtension.empty())
        return false;
    // Main extensions are searched through the whole table before other names are considered, so a
    // format's main extension beats another format's alias wherever the two stand.
    bool found = false;
    for (const CExporterInfo& info : inTable)
        if (EqualsNoCase(info.mExtension, inExtension))
        {
            outType = info.mType; // the last match wins
            found = true;
        }
    if (found)
        return true;
    for (const CExporterInfo& info : inTable)
        for (const std::string& other : info.mOtherExtensions)
            if (EqualsNoCase(other, inExtension))
            {
                outType = info.mType;
                return true;
            }
    return false;
}

bool FindExporterForExtension(std::string_view inExtension, OSType& outType)
{
    return FindExporterForExtension(LoadGraphicsExporters(), inExtension, outType);
}

bool FindExporterForFile(const FSRef& inFile, OSType& outType)
{
    const std::string& path = inFile.mPath;
    const std::size_t slash = path.find_last_of('/');
    // Cutting at the last slash first keeps a dot in a folder name from counting: "/a.b/photo" has
    // no extension.
    const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot alone marks a hidden file, so ".png" has no extension, while "a.b.png" gives
    // "png". A name ending in a dot gives an empty extension, which the lookup refuses.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    return FindExporterForExtension(name.substr(dot + 1), outType);
}

const CExporterInfo* FindExporter(OSType inType)
{
    // The first record of the type is returned; it belongs to the shared table, so the caller must
    // not delete it.
    for (const CExporterInfo& info : LoadGraphicsExporters())
        if (info.mType == inType)
            return &info;
    return nullptr;
}

std::vector<UInt8> ExportPicture(const CBitmapContext& inPicture, OSType inType, SInt32 inQuality)
{
    const CExporterInfo* info = FindExporter(inType);
    if (!info)
        return {};
    return EncodePicture(inPicture, info->mFormat, EncoderQuality(inQuality));
}
