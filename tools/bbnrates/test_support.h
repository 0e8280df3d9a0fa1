// SPDX-License-Identifier: BSD-3-Clause
// Running the tool's commands inside a test.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool.h"

namespace bbn::tool::testing_support {

struct Outcome {
    int status;
    std::string out, err;
};

// The tool with `args` (after "bbnrates"), its two streams caught in memory.
inline Outcome run(std::vector<const char *> args) {
    char *out_text = nullptr, *err_text = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE *out = open_memstream(&out_text, &out_size);
    std::FILE *err = open_memstream(&err_text, &err_size);
    const int status = run_tool(static_cast<int>(args.size()), args.data(), {out, err});
    std::fclose(out);
    std::fclose(err);
    Outcome result{status, std::string(out_text, out_size), std::string(err_text, err_size)};
    std::free(out_text);
    std::free(err_text);
    return result;
}

// The tool on the real standard streams, ending the process with its
// status: the statement of a death test.
[[noreturn]] inline void run_and_exit(std::vector<const char *> args) {
    std::exit(run_tool(static_cast<int>(args.size()), args.data(), {stdout, stderr}));
}

// The line after a bad option or value of "bbnrates COMMAND".
inline std::string help_pointer(const std::string &command) {
    return "Try 'bbnrates " + command + " --help' for the options.\n";
}

// Limits for a death test's child (each ends the child on failure).  A test
// that limits the address space runs its death tests in a fresh process
// (fresh_death_test_process()): a forked child would inherit the heap of the
// tests before, whose free memory could serve what the limit should refuse.
inline void fresh_death_test_process() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

// The address space: what the process maps now and `extra` bytes more, so
// that an allocation beyond that fails.
inline void limit_address_space(std::size_t extra) {
    long pages = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(100);
    std::fclose(statm);
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit = {bytes + extra, bytes + extra};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(101);
}

// Files written by the process: at most `bytes` long.
inline void limit_file_size(std::size_t bytes) {
    const rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(102);
}

// AddressSanitizer maps far more address space than it uses, so a limit on
// the address space cannot be tested under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_limits_testable = false;
#else
constexpr bool address_space_limits_testable = true;
#endif

// What "bbnrates COMMAND --help" prints.
inline std::string help_of(const char *command) { return run({command, "--help"}).out; }

// The lines of a CSV text, split at the commas.
inline std::vector<std::vector<std::string>> csv_cells(const std::string &text) {
    std::vector<std::vector<std::string>> cells;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
        cells.push_back(row);
    }
    return cells;
}

inline std::string bundled_table() {
    return std::string(BBNRATES_SOURCE_DATA_DIR) + "/standard_history.txt";
}

// A file in the test's private temporary folder holding `text`; its path.
inline std::string temp_file(const std::string &name, const std::string &text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

}  // namespace bbn::tool::testing_support
