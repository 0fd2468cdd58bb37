#pragma once
// The batch window's list: its entries (a URL and, once known, a date), the
// titles and names maps keyed by URL, and the per-row progress and status code
// of the last run. A row's item ID is its place counted from 1.
//
// The fetcher's own thread touches only the current row's progress and the
// status queue, both under the list's mutex; everything else belongs to the
// main thread and the cooperative run, which take turns.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct SBatchEntry
{
    std::string mURL;
    std::string mDate; // "YYYY-MM-DD HH:MM:SS +ZZZZ"; empty when unknown

    bool operator==(const SBatchEntry&) const = default;
};

class CBatchList
{
public:
    // Status codes the imaging pass shows as "YES" and "NO".
    static constexpr long kImaged = 2;
    static constexpr long kNotImaged = 1;

    std::size_t Count() const { return mEntries.size(); }
    bool IsEmpty() const { return mEntries.empty(); }
    const SBatchEntry& At(std::size_t inRow) const { return mEntries.at(inRow); }
    const std::vector<SBatchEntry>& Entries() const { return mEntries; }

    void Add(SBatchEntry inEntry) { mEntries.push_back(std::move(inEntry)); }
    void Clear() { mEntries.clear(); }
    // Stores the new URL; the entry keeps its date and its place.
    void SetURL(std::size_t inRow, std::string inURL);
    void SetDate(std::size_t inRow, std::string inDate);
    // Removes the rows (places from 0) and every other entry equal to one of them.
    void RemoveRows(const std::vector<std::size_t>& inRows);
    // The first entry equal to inEntry; Count() when none.
    std::size_t Find(const SBatchEntry& inEntry) const;

    std::map<std::string, std::string>& Titles() { return mTitles; }
    std::map<std::string, std::string>& Names() { return mNames; }
    const std::map<std::string, std::string>& Titles() const { return mTitles; }
    const std::map<std::string, std::string>& Names() const { return mNames; }

    // ---- the last run's columns, sized to the list
    // Makes both arrays the list's size, all 0 (under the mutex).
    void ResetColumns();
    int GetProgress(std::size_t inRow) const;
    void SetProgress(std::size_t inRow, int inPercent);
    long GetCode(std::size_t inRow) const;
    void SetCode(std::size_t inRow, long inCode);
    // The row whose progress the fetch thread reports.
    void SetCurrentRow(std::size_t inRow);
    // ---- the fetch thread
    void SetCurrentProgress(int inPercent);
    void PostStatus(std::string inText);
    // ---- the main thread: the queued texts, oldest first, and the queue emptied;
    // nothing when the mutex is busy.
    std::vector<std::string> TakeStatus();

    // ---- the stored list: "New Batch List", "Batch URL Titles" and "Batch URL
    // Names" (removed when the list is empty)
    void Save() const;
    // Reads what Save wrote; a missing or damaged value is skipped.
    void Restore();

private:
    std::vector<SBatchEntry> mEntries;
    std::map<std::string, std::string> mTitles;
    std::map<std::string, std::string> mNames;
    mutable std::mutex mMutex; // the arrays below and the queue
    std::vector<int> mProgress;
    std::vector<long> mCodes;
    std::size_t mCurrentRow = 0;
    std::vector<std::string> mStatus;
};
