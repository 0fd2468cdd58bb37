#pragma once
// A list of pointers that may change while it is walked, as hosts and the event
// loop need when a visited object removes itself or another. A removal during a
// walk leaves a null slot that the walk skips and the outermost walk drops at its
// end; an item added during a walk is visited by it.

#include <algorithm>
#include <cstddef> // size_t
#include <vector>

template <typename T> class ReentrantList
{
public:
    bool Contains(const T* inItem) const
    {
        return inItem && std::find(mItems.begin(), mItems.end(), inItem) != mItems.end();
    }

    // Before inBefore; at the end when it is null or not in the list.
    void Insert(T* inItem, const T* inBefore = nullptr)
    {
        auto where = inBefore ? std::find(mItems.begin(), mItems.end(), inBefore) : mItems.end();
        mItems.insert(where, inItem);
    }

    bool Remove(const T* inItem)
    {
        auto found = std::find(mItems.begin(), mItems.end(), inItem);
        if (!inItem || found == mItems.end())
            return false;
        if (mWalking)
            *found = nullptr;
        else
            mItems.erase(found);
        return true;
    }

    // Takes the last item out; null when the list is empty.
    T* TakeLast()
    {
        for (auto it = mItems.rbegin(); it != mItems.rend(); ++it)
        {
            if (T* item = *it)
            {
                Remove(item);
                return item;
            }
        }
        return nullptr;
    }

    template <typename F> void Walk(F&& inVisit)
    {
        ++mWalking;
        // Indexes, not iterators: a visit may insert.
        for (std::size_t i = 0; i < mItems.size(); ++i)
            if (T* item = mItems[i])
                inVisit(item);
        if (--mWalking == 0)
            std::erase(mItems, nullptr);
    }

    std::size_t Count() const
    {
        return std::size_t(
            std::count_if(mItems.begin(), mItems.end(), [](const T* p) { return p != nullptr; }));
    }

private:
    std::vector<T*> mItems;
    int mWalking = 0;
};
