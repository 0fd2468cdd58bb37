#include "MirrorClaims.h"

#include "FileSystem.h"

std::uint64_t CMirrorClaims::Places::Key(std::string_view inPath)
{
    // FNV-1a: 64 bits (63 kept), so two paths of one crawl never share a hash in practice.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : inPath)
        hash = (hash ^ c) * 1099511628211ull;
    hash &= ~std::uint64_t(1);
    return hash == 0 ? 2 : hash;
}

std::size_t CMirrorClaims::Places::SlotIndex(std::uint64_t inKey) const
{
    const std::size_t mask = mSlots.size() - 1;
    std::size_t slot = std::size_t(inKey >> 20) & mask;
    while (mSlots[slot] != 0 && (mSlots[slot] & ~std::uint64_t(1)) != inKey)
        slot = (slot + 1) & mask;
    return slot;
}

std::uint64_t CMirrorClaims::Places::Slot(std::uint64_t inKey) const
{
    return mSlots.empty() ? 0 : mSlots[SlotIndex(inKey)];
}

void CMirrorClaims::Places::Add(std::string_view inPath, bool inRenamed)
{
    const std::uint64_t key = Key(inPath);
    if ((mCount + 1) * 4 > mSlots.size() * 3)
    {
        std::vector<std::uint64_t> slots(mSlots.empty() ? 64 : mSlots.size() * 2, 0);
        mSlots.swap(slots);
        for (const std::uint64_t held : slots)
            if (held != 0)
                mSlots[SlotIndex(held & ~std::uint64_t(1))] = held;
    }
    std::uint64_t& slot = mSlots[SlotIndex(key)];
    if (slot == 0)
        ++mCount;
    slot = key | (slot & 1) | (inRenamed ? 1 : 0);
}

std::string CMirrorClaims::RenamedFile(std::string_view inName, int inNumber)
{
    const std::string mark = "~" + std::to_string(inNumber);
    const std::size_t dot = inName.rfind('.');
    // The extension stays last, so the file keeps its type.
    const std::size_t at = dot != std::string_view::npos && dot > 0 ? dot : inName.size();
    std::string name(inName.substr(0, at));
    if (name.size() + mark.size() + (inName.size() - at) > kMaxNameBytes)
        name.resize(kMaxNameBytes - mark.size() - (inName.size() - at));
    return name + mark + std::string(inName.substr(at));
}

std::string CMirrorClaims::RenamedFolder(std::string_view inName, int inNumber)
{
    const std::string mark = "~" + std::to_string(inNumber);
    std::string name(inName);
    if (name.size() + mark.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes - mark.size());
    return name + mark;
}

std::vector<std::string> CMirrorClaims::Claim(const std::vector<std::string>& inFolders,
                                              const std::string& inFileName)
{
    std::vector<std::string> place;
    place.reserve(inFolders.size() + 1);
    std::string asGiven; // the folder's path as the URL names it
    std::string actual;  // where it is in the mirror
    for (const std::string& folder : inFolders)
    {
        asGiven += folder;
        asGiven += '/';
        std::string name = folder;
        bool renamed = false;
        if (const auto moved = mRenamedFolders.find(asGiven); moved != mRenamedFolders.end())
            name = moved->second;
        else if (mFiles.Contains(actual + name) || mFolders.TakenByRenamed(actual + name))
        {
            // A file claimed before, or a folder renamed to this name, is in the
            // way: this folder takes a name of its own.
            int number = 2;
            while (mFiles.Contains(actual + RenamedFolder(folder, number)) ||
                   mFolders.Contains(actual + RenamedFolder(folder, number)))
                ++number;
            name = RenamedFolder(folder, number);
            mRenamedFolders.emplace(asGiven, name);
            renamed = true;
        }
        place.push_back(name);
        actual += name;
        mFolders.Add(actual, renamed);
        actual += '/';
    }
    std::string file = inFileName;
    if (mFolders.Contains(actual + file) || mFiles.TakenByRenamed(actual + file))
    {
        // A folder claimed before, or a file renamed to this name, is in the way.
        int number = 2;
        while (mFolders.Contains(actual + RenamedFile(inFileName, number)) ||
               mFiles.Contains(actual + RenamedFile(inFileName, number)))
            ++number;
        file = RenamedFile(inFileName, number);
        mFiles.Add(actual + file, true);
    }
    else
        mFiles.Add(actual + file, false);
    place.push_back(file);
    return place;
}
