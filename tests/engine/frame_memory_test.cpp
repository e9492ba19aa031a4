// The memory kept from one frame's decoding for the next: a big block given
// back is handed out again for a request it fits without much waste, grown
// blocks keep what they held, and the release gives everything back.
#include "engines/devtools/frame_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace devtools {
namespace {

// Blocks are taken, resized and given back, and the tests judge the outcome by the addresses
// returned, KeptFrameBytes and the kept event. The kept blocks outlive a test, so each test
// releases them before it takes its first block and again at its end; otherwise leftovers would
// change the next one's counts and addresses. Blocks are written over their full requested size
// where their contents matter, so one that is too short gets written past its end.
constexpr std::size_t kMiB = 1024 * 1024;

TEST(FrameMemory, AGivenBackBlockServesTheRequestsItFits)
{
    struct Case {
        const char* name;
        std::size_t given, asked;
        bool reused;
    } const cases[] = {
        {"the same size again", 3 * kMiB, 3 * kMiB, true},
        {"a little less", 3 * kMiB, 2 * kMiB, true},
        {"half of it", 2 * kMiB, kMiB, true},
        {"less than half: another block", 3 * kMiB, kMiB, false},
        {"more than it holds", 2 * kMiB, 2 * kMiB + 1, false},
        {"a small block is the heap's", 1000, 1000, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ReleaseKeptFrameBlocks();
        void* given = TakeFrameBlock(test.given);
        ASSERT_NE(nullptr, given);
        std::memset(given, 0x5A, test.given);
        GiveBackFrameBlock(given);
        // A block from 64 KiB up counts with the size it was asked for, 3 MiB as 3145728; the one
        // of 1000 bytes counts as 0.
        EXPECT_EQ(test.given >= 64 * 1024 ? test.given : 0, KeptFrameBytes());
        void* taken = TakeFrameBlock(test.asked);
        ASSERT_NE(nullptr, taken);
        std::memset(taken, 0xA5, test.asked);
        // The small block has no expectation either way, since the heap is free to return the same
        // address or another. A big block not reused is still held while the second is out, so
        // their addresses must differ.
        if (test.reused)
            EXPECT_EQ(given, taken);
        else if (test.given >= 64 * 1024)
            EXPECT_NE(given, taken);
        GiveBackFrameBlock(taken);
    }
    ReleaseKeptFrameBlocks();
    EXPECT_EQ(0u, KeptFrameBytes());
}

TEST(FrameMemory, ResizedBlocksKeepWhatTheyHeld)
{
    struct Case {
        const char* name;
        std::size_t from, to;
    } const cases[] = {
        {"small to small", 100, 5000},
        {"small to big", 1000, 2 * kMiB},
        {"big to bigger", kMiB, 4 * kMiB},
        {"big to smaller", 2 * kMiB, 100},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ReleaseKeptFrameBlocks();
        // A null block makes the resize a plain allocation, as with realloc.
        auto* block = static_cast<unsigned char*>(ResizeFrameBlock(nullptr, test.from));
        ASSERT_NE(nullptr, block);
        for (std::size_t at = 0; at < test.from; ++at)
            block[at] = static_cast<unsigned char>(at * 31);
        auto* resized = static_cast<unsigned char*>(ResizeFrameBlock(block, test.to));
        ASSERT_NE(nullptr, resized);
        // Shrinking must leave the block in place, even from 2 MiB to 100 bytes.
        if (test.to <= test.from)
            EXPECT_EQ(block, resized);
        const std::size_t kept = test.from < test.to ? test.from : test.to;
        // Counted and expected once, rather than with an expectation for each of up to a million
        // bytes.
        std::size_t differing = 0;
        for (std::size_t at = 0; at < kept; ++at)
            differing += resized[at] != static_cast<unsigned char>(at * 31);
        EXPECT_EQ(0u, differing);
        // Only after the comparison, as it wipes the pattern; it shows that the grown part can be
        // written too.
        std::memset(resized, 0, test.to);
        GiveBackFrameBlock(resized);
    }
    ReleaseKeptFrameBlocks();
}

TEST(FrameMemory, NoMoreThanAFewFramesWorthIsKept)
{
    ReleaseKeptFrameBlocks();
    std::vector<void*> blocks;
    // All 12 are out at once, 36 MiB together. Given back one by one inside this loop, a single
    // block would serve every request and the limit would never be reached.
    for (int count = 0; count < 12; ++count)
        blocks.push_back(TakeFrameBlock(3 * kMiB));
    for (void* block : blocks)
        GiveBackFrameBlock(block);
    EXPECT_GE(KeptFrameBytes(), 3 * kMiB);
    // At 3 MiB a block, five fit under this limit with 15 MiB and a sixth would not.
    EXPECT_LE(KeptFrameBytes(), 16 * kMiB);
    ReleaseKeptFrameBlocks();
    EXPECT_EQ(0u, KeptFrameBytes());
}

// Whoever releases the kept memory hears when there is some to count from.
TEST(FrameMemory, MemoryKeptWhereNoneWasIsTold)
{
    ReleaseKeptFrameBlocks();
    HANDLE kept = FrameMemoryKeptEvent();
    ASSERT_NE(nullptr, kept);
    // Uses up a signal an earlier test may have left, so the result does not matter. A successful
    // wait resets the event, which the timeouts expected below depend on.
    WaitForSingleObject(kept, 0);
    void* small = TakeFrameBlock(1000);
    void* first = TakeFrameBlock(kMiB);
    // Taken before the first is given back, or it would be the same block again.
    void* second = TakeFrameBlock(kMiB);
    GiveBackFrameBlock(small);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(kept, 0)) << "a small block is not kept";
    GiveBackFrameBlock(first);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(kept, 0)) << "the first block kept";
    GiveBackFrameBlock(second);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(kept, 0)) << "kept beside another";
    // Back to nothing kept, so the next block given back counts as the first once more.
    ReleaseKeptFrameBlocks();
    void* again = TakeFrameBlock(kMiB);
    GiveBackFrameBlock(again);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(kept, 0)) << "kept again after the release";
    ReleaseKeptFrameBlocks();
}

}  // namespace
}  // namespace devtools
