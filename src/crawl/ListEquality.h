#pragma once
// Equality of two pooled lists: the same count, then pairwise equal values in
// order. Walks without the lists' cursors, so it never disturbs a walk in progress.

template <typename List> bool PooledListsEqual(const List& inA, const List& inB)
{
    if (&inA == &inB)
        return true;
    if (inA.Count() != inB.Count())
        return false;
    auto b = inB.begin();
    for (const auto& a : inA)
    {
        if (!(a == *b))
            return false;
        ++b;
    }
    return true;
}
