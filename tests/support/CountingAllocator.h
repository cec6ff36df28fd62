// Replaces the global allocation functions so a test can count the allocations made between two
// marks: store 0 in g_allocations, set g_counting, run the code, clear g_counting, read the count.
//
// Include it in exactly one source file of a test executable: the replacement functions are
// ordinary (non-inline) definitions, as the language requires of them, so a second inclusion in
// the same program would define them twice. Each test using it is therefore its own executable.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<size_t> g_allocations{0};

// A place for a debugger's breakpoint when the count is not zero.
[[gnu::noinline]] void CountedAllocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) CountedAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) CountedAllocation();
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
