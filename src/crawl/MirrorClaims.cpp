#include "MirrorClaims.h"

#include "FileSystem.h"

std::uint64_t CMirrorClaims::PathHash(std::string_view inPath)
{
    // FNV-1a: 64 bits, so two paths of one crawl never share a hash in practice.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : inPath)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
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

bool CMirrorClaims::Taken(const std::unordered_map<std::uint64_t, bool>& inClaims,
                          const std::string& inPath) const
{
    return inClaims.count(PathHash(inPath)) != 0;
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
        else if (const auto claimed = mFolders.find(PathHash(actual + name));
                 Taken(mFiles, actual + name) || (claimed != mFolders.end() && claimed->second))
        {
            // A file claimed before, or a folder renamed to this name, is in the
            // way: this folder takes a name of its own.
            int number = 2;
            while (Taken(mFiles, actual + RenamedFolder(folder, number)) ||
                   Taken(mFolders, actual + RenamedFolder(folder, number)))
                ++number;
            name = RenamedFolder(folder, number);
            mRenamedFolders.emplace(asGiven, name);
            renamed = true;
        }
        place.push_back(name);
        actual += name;
        if (renamed)
            mFolders[PathHash(actual)] = true;
        else
            mFolders.emplace(PathHash(actual), false);
        actual += '/';
    }
    std::string file = inFileName;
    const auto claimed = mFiles.find(PathHash(actual + file));
    if (Taken(mFolders, actual + file) || (claimed != mFiles.end() && claimed->second))
    {
        // A folder claimed before, or a file renamed to this name, is in the way.
        int number = 2;
        while (Taken(mFolders, actual + RenamedFile(inFileName, number)) ||
               Taken(mFiles, actual + RenamedFile(inFileName, number)))
            ++number;
        file = RenamedFile(inFileName, number);
        mFiles[PathHash(actual + file)] = true;
    }
    else
        mFiles.emplace(PathHash(actual + file), false);
    place.push_back(file);
    return place;
}
