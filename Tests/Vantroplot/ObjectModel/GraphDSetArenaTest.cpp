// The item storage of a series: aligned pieces in append order, blocks kept across a
// rewind, a fill that says its length served from one block, unused blocks freed.
#include "ObjectModel/GraphDSetArena.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <set>
#include <vector>

namespace GraphDSetArenaTest {

TEST(GraphDSetArena, PiecesAreAlignedDistinctAndInsideTheBlocks)
{
    GraphDSetArena arena;
    std::vector<std::byte*> got;
    // The eight sizes add up to 252 bytes a round, 50400 over 200 rounds. Odd sizes stand before
    // stricter alignments, such as 1 byte before a piece aligned to 8, so padding is needed
    // between them.
    const size_t sizes[] = {1, 24, 7, 152, 3, 40, 16, 9};
    const size_t aligns[] = {1, 8, 1, 16, 2, 8, 16, 4};
    for (int round = 0; round < 200; ++round) {
        for (size_t k = 0; k < std::size(sizes); ++k) {
            auto* p = static_cast<std::byte*>(arena.Allocate(sizes[k], aligns[k]));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % aligns[k], 0u) << round << " " << k;
            // The first and the last byte are both asked for, so a piece running over the end of
            // its block is caught.
            ASSERT_TRUE(arena.Holds(p));
            ASSERT_TRUE(arena.Holds(p + sizes[k] - 1));
            std::fill(p, p + sizes[k], std::byte(k));   // overlapping pieces would clobber each other
            got.push_back(p);
        }
    }
    // Eight pieces are pushed per round, so i % 8 gives back k: got[9] is k = 1 of the second
    // round and must still hold 1.
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(*got[i], std::byte(i % std::size(sizes))) << i;
    EXPECT_EQ(std::set<std::byte*>(got.begin(), got.end()).size(), got.size());
}

TEST(GraphDSetArena, RewindHandsOutTheSameStorageAgain)
{
    GraphDSetArena arena;
    std::vector<void*> first;
    // 5000 pieces of 48 bytes are 240000 bytes. The check for more than one block below makes sure
    // the replay also crosses from block to block.
    for (int i = 0; i < 5000; ++i)
        first.push_back(arena.Allocate(48, 8));
    const size_t blocks = arena.BlockCount();
    const size_t bytes = arena.CapacityBytes();
    EXPECT_GT(blocks, 1u);
    arena.Rewind();
    // The same addresses come back only because sizes and alignments are asked for in the same
    // order as before.
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(arena.Allocate(48, 8), first[size_t(i)]) << i;
    EXPECT_EQ(arena.BlockCount(), blocks);
    EXPECT_EQ(arena.CapacityBytes(), bytes);
}

TEST(GraphDSetArena, AnExpectedFillTakesOneBlock)
{
    GraphDSetArena arena;
    // 40 is a multiple of 8, so no padding is lost and the capacity can be exactly 4000000 bytes.
    arena.Expect(100000 * 40);
    for (int i = 0; i < 100000; ++i)
        arena.Allocate(40, 8);
    EXPECT_EQ(arena.BlockCount(), 1u);
    EXPECT_EQ(arena.CapacityBytes(), 100000u * 40u);
    // Expecting again what the kept block already offers makes no new block.
    arena.Rewind();
    arena.Expect(100000 * 40);
    for (int i = 0; i < 100000; ++i)
        arena.Allocate(40, 8);
    EXPECT_EQ(arena.BlockCount(), 1u);
}

TEST(GraphDSetArena, TrimFreesWhatTheLastFillDidNotReach)
{
    GraphDSetArena arena;
    for (int i = 0; i < 20000; ++i)
        arena.Allocate(64, 8);
    ASSERT_GT(arena.BlockCount(), 2u);
    arena.Rewind();
    // One piece after the rewind reaches only the first block, so the trim may free the others but
    // not the one holding it.
    void* first = arena.Allocate(64, 8);
    arena.TrimUnused();
    EXPECT_EQ(arena.BlockCount(), 1u);
    EXPECT_TRUE(arena.Holds(first));
    // An empty fill keeps nothing.
    arena.Rewind();
    arena.TrimUnused();
    EXPECT_EQ(arena.BlockCount(), 0u);
    EXPECT_EQ(arena.CapacityBytes(), 0u);
    // An arena trimmed down to no blocks must still be able to get a new one.
    EXPECT_NE(arena.Allocate(8, 8), nullptr);
}

TEST(GraphDSetArena, ReleaseFreesEverything)
{
    GraphDSetArena arena;
    arena.Allocate(1 << 16, 16);
    arena.Release();
    EXPECT_EQ(arena.BlockCount(), 0u);
    EXPECT_EQ(arena.CapacityBytes(), 0u);
}

} // namespace GraphDSetArenaTest
