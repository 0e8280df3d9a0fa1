// SPDX-License-Identifier: BSD-3-Clause
// Only a regular file is a table file: a pipe, a FIFO, a device or a
// directory is refused before a byte of it is read, by the loader, its
// non-fatal form and the line counter, with exit code 1 and one line that
// says what the file is.  A regular file reached through a link or through
// /dev/stdin loads as any other.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bbnrates.h"
#include "cosmo_files.h"

namespace {

using testing::Eq;
using testing::ExitedWithCode;

const std::string four_rows = BBNRATES_TEST_DATA "/cosmo_four_rows.dat";

std::string open_refused(const std::string &file, const std::string &reason) {
    return "ERROR  : Could not open file '" + file + "': " + reason + ".\n";
}
std::string count_refused(const std::string &file, const std::string &reason) {
    return "ERROR  : Could not determine number of lines in file '" + file + "': " + reason + ".\n";
}

// Standard input taken from `fd` while the object lives, then given back.
class StdinFrom {
  public:
    explicit StdinFrom(int fd) : saved_(dup(STDIN_FILENO)) {
        if (saved_ < 0 || dup2(fd, STDIN_FILENO) < 0) ADD_FAILURE() << "cannot redirect stdin";
    }
    ~StdinFrom() {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    StdinFrom(const StdinFrom &) = delete;
    StdinFrom &operator=(const StdinFrom &) = delete;

  private:
    int saved_;
};

class NonRegularFiles : public testing::Test {
  protected:
    void SetUp() override {
        fifo = files.path("fifo");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        ASSERT_EQ(pipe(pipe_ends), 0);
        ASSERT_EQ(write(pipe_ends[1], table.data(), table.size()),
                  static_cast<ssize_t>(table.size()));
    }
    void TearDown() override {
        free_cosmo_data();
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        unlink(fifo.c_str());
    }

    // What is left in the pipe: all of `table` unless someone read from it.
    std::string unread_in_pipe() {
        fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
        std::string left(table.size() + 1, '\0');
        const ssize_t n = read(pipe_ends[0], &left[0], left.size());
        left.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return left;
    }

    const std::string table = "1 2 3 4 5 6\n7 8 9 10 11 12\n";
    bbn::test::TableFolder files;
    std::string fifo;
    int pipe_ends[2] = {-1, -1};
};

TEST_F(NonRegularFiles, AreRefusedWithCode1AndWhatTheyAre) {
    const StdinFrom stdin_is_the_pipe(pipe_ends[0]);
    struct Case {
        std::string path;
        const char *kind;
        std::string (*refused)(const std::string &, const std::string &) = open_refused;
    };
    // The cases that a reader would wait on for ever (a FIFO without a
    // writer, /dev/zero) come last, and the first check of each case stops
    // the test, so a loader that reads them fails on the earlier ones first.
    // A directory has the system's own text, in the line of the count
    // (opening a directory for reading succeeds; counting its lines fails).
    const Case cases[] = {
        {files.make_folder("table.d"), "Is a directory", count_refused},
        {"/dev/stdin", "a pipe or FIFO, not a regular file"},
        {"/proc/self/fd/" + std::to_string(pipe_ends[0]), "a pipe or FIFO, not a regular file"},
        {"/dev/null", "a character device, not a regular file"},
        {fifo, "a pipe or FIFO, not a regular file"},
        {"/dev/zero", "a character device, not a regular file"},
    };
    for (const Case &c : cases) {
        const std::string refused = c.refused(c.path, c.kind);
        char message[512] = "untouched";
        ASSERT_EQ(load_cosmo_data_checked(c.path.c_str(), message, sizeof message), 1) << c.path;
        ASSERT_EQ(std::string(message), refused);
        EXPECT_FALSE(cosmo_data_loaded) << c.path;
        EXPECT_EQ(load_cosmo_data_checked(c.path.c_str(), nullptr, 0), 1) << c.path;

        EXPECT_EXIT(load_cosmo_data(c.path.c_str()), ExitedWithCode(1), Eq(refused)) << c.path;
        EXPECT_EXIT(bdf_load_cosmo(c.path.c_str()), ExitedWithCode(1), Eq(refused)) << c.path;
        EXPECT_EXIT(extract_line_number(c.path.c_str()), ExitedWithCode(1),
                    Eq(count_refused(c.path, c.kind)))
            << c.path;
    }
    // Neither this process nor the children of the fatal forms took a byte.
    EXPECT_EQ(unread_in_pipe(), table);
}

// A terminal is refused as a character device, and a process without a
// controlling terminal does not get the one the loader opened.
TEST_F(NonRegularFiles, TerminalIsRefusedAndNotMadeTheControllingOne) {
    const int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) GTEST_SKIP() << "no pseudo-terminals here";
    close(probe);
    const auto load_a_terminal_in_a_new_session = [this] {
        if (setsid() < 0) std::_Exit(10);
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::_Exit(11);
        const std::string terminal = ptsname(master);
        char message[512];
        if (load_cosmo_data_checked(terminal.c_str(), message, sizeof message) != 1) std::_Exit(12);
        if (std::string(message) !=
            open_refused(terminal, "a character device, not a regular file"))
            std::_Exit(13);
        std::_Exit(open("/dev/tty", O_RDWR) < 0 ? 0 : 14);
    };
    EXPECT_EXIT(load_a_terminal_in_a_new_session(), ExitedWithCode(0), Eq(""));
}

// A socket cannot even be opened for reading.
TEST_F(NonRegularFiles, SocketIsRefusedWithCode1AndTheSystemText) {
    const std::string path = files.path("socket");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0)
        << std::strerror(errno);
    char message[512];
    EXPECT_EQ(load_cosmo_data_checked(path.c_str(), message, sizeof message), 1);
    EXPECT_EQ(std::string(message),
              "ERROR  : Could not open file '" + path + "': " + std::strerror(ENXIO) + ".\n");
    EXPECT_FALSE(cosmo_data_loaded);
    close(fd);
    unlink(path.c_str());
}

TEST_F(NonRegularFiles, RefusedLoadLeavesNoTableLoaded) {
    // A load releases the earlier table first, also when the new file is refused.
    load_cosmo_data(four_rows.c_str());
    ASSERT_TRUE(cosmo_data_loaded);
    EXPECT_EQ(load_cosmo_data_checked("/dev/zero", nullptr, 0), 1);
    EXPECT_FALSE(cosmo_data_loaded);
    load_cosmo_data(four_rows.c_str());
    EXPECT_EQ(COSMO_ROWS, 4);
}

TEST_F(NonRegularFiles, RegularFileThroughALinkOrStandardInputLoads) {
    const std::string link = files.path("link.dat");
    ASSERT_EQ(symlink(four_rows.c_str(), link.c_str()), 0);
    load_cosmo_data(link.c_str());
    EXPECT_EQ(COSMO_ROWS, 4);
    EXPECT_EQ(extract_line_number(link.c_str()), 4);
    free_cosmo_data();
    unlink(link.c_str());

    const int fd = open(four_rows.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    {
        const StdinFrom stdin_is_the_file(fd);
        char message[256] = "untouched";
        EXPECT_EQ(load_cosmo_data_checked("/dev/stdin", message, sizeof message), 0) << message;
        EXPECT_STREQ(message, "");
        EXPECT_EQ(COSMO_ROWS, 4);
        EXPECT_EQ(extract_line_number("/dev/stdin"), 4);
    }
    close(fd);
}

}  // namespace
