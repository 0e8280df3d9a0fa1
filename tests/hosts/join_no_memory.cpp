// SPDX-License-Identifier: BSD-3-Clause
// join_strings when memory cannot be had: a null pointer, and nothing
// written.  The host's allocator refuses while `refuse` is set.  (Not built
// with the sanitizers, which bring allocators of their own.)
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bbnrates.h"

extern "C" void *__libc_malloc(std::size_t);

namespace {
volatile bool refuse = false;
}

extern "C" void *malloc(std::size_t n) { return refuse ? nullptr : __libc_malloc(n); }

int main() {
    const char a[] = "abc", b[] = "de";
    refuse = true;
    char *joined = join_strings(a, b);
    refuse = false;
    if (joined != nullptr) {
        std::fprintf(stderr, "join_strings returned a block although malloc failed\n");
        return 1;
    }
    joined = join_strings(a, b);
    if (joined == nullptr || std::string_view(joined) != "abcde") return 1;
    std::free(joined);
    std::puts("join_strings returns a null pointer when memory runs out");
    return 0;
}
