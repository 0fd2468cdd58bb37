/*
 * Ties thumbnail PNGs in the shared cache to the files they picture. A path becomes a file URI,
 * and the MD5 of that URI names the PNG, so writing, finding and removing arrive at the same place
 * without an index. WriteThumbnail stores the URI and modification time in tEXt chunks;
 * FindValidThumbnail works both out again and accepts a PNG when the texts match exactly. Both
 * sides must therefore keep using the same helpers for the URI and the time.
 */
#include "Thumbnails.h"

#include "FSRef.h"
#include "FileSystem.h"
#include "Folders.h"

#include <glib.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr UInt8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The chunk header is a 4-byte length and a 4-byte type; a 4-byte CRC follows the data.
constexpr std::size_t kChunkOverhead = 12;
// The signature and the whole header chunk (13 bytes of data).
constexpr std::size_t kHeaderEnd = sizeof kPNGSignature + kChunkOverhead + 13;

const std::array<UInt32, 256>& CRCTable()
{
    // Built on first use; the language makes the initialisation of a local static run once even
    // with several threads.
    static const std::array<UInt32, 256> sTable = []
    {
        std::array<UInt32, 256> table{};
        for (UInt32 n = 0; n < 256; ++n)
        {
            UInt32 c = n;
            // One step per bit, lowest first. For n = 128, seven shifts bring c down to 1, and the
            // eighth finds the low bit set, so table[128] is 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    return sTable;
}

// The PNG chunk checksum (CRC-32 over the type and the data).
UInt32 ChunkCRC(const UInt8* inBytes, std::size_t inCount)
{
    const auto& table = CRCTable();
    // Starting from all ones makes leading zero bytes count; the inversion at the end belongs to
    // the same CRC definition. No bytes at all give 0.
    UInt32 c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < inCount; ++i)
        c = table[(c ^ inBytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

UInt32 ReadBigEndian32(const UInt8* inBytes)
{
    // Widened before shifting, since a byte of 128 or more moved up by 24 would not fit a signed
    // int. The caller must have four bytes there: 00 00 00 0D gives 13.
    return (UInt32(inBytes[0]) << 24) | (UInt32(inBytes[1]) << 16) | (UInt32(inBytes[2]) << 8) |
           UInt32(inBytes[3]);
}

void AppendBigEndian32(std::vector<UInt8>& ioBytes, UInt32 inValue)
{
    ioBytes.push_back(UInt8(inValue >> 24));
    ioBytes.push_back(UInt8(inValue >> 16));
    ioBytes.push_back(UInt8(inValue >> 8));
    ioBytes.push_back(UInt8(inValue));
}

// Refusing control bytes also keeps NUL out of a key, and NUL is what separates key from value in
// the chunk. The loop variable is unsigned so that Latin-1 bytes from 161 up do not compare as
// negative.
bool IsTextKey(const std::string& inKey)
{
    if (inKey.empty() || inKey.size() > 79)
        return false;
    for (unsigned char c : inKey)
        if (c < 32 || (c > 126 && c < 161))
            return false;
    return true;
}

bool HasPNGSignature(const std::vector<UInt8>& inPNG)
{
    // The size test comes first because the rest reads at fixed offsets. It asks for 8 + 12 + 13 =
    // 33 bytes, which also covers the width at 16, the height at 20 and the cut after the header
    // chunk that the callers rely on.
    return inPNG.size() >= kHeaderEnd &&
           std::memcmp(inPNG.data(), kPNGSignature, sizeof kPNGSignature) == 0 &&
           std::memcmp(inPNG.data() + 12, "IHDR", 4) == 0 && ReadBigEndian32(inPNG.data() + 8) == 13;
}

// Null doubles as the test for an unsupported size, in WriteThumbnail as well as in
// ThumbnailFolder.
const char* SizeFolderName(SInt32 inSide)
{
    switch (inSide)
    {
    case kThumbnailNormalSide:
        return "normal";
    case kThumbnailLargeSide:
        return "large";
    default:
        return nullptr;
    }
}

// The thumbnail cache root: the parent of our own cache folder is the XDG cache base.
std::string ThumbnailRoot()
{
    return JoinPath(ParentPath(FolderPath(kCachedDataFolderType)), "thumbnails");
}

// Makes the folder private as the cache asks; an existing one is left as it is.
OSErr MakePrivateFolder(const std::string& inPath)
{
    // A folder that already exists counts as success, so another program creating it at the same
    // moment does no harm. One level is made per call: the parent must be there.
    if (::mkdir(inPath.c_str(), 0700) == 0 || errno == EEXIST)
        return noErr;
    return OSErrFromErrno(errno);
}

bool ReadFileBytes(const std::string& inPath, std::vector<UInt8>& outBytes)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (ReadWholeFile(inPath, bytes, count) != noErr)
        return false;
    outBytes.assign(bytes.get(), bytes.get() + count);
    return true;
}

std::string MTimeText(const struct stat& inInfo)
{
    // Whole seconds, with the fraction dropped. The writer and the check share this text, so it
    // must stay the same for both.
    return std::to_string(static_cast<long long>(inInfo.st_mtim.tv_sec));
}

// A thumbnail that is missing, damaged or without either entry is simply no match, not an error.
bool DescribesFile(const std::string& inThumbnail, const std::string& inURI, const struct stat& inInfo)
{
    std::vector<UInt8> png;
    std::map<std::string, std::string> entries;
    if (!ReadFileBytes(inThumbnail, png) || !ReadPNGTextChunks(png, entries))
        return false;
    const auto uri = entries.find("Thumb::URI");
    const auto mtime = entries.find("Thumb::MTime");
    return uri != entries.end() && mtime != entries.end() && uri->second == inURI &&
           mtime->second == MTimeText(inInfo);
}
} // namespace

std::string FileURIForPath(const std::string& inPath)
{
    if (inPath.empty() || inPath[0] != '/')
        return {};
    gchar* uri = g_filename_to_uri(inPath.c_str(), nullptr, nullptr);
    if (!uri)
        return {};
    std::string result(uri);
    g_free(uri);
    return result;
}

std::string ThumbnailFolder(SInt32 inSide)
{
    const char* name = SizeFolderName(inSide);
    return name ? JoinPath(ThumbnailRoot(), name) : std::string();
}

std::string ThumbnailPathForFile(const std::string& inPath, SInt32 inSide)
{
    const std::string folder = ThumbnailFolder(inSide);
    const std::string uri = FileURIForPath(inPath);
    if (folder.empty() || uri.empty())
        return {};
    // The hash is of the URI text, not of the file's content, so the name stays the same when the
    // file is edited and the new thumbnail replaces the old one.
    gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.c_str(), -1);
    std::string name = std::string(md5) + ".png";
    g_free(md5);
    return JoinPath(folder, name);
}

OSErr WriteThumbnail(const std::string& inPath, SInt32 inSide, const CBitmapContext& inPicture)
{
    // Smaller pictures are accepted: for side 128, 128 × 96 passes and 129 × 10 does not.
    if (!SizeFolderName(inSide) || inPicture.Width() > inSide || inPicture.Height() > inSide)
        return paramErr;
    const std::string uri = FileURIForPath(inPath);
    if (uri.empty())
        return paramErr;
    struct stat info;
    if (::stat(inPath.c_str(), &info) != 0)
        return OSErrFromErrno(errno);

    const std::vector<UInt8> png =
        AddPNGTextChunks(inPicture.EncodePNG(), {
                                                    {"Thumb::URI", uri},
                                                    {"Thumb::MTime", MTimeText(info)},
                                                    {"Thumb::Size", std::to_string(info.st_size)},
                                                    {"Software", "Quillfin"},
                                                });
    // Also catches a failed encoding: EncodePNG then returns no bytes, which fails the signature
    // test in AddPNGTextChunks.
    if (png.empty())
        return ioErr;

    // Folders are made from the outside in, because MakePrivateFolder creates a single level.
    const std::string root = ThumbnailRoot();
    if (OSErr err = CreateFolderPath(ParentPath(root)); err != noErr)
        return err;
    if (OSErr err = MakePrivateFolder(root); err != noErr)
        return err;
    const std::string folder = ThumbnailFolder(inSide);
    if (OSErr err = MakePrivateFolder(folder); err != noErr)
        return err;
    return WriteFileAtomically(ThumbnailPathForFile(inPath, inSide), png.data(), png.size(), 0600);
}

void RemoveThumbnails(const std::string& inPath)
{
    // The names come from the path alone, so this works after the file itself is gone. A size that
    // has no thumbnail is normal, so the result of unlink is ignored.
    for (SInt32 side : {kThumbnailNormalSide, kThumbnailLargeSide})
    {
        const std::string path = ThumbnailPathForFile(inPath, side);
        if (!path.empty())
            ::unlink(path.c_str());
    }
}

std::string FindValidThumbnail(const std::string& inPath, SInt32 inSide)
{
    struct stat info;
    const std::string uri = FileURIForPath(inPath);
    if (uri.empty() || ::stat(inPath.c_str(), &info) != 0)
        return {};
    // The fitting size first, then the other.
    const bool largeFirst = inSide >= kThumbnailLargeSide;
    // For inSide 200 the normal size is tried before the large one; from 256 up it is the other
    // way round.
    for (SInt32 side : {largeFirst ? kThumbnailLargeSide : kThumbnailNormalSide,
                        largeFirst ? kThumbnailNormalSide : kThumbnailLargeSide})
    {
        const std::string thumbnail = ThumbnailPathForFile(inPath, side);
        if (DescribesFile(thumbnail, uri, info))
            return thumbnail;
    }
    return {};
}

std::vector<UInt8> AddPNGTextChunks(const std::vector<UInt8>& inPNG,
                                    const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    if (!HasPNGSignature(inPNG))
        return {};
    std::vector<UInt8> result(inPNG.begin(), inPNG.begin() + kHeaderEnd);
    for (const auto& [key, value] : inEntries)
    {
        if (!IsTextKey(key))
            continue;
        const std::size_t start = result.size();
        // The length counts key, NUL and value, but not the type or the CRC: "Thumb::Size" with
        // "1024" gives 11 + 1 + 4 = 16.
        AppendBigEndian32(result, UInt32(key.size() + 1 + value.size()));
        result.insert(result.end(), {'t', 'E', 'X', 't'});
        result.insert(result.end(), key.begin(), key.end());
        result.push_back(0);
        result.insert(result.end(), value.begin(), value.end());
        // The checksum starts at the type, so the 4 length bytes at start are skipped. It is
        // computed before the append adds its own bytes.
        AppendBigEndian32(result, ChunkCRC(result.data() + start + 4, result.size() - start - 4));
    }
    result.insert(result.end(), inPNG.begin() + kHeaderEnd, inPNG.end());
    return result;
}

bool ReadPNGTextChunks(const std::vector<UInt8>& inPNG, std::map<std::string, std::string>& outEntries,
                       SInt32* outWidth, SInt32* outHeight)
{
    if (!HasPNGSignature(inPNG))
        return false;
    // Collected locally, so a PNG that turns out damaged leaves the caller's map and sizes
    // untouched.
    std::map<std::string, std::string> entries;
    std::size_t at = sizeof kPNGSignature;
    bool ended = false;
    while (!ended)
    {
        // The subtraction cannot wrap: at starts within the checked header and advances only over
        // chunks found to fit.
        if (inPNG.size() - at < kChunkOverhead)
            return false;
        const std::size_t length = ReadBigEndian32(inPNG.data() + at);
        // Compared with what remains rather than added to at, so a huge length cannot overflow the
        // sum.
        if (length > inPNG.size() - at - kChunkOverhead)
            return false;
        const UInt8* type = inPNG.data() + at + 4;
        const UInt8* data = type + 4;
        // The extra 4 bytes are the type, which the checksum covers along with the data.
        if (ChunkCRC(type, length + 4) != ReadBigEndian32(data + length))
            return false;
        if (std::memcmp(type, "tEXt", 4) == 0)
        {
            const auto* nul = static_cast<const UInt8*>(std::memchr(data, 0, length));
            // A repeated key keeps its last value; a chunk without a NUL is passed over.
            if (nul)
                entries[std::string(data, nul)] = std::string(nul + 1, data + length);
        }
        // Reading stops at IEND and ignores bytes after it. Data that runs out earlier fails the
        // size test above.
        ended = std::memcmp(type, "IEND", 4) == 0;
        at += length + kChunkOverhead;
    }
    // The header's data begins at 16, after the 8-byte signature and the chunk's length and type;
    // the height follows 4 bytes later.
    if (outWidth)
        *outWidth = SInt32(ReadBigEndian32(inPNG.data() + 16));
    if (outHeight)
        *outHeight = SInt32(ReadBigEndian32(inPNG.data() + 20));
    outEntries = std::move(entries);
    return true;
}
