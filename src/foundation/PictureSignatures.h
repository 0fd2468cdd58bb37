#pragma once
// Whether bytes begin as a picture format the desktop's decoders read (PNG, JPEG,
// GIF, TIFF, BMP, WebP, icons, PDF). The crawl offers every file it saves for a
// custom icon: pages and archives are turned away after a few bytes, without the
// desktop's libraries, instead of being read whole.

#include "MacTypes.h"

#include <cstddef>
#include <string>

bool StartsLikeAPicture(const UInt8* inBytes, std::size_t inCount);
// The first bytes of the file at inPath; false when it cannot be read.
bool FileStartsLikeAPicture(const std::string& inPath);
