#pragma once
// CMirrorClaims: the names a crawl's URLs take in the download folder, kept
// apart. A page "a.html" and a page "a.html/b.html" below it cannot both have
// their own names there, for "a.html" would be a file and a folder at once. The
// crawl claims each URL's place when the URL is queued, before the page that
// links to it is rewritten; the first claim keeps its name, and a later one that
// clashes with it gets a name of its own, so both are saved and the links of the
// pages rewritten after the claim lead to each: a folder in the way of a file
// makes the file "a~2.html", a file in the way of a folder makes the folder
// "a.html~2" (and everything below it goes there). A URL whose own name a
// renamed one took before it moves on in the same way ("a~2~2.html").
//
// A claim costs a hash of its disk path (the paths are not kept) in an open
// hash table, some twelve bytes, so a crawl of 100,000 URLs spends about a
// megabyte on them; the renamed folders are kept by name. Runs on the crawl
// thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMirrorClaims
{
public:
    // Claims a file of the disk path inFolders (disk names inside the download
    // folder, host and port first) and inFileName (a disk name). Returns the disk
    // path's components as they are to be saved: the same as given, or with a
    // folder or the file renamed where a claim before this one was in the way.
    std::vector<std::string> Claim(const std::vector<std::string>& inFolders, const std::string& inFileName);

    // The name a clashing file or folder takes: "a.html" becomes "a~2.html" as a
    // file (the extension kept) or "a.html~2" as a folder; inNumber counts from 2.
    static std::string RenamedFile(std::string_view inName, int inNumber);
    static std::string RenamedFolder(std::string_view inName, int inNumber);

private:
    // The places claimed: the hashes of their paths, and whether a renamed URL
    // took the place (then a URL of that very name is the one in the way, and
    // moves on). Open addressing; the hash's lowest bit holds the mark.
    class Places
    {
    public:
        bool Contains(std::string_view inPath) const { return Slot(Key(inPath)) != 0; }
        bool TakenByRenamed(std::string_view inPath) const { return (Slot(Key(inPath)) & 1) != 0; }
        // Claims the place; inRenamed marks it (a mark once set stays).
        void Add(std::string_view inPath, bool inRenamed);

    private:
        static std::uint64_t Key(std::string_view inPath);
        // The slot's content for the key: the key with its mark, or 0.
        std::uint64_t Slot(std::uint64_t inKey) const;
        std::size_t SlotIndex(std::uint64_t inKey) const;

        std::vector<std::uint64_t> mSlots; // 0: empty; at most three quarters full
        std::size_t mCount = 0;
    };

    Places mFiles;
    Places mFolders;
    // A folder's disk path as the URL gives it to the one it was renamed to.
    std::unordered_map<std::string, std::string> mRenamedFolders;
};
