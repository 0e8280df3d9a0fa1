// SPDX-License-Identifier: BSD-3-Clause
// The blocks the library allocates are written and read within their size:
// this host's allocator, while `guarding` is set, puts every block against a
// page that allows no access, its end at the page after it or its start at
// the page before it, so a byte past either end ends the process with
// SIGSEGV.  It checks join_strings' result and the loaded table's blocks,
// written by the loader and read by the lookups.  (Not built with the
// sanitizers, which bring allocators of their own.)
//
//   guarded_heap FOUR_ROWS ONE_ROW    the tables of tests/data
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bbnrates.h"

extern "C" void *__libc_malloc(std::size_t);
extern "C" void *__libc_calloc(std::size_t, std::size_t);
extern "C" void *__libc_realloc(void *, std::size_t);
extern "C" void __libc_free(void *);

namespace {

volatile bool guarding = false;
volatile bool guard_before = false;  // the start of each block at its guard, not its end

// The guarded blocks: their mapping and the size asked for.  A block that
// ends at its guard page is aligned to the largest power of two that divides
// its size: a block of 15 bytes holds no object that needs more than a
// byte's alignment, one of 48 is aligned to 16 bytes.
struct Block {
    char *map = nullptr;
    std::size_t map_size = 0;
    void *data = nullptr;
    std::size_t size = 0;
};
Block blocks[256];

void *guarded(std::size_t n) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t data_pages = (n + page - 1) / page + 1;  // one at least
    for (Block &b : blocks) {
        if (b.map != nullptr) continue;
        void *map = mmap(nullptr, (data_pages + 2) * page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) return nullptr;
        b.map = static_cast<char *>(map);
        b.map_size = (data_pages + 2) * page;
        mprotect(b.map, page, PROT_NONE);
        mprotect(b.map + (data_pages + 1) * page, page, PROT_NONE);
        b.data = guard_before ? b.map + page : b.map + (data_pages + 1) * page - n;
        b.size = n;
        return b.data;
    }
    return nullptr;
}

Block *block_of(void *p) {
    for (Block &b : blocks) {
        if (b.map != nullptr && b.data == p) return &b;
    }
    return nullptr;
}

}  // namespace

extern "C" void *malloc(std::size_t n) { return guarding ? guarded(n) : __libc_malloc(n); }

extern "C" void *calloc(std::size_t count, std::size_t size) {
    return guarding ? guarded(count * size) : __libc_calloc(count, size);  // mmap gives zeros
}

extern "C" void free(void *p) {
    if (Block *b = block_of(p)) {
        munmap(b->map, b->map_size);
        *b = Block{};
    } else {
        __libc_free(p);
    }
}

extern "C" void *realloc(void *p, std::size_t n) {
    Block *b = block_of(p);
    if (b == nullptr) return guarding && p == nullptr ? guarded(n) : __libc_realloc(p, n);
    void *moved = malloc(n);
    if (moved != nullptr) std::memcpy(moved, p, b->size < n ? b->size : n);
    free(p);
    return moved;
}

namespace {

// join_strings of strings of 16, 32 and 15 bytes with their terminating zero.
bool joins() {
    const char *pairs[][3] = {
        {"abcdefg", "hijklmno", "abcdefghijklmno"},
        {"", "0123456789abcdefghijklmnopqrstu", "0123456789abcdefghijklmnopqrstu"},
        {"0123456789abcd", "", "0123456789abcd"}};
    for (const auto &pair : pairs) {
        guarding = true;
        char *joined = join_strings(pair[0], pair[1]);
        guarding = false;
        if (joined == nullptr || std::strcmp(joined, pair[2]) != 0) {
            std::fprintf(stderr, "join_strings(\"%s\", \"%s\") is not \"%s\"\n", pair[0], pair[1],
                         pair[2]);
            return false;
        }
        free(joined);
    }
    return true;
}

// The table loaded into guarded blocks, then looked up between its last two
// rows, at its last row and past it, in an ascending and in a descending
// column, with a cursor and without; a table of one row answers 84 to all.
bool table_lookups(const char *file) {
    char message[512];
    guarding = true;
    const int status = load_cosmo_data_checked(file, message, sizeof message);
    guarding = false;
    if (status != 0) {
        std::fprintf(stderr, "%s", message);
        return false;
    }
    const int last = COSMO_ROWS - 1;
    for (const int column : {COL_TIME, COL_TEMPERATURE}) {
        const double *x = cosmo_data[column];
        const int other = column == COL_TIME ? COL_TEMPERATURE : COL_TIME;
        const double before_last = last > 0 ? 0.5 * (x[last - 1] + x[last]) : x[0];
        const double points[] = {before_last, x[last], 3.0 * x[last] - x[0]};
        const bool one_row = COSMO_ROWS < 2;
        const int statuses[] = {one_row ? 84 : 0, one_row ? 84 : 85, one_row ? 84 : 85};
        cosmo_cursor cursor{};
        for (int k = 0; k < 3; ++k) {
            double y = 0.0;
            if (interp_cosmo_data_cursor_checked(&cursor, column, other, points[k], &y, message,
                                                 sizeof message) != statuses[k] ||
                interp_cosmo_data_checked(column, other, points[k], &y, message, sizeof message) !=
                    statuses[k]) {
                std::fprintf(stderr, "%s, column %d at %g: not status %d: %s", file, column,
                             points[k], statuses[k], message);
                return false;
            }
        }
    }
    free_cosmo_data();
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    for (const bool before : {false, true}) {
        guard_before = before;
        if (!joins() || !table_lookups(argv[1]) || !table_lookups(argv[2])) return 1;
    }
    std::puts("join_strings and the loader keep within their blocks");
    return 0;
}
