// Running the tool's commands inside a test.
#pragma once

#include <gtest/gtest.h>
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

// A file in the test's temporary folder holding `text`; its path.
inline std::string temp_file(const std::string &name, const std::string &text) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::ofstream(path) << text;
    return path;
}

}  // namespace bbn::tool::testing_support
