// SPDX-License-Identifier: BSD-3-Clause
// A counting allocator for the hosts that show a function allocates
// nothing: it replaces the C library's allocation functions in the program
// and counts their calls while `counting` is set.  Include it in one source
// of the program only.
#pragma once

#include <atomic>
#include <cstdlib>

extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);
extern "C" void *__libc_memalign(std::size_t, std::size_t);

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};

void note() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}
}  // namespace

extern "C" {
void *malloc(std::size_t n) {
    note();
    return __libc_malloc(n);
}
void *calloc(std::size_t n, std::size_t size) {
    note();
    return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t n) {
    note();
    return __libc_realloc(p, n);
}
void *aligned_alloc(std::size_t alignment, std::size_t n) {
    note();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void **p, std::size_t alignment, std::size_t n) {
    note();
    *p = __libc_memalign(alignment, n);
    return *p ? 0 : 12;
}
}
