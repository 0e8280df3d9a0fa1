// SPDX-License-Identifier: BSD-3-Clause
// Arrays between pages that allow no access: a read or a write one element
// past the end (or one before the start) ends the process with SIGSEGV, in
// the plain build as much as under the sanitizers.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace bbn::test {

template <class T>
class GuardedArray {
  public:
    // Where the elements touch a guard page: the last one ends where the
    // guard after them begins, or the first begins where the one before ends.
    enum Edge { at_end, at_start };

    GuardedArray(std::size_t n, Edge edge) : n_(n) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = n * sizeof(T);
        const std::size_t data_pages = (bytes + page - 1) / page;
        size_ = (data_pages + 2) * page;
        void *map =
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) std::abort();
        base_ = static_cast<char *>(map);
        if (mprotect(base_, page, PROT_NONE) != 0 ||
            mprotect(base_ + (data_pages + 1) * page, page, PROT_NONE) != 0) {
            std::abort();
        }
        char *first = edge == at_start ? base_ + page : base_ + (data_pages + 1) * page - bytes;
        data_ = reinterpret_cast<T *>(first);
    }
    GuardedArray(std::initializer_list<T> values, Edge edge) : GuardedArray(values.size(), edge) {
        std::size_t i = 0;
        for (const T &v : values) data_[i++] = v;
    }
    ~GuardedArray() { munmap(base_, size_); }
    GuardedArray(const GuardedArray &) = delete;
    GuardedArray &operator=(const GuardedArray &) = delete;

    T *data() { return data_; }
    const T *data() const { return data_; }
    std::size_t size() const { return n_; }
    T &operator[](std::size_t i) { return data_[i]; }
    void fill(const T &value) {
        for (std::size_t i = 0; i < n_; ++i) data_[i] = value;
    }

  private:
    std::size_t n_, size_ = 0;
    char *base_ = nullptr;
    T *data_ = nullptr;
};

}  // namespace bbn::test
