#include "engines/devtools/frame_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace devtools {

namespace {

// Each block starts with its size, and its data stays 8-byte aligned.
constexpr std::size_t kHeader = 16;
// Smaller blocks are the heap's to reuse, with no page faults to save.
constexpr std::size_t kKeptFrom = 64 * 1024;
// A 1920 × 1080 frame's pixels and the decoder's planes for it, with room.
constexpr std::size_t kKeptAtMost = 16 * 1024 * 1024;
constexpr std::size_t kKeptBlocks = 8;

struct KeptBlocks {
    std::mutex lock;
    std::vector<unsigned char*> blocks;
    std::size_t bytes = 0;
    HANDLE becameKept = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

// Never destroyed: a frame may be freed after the library's static
// destructors have run.
KeptBlocks& Kept()
{
    static KeptBlocks* kept = new KeptBlocks;
    return *kept;
}

std::size_t& CapacityOf(unsigned char* raw)
{
    return *reinterpret_cast<std::size_t*>(raw);
}

// The smallest kept block that holds size without wasting more than half
// of itself, or null.
unsigned char* TakeKept(std::size_t size)
{
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    auto best = kept.blocks.end();
    for (auto block = kept.blocks.begin(); block != kept.blocks.end(); ++block) {
        const std::size_t capacity = CapacityOf(*block);
        if (capacity >= size && capacity / 2 <= size && (best == kept.blocks.end() || capacity < CapacityOf(*best)))
            best = block;
    }
    if (best == kept.blocks.end())
        return nullptr;
    unsigned char* raw = *best;
    kept.blocks.erase(best);
    kept.bytes -= CapacityOf(raw);
    return raw;
}

}  // namespace

void* TakeFrameBlock(std::size_t size)
{
    unsigned char* raw = size >= kKeptFrom ? TakeKept(size) : nullptr;
    if (raw == nullptr) {
        if (size > static_cast<std::size_t>(-1) - kHeader)
            return nullptr;
        raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
        if (raw == nullptr)
            return nullptr;
        CapacityOf(raw) = size;
    }
    return raw + kHeader;
}

void GiveBackFrameBlock(void* block)
{
    if (block == nullptr)
        return;
    unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
    const std::size_t capacity = CapacityOf(raw);
    if (capacity >= kKeptFrom) {
        KeptBlocks& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.blocks.size() < kKeptBlocks && kept.bytes + capacity <= kKeptAtMost) {
            if (kept.bytes == 0 && kept.becameKept != nullptr)
                SetEvent(kept.becameKept);
            kept.blocks.push_back(raw);
            kept.bytes += capacity;
            return;
        }
    }
    std::free(raw);
}

void* ResizeFrameBlock(void* block, std::size_t size)
{
    if (block == nullptr)
        return TakeFrameBlock(size);
    const std::size_t capacity = CapacityOf(static_cast<unsigned char*>(block) - kHeader);
    if (size <= capacity)
        return block;
    void* grown = TakeFrameBlock(size);
    if (grown == nullptr)
        return nullptr;
    std::memcpy(grown, block, capacity);
    GiveBackFrameBlock(block);
    return grown;
}

std::size_t KeptFrameBytes()
{
    KeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    return kept.bytes;
}

void ReleaseKeptFrameBlocks()
{
    std::vector<unsigned char*> blocks;
    {
        KeptBlocks& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        blocks.swap(kept.blocks);
        kept.bytes = 0;
    }
    for (unsigned char* raw : blocks)
        std::free(raw);
}

HANDLE FrameMemoryKeptEvent()
{
    return Kept().becameKept;
}

}  // namespace devtools
