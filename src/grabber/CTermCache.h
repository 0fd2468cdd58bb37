#pragma once
// The terms of files already extracted in this run, so that a second search of
// the same folder, or the Quick Look window after a search, need not start the
// term extractor again. An entry holds while its file stays the same file with
// the same content: its device, inode, size, modification and change times
// (the change time moves with every write, and no program can set it back).
// The least recently used entries go when the terms held pass the capacity.
//
// Any thread; one lock.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

// The terms of a file (UTF-8) with how often each occurs there, kept as the term
// list text a search matches: each term followed by one space (terms hold no
// spaces), and the counts in the same order. One text and one array per file,
// however many terms.
struct SFileTerms
{
    std::string mList;
    std::vector<SInt64> mCounts;

    std::size_t Count() const { return mCounts.size(); }
    bool IsEmpty() const { return mCounts.empty(); }
    void Add(std::string_view inTerm, SInt64 inCount)
    {
        mList += inTerm;
        mList += ' ';
        mCounts.push_back(inCount);
    }
    // inVisit(term, count) for each term, in order.
    template <class F> void ForEach(F&& inVisit) const
    {
        std::size_t start = 0;
        for (const SInt64 count : mCounts)
        {
            const std::size_t end = mList.find(' ', start);
            inVisit(std::string_view(mList).substr(start, end - start), count);
            start = end + 1;
        }
    }
};

class CTermCache
{
public:
    // What makes a file the same file with the same content (symbolic links followed).
    struct SIdentity
    {
        UInt64 mDevice = 0;
        UInt64 mInode = 0;
        SInt64 mSize = 0;
        SInt64 mModified = 0; // nanoseconds
        SInt64 mChanged = 0;  // nanoseconds
        bool operator==(const SIdentity&) const = default;
    };
    // The identity of the file at the path; none when it cannot be had.
    static std::optional<SIdentity> IdentityOf(const std::string& inPath);
    // The identity a stat of the file gave.
    static SIdentity IdentityOf(const struct stat& inInfo);

    static constexpr std::size_t kDefaultCapacityBytes = std::size_t(64) << 20;

    explicit CTermCache(std::size_t inCapacityBytes = kDefaultCapacityBytes);
    // The program's one cache.
    static CTermCache& Shared();

    // The terms stored for the path under that identity; null when there are none.
    std::shared_ptr<const SFileTerms> Find(const std::string& inPath, const SIdentity& inIdentity);
    void Store(const std::string& inPath, const SIdentity& inIdentity,
               std::shared_ptr<const SFileTerms> inTerms);
    void Clear();
    std::size_t GetHeldBytes() const;
    std::size_t GetEntryCount() const;

private:
    struct Entry
    {
        std::string mPath;
        SIdentity mIdentity;
        std::shared_ptr<const SFileTerms> mTerms;
        std::size_t mBytes = 0;
    };
    void Evict();

    const std::size_t mCapacity;
    mutable std::mutex mLock;
    std::list<Entry> mEntries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> mByPath;
    std::size_t mHeld = 0;
};
