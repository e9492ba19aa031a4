// The memory a frame's decoding takes: the decoder's planes and the frame's
// pixels, megabytes each. A block fresh from the system costs a page fault
// every 4 KiB the first time it is written, frame after frame; a block
// kept from the frame before costs none. Freed big blocks are kept, up to
// a few frames' worth, until they are released.
#pragma once

#include <windows.h>

#include <cstddef>

namespace devtools {

// The decoder's malloc, realloc and free. Any thread.
void* TakeFrameBlock(std::size_t size);
void* ResizeFrameBlock(void* block, std::size_t size);
void GiveBackFrameBlock(void* block);

// The bytes kept; they go back to the system with the release.
std::size_t KeptFrameBytes();
void ReleaseKeptFrameBlocks();
// An auto-reset event, set each time memory comes to be kept where none
// was: whoever releases it knows to start counting.
HANDLE FrameMemoryKeptEvent();

}  // namespace devtools
