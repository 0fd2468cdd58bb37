#include "BookmarksFile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CBookmarkGroup.h"
#include "CFileStream.h"
#include "FileSystem.h"
#include "Folders.h"
#include "TextEncoding.h"

namespace
{
// The longest folder or configuration name a bookmark record keeps.
constexpr std::size_t kMaxStoredNameBytes = 255;

// Where a text longer than inLimit bytes is cut: at inLimit, or before the UTF-8
// character that inLimit would split. A text that is not UTF-8 there (MacRoman)
// has no such characters and is cut at inLimit.
std::size_t CutPoint(std::string_view inText, std::size_t inLimit)
{
    if (inText.size() <= inLimit)
        return inText.size();
    std::size_t start = inLimit;
    while (start > 0 && inLimit - start < 3 && (static_cast<unsigned char>(inText[start]) & 0xC0) == 0x80)
        --start;
    if (start == inLimit)
        return inLimit;
    std::size_t end = start;
    char32_t character = 0;
    if (DecodeUTF8(inText, end, character) && end > inLimit && IsValidUTF8(inText.substr(0, start)))
        return start;
    return inLimit;
}

// Reads the file's records. Every read that cannot be completed throws
// LException (eofErr past the end), so a record is applied only when whole.
class CBookmarkRecordReader
{
public:
    explicit CBookmarkRecordReader(LStream& inStream) : mStream(inStream) {}

    SInt32 ReadCount()
    {
        SInt32 count = 0;
        mStream >> count;
        return count;
    }

    // The whole string; one whose count runs past the end throws before anything
    // is read, so a damaged count never makes a huge read.
    std::string ReadString()
    {
        UInt32 count = 0;
        mStream >> count;
        if (SInt64(count) > mStream.GetLength() - mStream.GetMarker())
            throw LException(eofErr, "ReadBlock", __FILE__, __LINE__);
        std::string text(count, '\0');
        mStream.ReadBlock(text.data(), SInt64(count));
        return text;
    }

    void ReadName(CFixedString256& outName)
    {
        const std::string text = ReadString();
        outName.AssignBytes(text.data(), CutPoint(text, kMaxStoredNameBytes));
    }

    CGroupPath ReadPath()
    {
        CGroupPath path;
        const SInt32 steps = ReadCount();
        if (steps > kMaxBookmarkFolderDepth)
            throw LException(kBookmarkFolderTooDeepErr, __func__, __FILE__, __LINE__);
        for (SInt32 i = 0; i < steps; ++i)
        {
            CGroupPathStep step;
            ReadName(step.mName);
            ReadName(step.mConfigurationName);
            path.Append(step);
        }
        return path;
    }

private:
    LStream& mStream;
};

// Keeps the damaged file's bytes beside it, so that whatever the reading could not
// take is still there after the next save rewrites the file.
void KeepDamagedCopy(const FSRef& inFile)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    const std::string copy = inFile.mPath + kDamagedBookmarksSuffix;
    if (ReadWholeFile(inFile.mPath, bytes, count) != noErr ||
        WriteFileAtomically(copy, bytes.get(), std::size_t(count)) != noErr)
        std::fprintf(stderr, "Quillfin: could not keep a copy of the damaged bookmarks file as %s\n",
                     copy.c_str());
}

void ReportDamage(const FSRef& inFile, OSErr inError, int inRecordsRead)
{
    const char* reason = inError == eofErr ? "it ends inside a record"
                         : inError == kBookmarkFolderTooDeepErr
                             ? "its folders are nested too deep"
                             : "a bookmark's URL is too long and was left out";
    std::fprintf(stderr,
                 "Quillfin: the bookmarks file %s is damaged (%s); %d whole records were read, and a "
                 "copy of the file is kept as %s%s\n",
                 inFile.mPath.c_str(), reason, inRecordsRead, inFile.mPath.c_str(), kDamagedBookmarksSuffix);
}

// One record of the file as written: its folders (null for the root's bookmarks)
// and, for a bookmark record, the bookmark.
struct WrittenRecord
{
    const CBookmarkGroup* mFolder;
    const ConfiguredURL* mBookmark;
};

void WritePath(CFileStream& ioStream, const CBookmarkGroup* inFolder)
{
    std::vector<const CBookmarkGroup*> steps;
    for (const CBookmarkGroup* folder = inFolder; folder && folder->mParent; folder = folder->mParent)
        steps.push_back(folder);
    ioStream << UInt32(steps.size());
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
    {
        ioStream.WriteCString((*it)->mName.c_str());
        ioStream.WriteCString((*it)->mConfigurationName.c_str());
    }
}
} // namespace

OSErr CBookmarkGroup::ReadBookmarksFile(const FSRef& inFile)
{
    std::unique_ptr<CFileStream> stream;
    try
    {
        stream = std::make_unique<CFileStream>(inFile);
    }
    catch (const LException& error)
    {
        std::fprintf(stderr, "Quillfin: the bookmarks file %s cannot be read (error %d)\n",
                     inFile.mPath.c_str(), int(error.GetErrorCode()));
        return OSErr(error.GetErrorCode());
    }
    if (stream->GetLength() == 0)
        return noErr;

    OSErr damage = noErr;
    int recordsRead = 0;
    CBookmarkRecordReader reader(*stream);
    try
    {
        const SInt32 emptyFolders = reader.ReadCount();
        for (SInt32 i = 0; i < emptyFolders; ++i)
        {
            FindOrCreatePath(reader.ReadPath());
            ++recordsRead;
        }
        const SInt32 bookmarks = reader.ReadCount();
        for (SInt32 i = 0; i < bookmarks; ++i)
        {
            const CGroupPath path = reader.ReadPath();
            const std::string urlText = reader.ReadString();
            ConfiguredURL bookmark;
            reader.ReadName(bookmark.mConfigurationName);
            // A URL is never cut: one longer than a URL record holds is left out.
            if (urlText.size() > kMaxURLLength)
            {
                if (damage == noErr)
                    damage = kURLTooLongErr;
                continue;
            }
            bookmark.mURLText.AssignBytes(urlText.data(), urlText.size()); // verbatim, not parsed
            AddBookmarkAtPath(path, bookmark);
            ++recordsRead;
        }
    }
    catch (const LException& error)
    {
        damage = OSErr(error.GetErrorCode());
    }
    if (damage != noErr)
    {
        ReportDamage(inFile, damage, recordsRead);
        KeepDamagedCopy(inFile);
    }
    return damage;
}

void CBookmarkGroup::WriteBookmarksFile(const FSRef& inFile) const
{
    std::vector<WrittenRecord> emptyFolders, bookmarks;
    // Depth first, each folder after everything inside it; the root is not visited.
    struct Frame
    {
        const CBookmarkGroup* mFolder;
        CBookmarkGroupList::Node* mNext;
    };
    std::vector<Frame> stack{{this, mSubgroups.Head()}};
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (CBookmarkGroupList::Node* child = top.mNext)
        {
            top.mNext = child->mNext;
            stack.push_back({&child->mValue, child->mValue.mSubgroups.Head()});
            continue;
        }
        const CBookmarkGroup* folder = top.mFolder;
        stack.pop_back();
        if (folder == this)
            break;
        if (folder->IsEmpty())
            emptyFolders.push_back({folder, nullptr});
        for (const ConfiguredURL& bookmark : folder->mBookmarks)
            bookmarks.push_back({folder, &bookmark});
    }
    for (const ConfiguredURL& bookmark : mBookmarks)
        bookmarks.push_back({nullptr, &bookmark});

    CFileStream stream(inFile);
    stream.SetLength(0);
    stream << UInt32(emptyFolders.size());
    for (const WrittenRecord& record : emptyFolders)
        WritePath(stream, record.mFolder);
    stream << UInt32(bookmarks.size());
    for (const WrittenRecord& record : bookmarks)
    {
        WritePath(stream, record.mFolder);
        stream.WriteCString(record.mBookmark->mURLText.c_str());
        stream.WriteCString(record.mBookmark->mConfigurationName.c_str());
    }
    if (const OSErr error = stream.Flush(); error != noErr)
        throw LException(error, "WriteBlock", __FILE__, __LINE__);
}

void SaveBookmarks(const CBookmarkGroup& inRoot, const FSRef& inBookmarksFile)
{
    // The backup lives in the program's preferences folder only when that exists.
    FSRef preferences;
    if (FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, preferences) == noErr)
    {
        std::unique_ptr<char[]> bytes;
        SInt64 count = 0;
        if (ReadWholeFile(inBookmarksFile.mPath, bytes, count) == noErr)
            WriteFileAtomically(JoinPath(preferences.mPath, kBookmarksBackupName), bytes.get(),
                                std::size_t(count));
    }
    inRoot.WriteBookmarksFile(inBookmarksFile);
}
