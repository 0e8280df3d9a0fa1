// SPDX-License-Identifier: BSD-3-Clause
// Fuzz target of the q-file reader of `bbnrates rates --q`: the input is the
// file's contents, read from memory.  Besides the sanitizers' checks it traps
// when the reader accepts deviates outside its domain, changes its result
// on a refusal, or gives a message that is not one short printable line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "q_file.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace bbn::tool;
    // fmemopen wants a buffer of at least one byte.
    std::string text(reinterpret_cast<const char *>(data), size);
    text.push_back('\0');
    std::FILE *in = fmemopen(&text[0], size == 0 ? 1 : size, "r");
    if (in == nullptr) return 0;
    if (size == 0) std::fgetc(in);  // at the end already
    QValues q;
    q.fill(7.0);
    const std::string problem = read_q_stream(in, "input", &q);
    std::fclose(in);
    if (problem.empty()) {
        check(q[0] == 0.0);
        for (const double value : q) check(std::isfinite(value));
        return 0;
    }
    check(problem.size() < 400);
    for (const char c : problem) check(c >= 0x20 && c < 0x7f);
    for (const double value : q) check(value == 7.0);
    return 0;
}
