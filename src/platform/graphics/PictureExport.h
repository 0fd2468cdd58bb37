#pragma once
// Writing pictures in the formats this machine can write: those the system's
// image savers (gdk-pixbuf) write, less icons (too small to hold a page), and
// PDF (a page of the picture's size, one point per pixel, drawn by cairo). PNG
// and JPEG go through the encoders of CBitmapContext and PictureCodec.

#include "CBitmapContext.h"
#include "MacTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct SPictureFormat
{
    std::string mName;                    // the saver's name: "png", "jpeg", "tiff", "bmp", ..., "pdf"
    std::string mDescription;             // as the saver describes it
    std::vector<std::string> mExtensions; // lower case, the usual one first
    std::vector<std::string> mMIMETypes;
};

// Every format a picture can be written in here: PNG and JPEG first, PDF last,
// the others in the savers' order.
std::vector<SPictureFormat> WritablePictureFormats();

// The file bytes of the picture in the format of that name; inQuality (1..100)
// rules lossy formats. Formats without alpha show the picture over white. Empty
// when the format is unknown or writing fails.
std::vector<UInt8> EncodePicture(const CBitmapContext& inPicture, std::string_view inFormat, int inQuality);

// A PDF document of one page, the picture's size in points, showing the picture.
std::vector<UInt8> EncodePDF(const CBitmapContext& inPicture);
