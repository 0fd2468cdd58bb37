#pragma once
// Helpers of the bookmark tests: a tree as readable lines, and bookmarks-file
// bytes built record by record.

#include "CBookmarkGroup.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bookmark_test
{
// One line per folder ("name [configuration]") and bookmark ("- URL [configuration]"),
// two spaces of indent per level; a folder's bookmarks before its subfolders.
inline void DumpInto(const CBookmarkGroup& inFolder, const std::string& inIndent, std::string& ioText)
{
    for (const ConfiguredURL& bookmark : inFolder.mBookmarks)
        ioText +=
            inIndent + "- " + bookmark.mURLText.c_str() + " [" + bookmark.mConfigurationName.c_str() + "]\n";
    for (const CBookmarkGroup& folder : inFolder.mSubgroups)
    {
        ioText += inIndent + folder.mName.c_str() + " [" + folder.mConfigurationName.c_str() + "]\n";
        DumpInto(folder, inIndent + "  ", ioText);
    }
}

inline std::string Dump(const CBookmarkGroup& inRoot)
{
    std::string text;
    DumpInto(inRoot, "", text);
    return text;
}

using Steps = std::vector<std::pair<std::string, std::string>>; // name, configuration name

// The bytes of a bookmarks file, built as the format lays them out.
class FileBytes
{
public:
    FileBytes& Count(std::int64_t inCount)
    {
        const auto value = std::uint32_t(inCount);
        for (int shift = 24; shift >= 0; shift -= 8)
            mBytes.push_back(char((value >> shift) & 0xFF));
        return *this;
    }
    FileBytes& String(const std::string& inText)
    {
        Count(std::int64_t(inText.size()));
        mBytes += inText;
        return *this;
    }
    FileBytes& Path(const Steps& inSteps)
    {
        Count(std::int64_t(inSteps.size()));
        for (const auto& [name, configuration] : inSteps)
            String(name).String(configuration);
        return *this;
    }
    FileBytes& Bookmark(const Steps& inSteps, const std::string& inURL,
                        const std::string& inConfiguration = "")
    {
        return Path(inSteps).String(inURL).String(inConfiguration);
    }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};
} // namespace bookmark_test
