#pragma once

#include <cstddef>

namespace engine::detail {

// The storage of scene objects and components. A world makes them by the
// tens of thousands in a handful of sizes (one object, renderer and collider
// per tile), so blocks of one size are carved from shared chunks: no
// allocator header per block, no rounding beyond 8 bytes, and objects made
// together sit together. A chunk goes back to the system heap when its last
// block is freed, so leaving a big world returns its memory.
//
// Blocks are 16-byte aligned whenever the size is a multiple of 16 (which
// any type aligned to 16 has) and 8-byte aligned otherwise. Sizes above
// kSlabMaxSize go to the global operator new. Main thread only, like the
// objects themselves. Builds with AddressSanitizer use the global operator new
// for every size, so that the sanitizer sees each block on its own.
inline constexpr size_t kSlabMaxSize = 256;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSlabInUse = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSlabInUse = false;
#else
inline constexpr bool kSlabInUse = true;
#endif
#else
inline constexpr bool kSlabInUse = true;
#endif

void* SlabAllocate(size_t size);
void SlabFree(void* block, size_t size) noexcept;

// For tests and memory figures: chunks currently held, and blocks handed out.
size_t SlabChunkCount();
size_t SlabLiveBlocks();

}  // namespace engine::detail
