// The bundled table's place, and the library's table without fatal exits.
#include "table_file.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "bbnrates/cosmo.h"

namespace bbn::tool {

namespace {

// Room for one diagnostic line of the library (a file name included).
constexpr int message_room = 4096;

bool readable(const std::string &path) { return std::ifstream(path).good(); }

std::string folder_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string executable_path() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::string bundled_table_path(const char *data_dir, const std::string &executable) {
    if (data_dir != nullptr && *data_dir != '\0') {
        return std::string(data_dir) + "/" + bundled_table_name;
    }
    if (!executable.empty()) {
        const std::string installed =
            folder_of(executable) + "/../share/bbnrates/" + bundled_table_name;
        if (readable(installed)) return installed;
    }
    return std::string(BBNRATES_SOURCE_DATA_DIR) + "/" + bundled_table_name;
}

std::string bundled_table_path() {
    return bundled_table_path(std::getenv("BBNRATES_DATA_DIR"), executable_path());
}

int load_table(const std::string &path, Streams streams) {
    char message[message_room];
    if (load_cosmo_data_checked(path.c_str(), message, message_room) == 0) return exit_ok;
    std::fputs(message, streams.err);
    return exit_table;
}

bool interpolate(int xcol, int ycol, double x, double *y, std::string *message) {
    char text[message_room];
    if (interp_cosmo_data_checked(xcol, ycol, x, y, text, message_room) == 0) return true;
    *message = text;
    return false;
}

}  // namespace bbn::tool
