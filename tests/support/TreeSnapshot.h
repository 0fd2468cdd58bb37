#pragma once
// A snapshot of everything under a folder, taken without following links, to
// show that a test's hostile case changed nothing outside the folders it may
// write: each entry's type and mode, and but for a folder its size and
// modification time, the target of a link and a hash of a regular file's bytes.
// Changes() names what differs.
//
//   const TreeSnapshot before(mSandbox.Root(), {DownloadFolder()});
//   ... the crawl ...
//   EXPECT_EQ(TreeSnapshot(mSandbox.Root(), {DownloadFolder()}).Changes(before), std::vector<std::string>{});

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace testing_support
{
class TreeSnapshot
{
public:
    // Everything under inRoot but the folders of inSkip (and what they hold).
    TreeSnapshot(const std::filesystem::path& inRoot, const std::vector<std::filesystem::path>& inSkip)
    {
        std::vector<std::string> skipped;
        for (const std::filesystem::path& folder : inSkip)
            skipped.push_back(std::filesystem::weakly_canonical(folder).string());
        Walk(std::filesystem::weakly_canonical(inRoot), skipped);
    }

    // The entries added, removed or changed since inEarlier ("+ path", "- path",
    // "~ path: what it was -> what it is"), in path order.
    std::vector<std::string> Changes(const TreeSnapshot& inEarlier) const
    {
        std::vector<std::string> changes;
        for (const auto& [path, now] : mEntries)
        {
            const auto before = inEarlier.mEntries.find(path);
            if (before == inEarlier.mEntries.end())
                changes.push_back("+ " + path);
            else if (before->second != now)
                changes.push_back("~ " + path + ": " + before->second + " -> " + now);
        }
        for (const auto& [path, before] : inEarlier.mEntries)
            if (mEntries.count(path) == 0)
                changes.push_back("- " + path);
        return changes;
    }

    std::size_t Size() const { return mEntries.size(); }

private:
    void Walk(const std::filesystem::path& inFolder, const std::vector<std::string>& inSkip)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(inFolder, error))
        {
            const std::string path = entry.path().string();
            bool skip = false;
            for (const std::string& folder : inSkip)
                skip = skip || path == folder;
            if (skip)
                continue;
            struct stat info = {};
            if (::lstat(path.c_str(), &info) != 0)
                continue;
            // A folder changes with what is in it: its own size and times tell nothing more.
            std::string text = "mode " + std::to_string(info.st_mode);
            if (!S_ISDIR(info.st_mode))
                text += " size " + std::to_string(info.st_size) + " mtime " +
                        std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
            if (S_ISLNK(info.st_mode))
                text += " -> " + std::filesystem::read_symlink(entry.path(), error).string();
            else if (S_ISREG(info.st_mode))
                text += " hash " + std::to_string(Hash(path));
            mEntries[path] = text;
            if (S_ISDIR(info.st_mode))
                Walk(entry.path(), inSkip);
        }
    }

    static std::uint64_t Hash(const std::string& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        std::uint64_t hash = 14695981039346656037ull;
        char block[65536];
        while (file.read(block, sizeof block) || file.gcount() > 0)
        {
            for (std::streamsize i = 0; i < file.gcount(); ++i)
                hash = (hash ^ static_cast<unsigned char>(block[i])) * 1099511628211ull;
            if (!file)
                break;
        }
        return hash;
    }

    std::map<std::string, std::string> mEntries;
};
} // namespace testing_support
