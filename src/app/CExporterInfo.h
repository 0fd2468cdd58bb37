#pragma once
// The graphics exporters: one record per picture format a snapshot can be
// written in (see PictureExport.h), in a table built once per run and kept
// until the program ends. Used by the snapshots, their save chooser's format
// popup and batch imaging.

#include "CBitmapContext.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct CExporterInfo
{
    OSType mType = 0;                          // 'PNGf', 'JPEG', 'TIFF', 'BMPf', 'PDF ', ...
    std::string mTypeText;                     // the type's four characters
    std::string mDescription;                  // "PNG image"
    std::string mExtension;                    // "png", lower case
    std::string mMIMEType;                     // "image/png"
    std::string mFormat;                       // the format's name for EncodePicture
    std::vector<std::string> mOtherExtensions; // further names of the format ("jpeg", "jpe")
};

using CExporterTable = std::vector<CExporterInfo>;

// Snapshot qualities (low, normal, high, best) and the encoders' 1..100 for each.
inline constexpr SInt32 kExportQualityLow = 256;
inline constexpr SInt32 kExportQualityNormal = 512;
inline constexpr SInt32 kExportQualityHigh = 768;
inline constexpr SInt32 kExportQualityMax = 1023;
int EncoderQuality(SInt32 inQuality);

// The records of what this machine can write, PNG first.
CExporterTable MakeExporterTable();

// The program's table: built on the first call (writing "Quillfin: Loading N
// graphics exporters", a dot per exporter and a closing line to stdout), kept for
// the run. An empty table is built again by the next call.
const CExporterTable& LoadGraphicsExporters();

// The type of the exporter whose extension is inExtension, ignoring case; when
// several are, the last. Without one, the first whose other names hold it. False
// (outType unchanged) when none is found.
bool FindExporterForExtension(const CExporterTable& inTable, std::string_view inExtension, OSType& outType);
bool FindExporterForExtension(std::string_view inExtension, OSType& outType);
// The same for the extension of the file's name; a name without one gives false.
bool FindExporterForFile(const FSRef& inFile, OSType& outType);
// The program's record of that type, or null.
const CExporterInfo* FindExporter(OSType inType);

// The file bytes of the picture through the exporter of that type at the quality;
// empty when there is no such exporter or writing fails.
std::vector<UInt8> ExportPicture(const CBitmapContext& inPicture, OSType inType, SInt32 inQuality);
