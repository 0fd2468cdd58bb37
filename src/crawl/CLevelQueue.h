#pragma once
// CLevelQueue: a level of the crawl's queue (the URLs of the level being
// crawled, or those queued for the next one): each URL text once, in the order
// it was first queued, with the page it was found on. It is kept small, for one
// page may hold a hundred thousand links: a URL and its page are numbers of
// texts in a text arena (the crawl's, shared with its site tree, so a URL's text
// is kept once however many tables hold it), and the index is an open hash
// table of 32-bit positions, so a queued URL costs its text and some 40 bytes
// more (the end-to-end test of a page of many links measures the crawl's whole
// cost per queued link), and finding one costs the same at the 100,000th URL as
// at the first.

#include "CCrawlRecord.h"
#include "CTextArena.h"
#include "MacTypes.h"
#include "PositionIndex.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLevelQueue
{
public:
    // A queued URL as the walk hands it out: its text, and its page's number.
    struct Entry
    {
        std::string mURL;
        CTextArena::Id mParent = CTextArena::kEmpty;
    };
    // Walks the queue in order, making each entry as it goes; steps any distance
    // as a deque's iterator does.
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = Entry;
        using pointer = void;

        const_iterator() = default;
        Entry operator*() const { return mQueue->At(std::size_t(mPosition)); }
        Entry operator[](difference_type inOffset) const
        {
            return mQueue->At(std::size_t(mPosition + inOffset));
        }
        const_iterator& operator++()
        {
            ++mPosition;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++mPosition;
            return before;
        }
        const_iterator& operator--()
        {
            --mPosition;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --mPosition;
            return before;
        }
        const_iterator& operator+=(difference_type inOffset)
        {
            mPosition += inOffset;
            return *this;
        }
        const_iterator& operator-=(difference_type inOffset)
        {
            mPosition -= inOffset;
            return *this;
        }
        friend const_iterator operator+(const_iterator inAt, difference_type inOffset)
        {
            return inAt += inOffset;
        }
        friend const_iterator operator+(difference_type inOffset, const_iterator inAt)
        {
            return inAt += inOffset;
        }
        friend const_iterator operator-(const_iterator inAt, difference_type inOffset)
        {
            return inAt -= inOffset;
        }
        friend difference_type operator-(const const_iterator& inEnd, const const_iterator& inStart)
        {
            return inEnd.mPosition - inStart.mPosition;
        }
        bool operator==(const const_iterator& inOther) const { return mPosition == inOther.mPosition; }
        auto operator<=>(const const_iterator& inOther) const { return mPosition <=> inOther.mPosition; }

    private:
        friend class CLevelQueue;
        const_iterator(const CLevelQueue* inQueue, std::ptrdiff_t inPosition)
            : mQueue(inQueue), mPosition(inPosition)
        {
        }
        const CLevelQueue* mQueue = nullptr;
        std::ptrdiff_t mPosition = 0;
    };

    // A queue with an arena of its own.
    CLevelQueue() : CLevelQueue(std::make_shared<CTextArena>()) {}
    // A queue keeping its texts in the arena (the crawl's).
    explicit CLevelQueue(std::shared_ptr<CTextArena> inTexts) : mTexts(std::move(inTexts)) {}

    // Queues the record's URL (and its parent URL) unless the URL is queued
    // already, when the first record's parent stays; true, and *outAdded (may be
    // null), when it was added.
    bool AddIfAbsent(const CCrawlRecord& inRecord, bool* outAdded = nullptr);
    bool Contains(std::string_view inURL) const;
    // The same for a URL by its number in the queue's arena.
    bool Contains(CTextArena::Id inURL) const { return PositionOf(inURL) != CPositionIndex::kNone; }
    // The page an entry was found on ("" for none).
    std::string_view ParentOf(const Entry& inEntry) const { return mTexts->Text(inEntry.mParent); }

    // The entry at a position (in queue order), and its URL without a copy.
    Entry At(std::size_t inPosition) const;
    std::string_view URLAt(std::size_t inPosition) const { return mTexts->Text(mEntries[inPosition].mURL); }

    void Clear();
    // Takes the other's URLs and leaves it empty (a level becoming the next one).
    void TakeFrom(CLevelQueue& ioOther);

    SInt64 Count() const { return SInt64(mEntries.size()); }
    bool IsEmpty() const { return mEntries.empty(); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, std::ptrdiff_t(mEntries.size())); }

private:
    struct Queued
    {
        CTextArena::Id mURL;
        CTextArena::Id mParent;
    };
    std::uint32_t PositionOf(CTextArena::Id inURL) const;

    std::shared_ptr<CTextArena> mTexts;
    std::vector<Queued> mEntries;
    CPositionIndex mIndex; // by URL number
};
