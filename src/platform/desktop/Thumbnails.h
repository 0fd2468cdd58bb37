#pragma once
// File thumbnails as the desktop's file managers read them (the freedesktop.org
// thumbnail cache): a PNG per file and size in $XDG_CACHE_HOME/thumbnails/<size>/,
// named by the MD5 of the file's URI, carrying that URI and the file's
// modification time in tEXt chunks so a file manager knows when it is stale.
// This is how a saved file shows a picture of its own content.

#include "CBitmapContext.h"
#include "MacTypes.h"

#include <map>
#include <string>
#include <vector>

// The two sizes of the cache: the longer side of a thumbnail is at most this.
inline constexpr SInt32 kThumbnailNormalSide = 128;
inline constexpr SInt32 kThumbnailLargeSide = 256;

// The file:// URI of an absolute path, escaped as the desktop escapes it (so that
// its MD5 matches the file manager's). Empty for a relative path.
std::string FileURIForPath(const std::string& inPath);
// The cache folder of a size ("normal" for 128, "large" for 256); empty for other sizes.
std::string ThumbnailFolder(SInt32 inSide);
// Where the thumbnail of the file at inPath lives at that size (it need not exist).
std::string ThumbnailPathForFile(const std::string& inPath, SInt32 inSide);

// Writes inPicture as the file's thumbnail at that size, replacing an older one
// in one step; the folders are made private (0700) and the file 0600 as the cache
// wants. The file must exist (its modification time goes into the thumbnail).
// noErr, paramErr for a size that is not a cache size or a picture larger than it,
// or the error of finding the file or writing.
OSErr WriteThumbnail(const std::string& inPath, SInt32 inSide, const CBitmapContext& inPicture);

// Removes the file's thumbnails of both sizes (a file whose picture is gone).
void RemoveThumbnails(const std::string& inPath);

// The existing thumbnail of the file at the largest size not above inSide (or the
// smallest there is) that still describes it (same URI and modification time);
// empty when there is none.
std::string FindValidThumbnail(const std::string& inPath, SInt32 inSide = kThumbnailNormalSide);

// ---- PNG text chunks (the cache's metadata)

// The PNG file bytes with a tEXt chunk per entry inserted after the header chunk.
// Keys are 1 to 79 Latin-1 bytes; entries with other keys are left out. Empty
// when inPNG is not a PNG.
std::vector<UInt8> AddPNGTextChunks(const std::vector<UInt8>& inPNG,
                                    const std::vector<std::pair<std::string, std::string>>& inEntries);
// The tEXt entries of PNG file bytes whose chunks are whole and whose checksums
// hold; false for bytes that are not such a PNG. outWidth/outHeight (optional)
// receive the header's size.
bool ReadPNGTextChunks(const std::vector<UInt8>& inPNG, std::map<std::string, std::string>& outEntries,
                       SInt32* outWidth = nullptr, SInt32* outHeight = nullptr);
