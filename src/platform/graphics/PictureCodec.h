#pragma once
// Reading and writing pictures: JPEG encoding, and decoding of image files
// (PNG, JPEG, GIF, TIFF, BMP and the other formats the system's image loaders
// know) and of PDF documents (their first page). Pictures arrive as
// CBitmapContexts at their natural size.
//
// Decoding reads strangers' bytes: data over kMaxPictureDataBytes, pictures over
// the bitmap limits (CBitmapContext.h, refused from their headers before any
// pixel memory is taken) and anything the decoders report as broken give
// "no picture" (null). A PNG, JPEG or PDF cut short is no picture; the loaders
// of some simpler formats (BMP, GIF) show what a cut file holds.

#include "CBitmapContext.h"
#include "MacTypes.h"

#include <memory>
#include <vector>

inline constexpr SInt64 kMaxPictureDataBytes = SInt64(64) * 1024 * 1024;

// JPEG file bytes of the picture at inQuality (1..100). JPEG keeps no alpha:
// transparent parts come out as if drawn over white. Empty when encoding fails.
std::vector<UInt8> EncodeJPEG(const CBitmapContext& inPicture, int inQuality = 85);

// The picture in inBytes (an image file's bytes or a PDF document), or null.
std::unique_ptr<CBitmapContext> DecodePicture(const void* inBytes, SInt64 inLength);

// The picture in the file at inPath (opened read-only), or null.
std::unique_ptr<CBitmapContext> DecodePictureFile(const char* inPath);

// The first page of the PDF document in inBytes, drawn over opaque white at one
// pixel per point (the page's size truncated to whole pixels), or null.
std::unique_ptr<CBitmapContext> RenderPDFFirstPage(const void* inBytes, SInt64 inLength);

// True when inBytes start as a PDF document does.
bool IsPDFData(const void* inBytes, SInt64 inLength);
