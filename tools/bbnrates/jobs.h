// SPDX-License-Identifier: BSD-3-Clause
// The threads of the commands that take --jobs: at most max_jobs, and one
// per processor unless the user says otherwise.
#pragma once

#include <algorithm>
#include <thread>

namespace bbn::tool {

constexpr int max_jobs = 1024;

// One thread per processor, at least one and at most max_jobs.
inline int default_jobs() {
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : static_cast<int>(std::min<unsigned>(count, max_jobs));
}

}  // namespace bbn::tool
