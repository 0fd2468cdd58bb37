/*
 * Checks how CNodePool hands out and takes back nodes, first through its block and free counts on
 * one thread, then through string lists filled on eight threads at once. The counts are static to
 * the pool type, so the first test needs a node type of its own.
 */
#include "CNodePool.h"
#include "CFixedStringList.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Used by no other list, so the counts start from zero.
struct ProbeNode
{
    int value[3];
};
using ProbePool = CNodePool<ProbeNode>;
} // namespace

TEST(CNodePool, GrowsInBlocksOf256AndReusesLastFreedFirst)
{
    ASSERT_EQ(ProbePool::BlockCount(), 0);
    std::vector<void*> nodes;
    nodes.push_back(ProbePool::NewNode());
    EXPECT_EQ(ProbePool::BlockCount(), 1);
    EXPECT_EQ(ProbePool::FreeCount(), 255);
    // Node 0 first, then the block from its end backwards.
    nodes.push_back(ProbePool::NewNode());
    // The second node is the last of the block, 255 nodes from the first, so the distance divides
    // by 255 and gives the node stride.
    const std::ptrdiff_t span = static_cast<char*>(nodes[1]) - static_cast<char*>(nodes[0]);
    EXPECT_EQ(span % 255, 0);
    EXPECT_GE(span / 255, std::ptrdiff_t(sizeof(ProbeNode)));
    while (nodes.size() < 256)
        nodes.push_back(ProbePool::NewNode());
    EXPECT_EQ(ProbePool::BlockCount(), 1);
    nodes.push_back(ProbePool::NewNode());
    EXPECT_EQ(ProbePool::BlockCount(), 2);

    void* given = nodes[100];
    ProbePool::FreeNode(given);
    EXPECT_EQ(ProbePool::NewNode(), given);
    for (void* n : nodes)
        ProbePool::FreeNode(n);
    // Two blocks of 256: freed nodes go back to the free list and the blocks stay.
    EXPECT_EQ(ProbePool::FreeCount(), 512);
}

TEST(CNodePool, HoldsUpWhenThreadsAllocateAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    std::vector<int> sums(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [t, &sums]
            {
                CFixedStringList list;
                for (int round = 0; round < kRounds; ++round)
                {
                    CFixedString256 text;
                    // The thread number is in the high digits: thread 3 in round 1999 stores
                    // 301999, and dividing by 100000 gives 3 again.
                    text.AssignNumber(t * 100000 + round);
                    list.Append(text.c_str());
                    // Clearing often sends nodes back while other threads are taking them.
                    if (list.Count() > 50)
                        list.Clear();
                }
                int count = 0;
                list.ForEach([&](const CFixedString256& s) { count += std::atoi(s.c_str()) / 100000 == t; });
                // 1 when every text left in the list carries this thread's number.
                sums[t] = count == list.Count();
            });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(sums[t], 1) << "thread " << t << " saw another thread's nodes";
}
