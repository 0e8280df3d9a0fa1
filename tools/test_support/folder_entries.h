// SPDX-License-Identifier: BSD-3-Clause
// What the tools' tests share: the names in a folder, to see which files a
// command left behind.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bbn::test_support {

// The names in `folder` but "." and "..", sorted; none when it cannot be read.
inline std::vector<std::string> folder_entries(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace bbn::test_support
