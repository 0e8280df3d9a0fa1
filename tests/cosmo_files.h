// SPDX-License-Identifier: BSD-3-Clause
// Table files written by the tests into a folder of their own, removed again
// when the folder object goes away.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bbn::test {

// Gives a test a fresh temporary folder and deletes it when the object goes, which cannot be
// copied and so has one owner. path() only puts a name together, while write() and make_folder()
// also note what they make in made_, the list the destructor works from.
class TableFolder {
  public:
    TableFolder() {
        std::string pattern = testing::TempDir() + "bbnrates-cosmo-XXXXXX";
        // mkdtemp() replaces the six X in place, so it needs a writable buffer that ends in a NUL.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
        folder_ = name.data();
    }
    ~TableFolder() {
        // Newest first, so that a file goes before the folder made to hold it: remove() and
        // rmdir() take a folder only when it is empty.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) std::remove(it->c_str());
        rmdir(folder_.c_str());
    }
    TableFolder(const TableFolder &) = delete;
    TableFolder &operator=(const TableFolder &) = delete;

    std::string path(const std::string &name) const { return folder_ + "/" + name; }

    std::string write(const std::string &name, const std::string &content) {
        const std::string file = path(name);
        std::FILE *fp = std::fopen(file.c_str(), "wb");
        if (fp == nullptr || std::fwrite(content.data(), 1, content.size(), fp) != content.size()) {
            ADD_FAILURE() << "cannot write " << file;
        }
        if (fp != nullptr) std::fclose(fp);
        made_.push_back(file);
        return file;
    }

    std::string make_folder(const std::string &name) {
        const std::string dir = path(name);
        if (mkdir(dir.c_str(), 0700) != 0) ADD_FAILURE() << "cannot make " << dir;
        made_.push_back(dir);
        return dir;
    }

  private:
    std::string folder_;
    std::vector<std::string> made_;
};

}  // namespace bbn::test
