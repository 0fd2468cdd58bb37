/*
 * Keeps extracted terms in a list ordered by use, with a map from path to list node for direct
 * lookup. Find and Store move or put an entry at the front, and Evict drops from the back. The
 * list, the map and mHeld must change together under the lock.
 */
#include "CTermCache.h"

#include <sys/stat.h>

namespace
{
std::size_t BytesOf(const SFileTerms& inTerms)
{
    // Counts capacity rather than length, since reserved memory is held too.
    return sizeof(SFileTerms) + inTerms.mList.capacity() + inTerms.mCounts.capacity() * sizeof(SInt64);
}

SInt64 Nanoseconds(const struct timespec& inTime)
{
    // Joins both parts into one number: 2 s and 5 ns give 2,000,000,005.
    return SInt64(inTime.tv_sec) * 1'000'000'000 + SInt64(inTime.tv_nsec);
}
} // namespace

std::optional<CTermCache::SIdentity> CTermCache::IdentityOf(const std::string& inPath)
{
    struct stat info;
    if (::stat(inPath.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityOf(info);
}

CTermCache::SIdentity CTermCache::IdentityOf(const struct stat& inInfo)
{
    SIdentity identity;
    identity.mDevice = UInt64(inInfo.st_dev);
    identity.mInode = UInt64(inInfo.st_ino);
    identity.mSize = SInt64(inInfo.st_size);
    identity.mModified = Nanoseconds(inInfo.st_mtim);
    identity.mChanged = Nanoseconds(inInfo.st_ctim);
    return identity;
}

CTermCache::CTermCache(std::size_t inCapacityBytes) : mCapacity(inCapacityBytes) {}

CTermCache& CTermCache::Shared()
{
    static CTermCache* cache = new CTermCache; // used until the process ends
    return *cache;
}

std::shared_ptr<const SFileTerms> CTermCache::Find(const std::string& inPath, const SIdentity& inIdentity)
{
    const std::lock_guard<std::mutex> lock(mLock);
    const auto found = mByPath.find(inPath);
    if (found == mByPath.end())
        return nullptr;
    if (!(found->second->mIdentity == inIdentity))
    {
        // The file changed: what is kept of it is of no use any more.
        mHeld -= found->second->mBytes;
        // The list node goes first, because its iterator is read from the map entry erased next.
        mEntries.erase(found->second);
        mByPath.erase(found);
        return nullptr;
    }
    // Splicing relinks the node without copying it, so the iterator in mByPath stays valid.
    mEntries.splice(mEntries.begin(), mEntries, found->second);
    return found->second->mTerms;
}

void CTermCache::Store(const std::string& inPath, const SIdentity& inIdentity,
                       std::shared_ptr<const SFileTerms> inTerms)
{
    if (!inTerms)
        return;
    const std::size_t bytes = BytesOf(*inTerms) + inPath.capacity();
    const std::lock_guard<std::mutex> lock(mLock);
    // The old entry goes even when the new terms prove too large to keep.
    if (const auto found = mByPath.find(inPath); found != mByPath.end())
    {
        mHeld -= found->second->mBytes;
        mEntries.erase(found->second);
        mByPath.erase(found);
    }
    // A file whose terms alone pass the capacity is not kept.
    if (bytes > mCapacity)
        return;
    mEntries.push_front(Entry{inPath, inIdentity, std::move(inTerms), bytes});
    mByPath.emplace(inPath, mEntries.begin());
    mHeld += bytes;
    Evict();
}

// The caller holds the lock, which must not be taken again here. With a capacity of 100, storing
// 30 on top of 90 drops entries until at most 100 remain; the new one, at the front and within
// capacity, survives.
void CTermCache::Evict()
{
    while (mHeld > mCapacity && !mEntries.empty())
    {
        mHeld -= mEntries.back().mBytes;
        // The map is erased first, while the entry holding the path still exists.
        mByPath.erase(mEntries.back().mPath);
        mEntries.pop_back();
    }
}

void CTermCache::Clear()
{
    const std::lock_guard<std::mutex> lock(mLock);
    mEntries.clear();
    mByPath.clear();
    mHeld = 0;
}

std::size_t CTermCache::GetHeldBytes() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mHeld;
}

std::size_t CTermCache::GetEntryCount() const
{
    const std::lock_guard<std::mutex> lock(mLock);
    return mEntries.size();
}
