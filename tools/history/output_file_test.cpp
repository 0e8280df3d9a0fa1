// SPDX-License-Identifier: BSD-3-Clause
// --output FILE: descriptors, FIFOs and devices are written through as they
// are (a descriptor open for appending keeps appending), a regular file is
// replaced whole or not at all (also through a dangling link, keeping its
// owner and mode), the cases that cannot be replaced are written in place
// with a note, and a signal while the temporary file exists removes it.
#include "output_file.h"

#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "folder_entries.h"

namespace {

using bbn::history::write_output;

const std::string table = "the new table\n";

bool write_new_table(std::FILE *to) { return std::fputs(table.c_str(), to) >= 0; }

int write_table_to(const std::string &path, std::FILE *err = stderr) {
    return write_output("gen", path.c_str(), err, write_new_table);
}

std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of the test's own, removed with all it holds (read-only
// subfolders included) when the object goes away.
class Folder {
  public:
    Folder() {
        // the test's private folder passable, so the unprivileged child below
        // reaches this one inside it
        chmod(testing::TempDir().c_str(), 0711);
        std::string pattern = testing::TempDir() + "bbnrates-output-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
        path_ = pattern;
        chmod(path_.c_str(), 0755);  // reachable by the unprivileged child below
    }
    ~Folder() {
        nftw(
            path_.c_str(),
            [](const char *name, const struct stat *, int kind, struct FTW *) {
                if (kind == FTW_DP) chmod(name, 0700);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
        nftw(
            path_.c_str(),
            [](const char *name, const struct stat *, int, struct FTW *) { return remove(name); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    const std::string &path() const { return path_; }

    std::vector<std::string> entries() const { return bbn::test_support::folder_entries(path_); }

  private:
    std::string path_;
};

struct stat status_of(const std::string &path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) ADD_FAILURE() << "stat " << path;
    return status;
}

constexpr uid_t nobody = 65534;

// In a death test's child: become an unprivileged user when running as
// root, so that permissions are enforced.
void drop_privileges() {
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) std::_Exit(100);
}

// A descriptor is written as it is: where it was opened for appending, the
// table follows what the file held (the shell's `--output /dev/stdout >>
// log`), by each of its names and through a link to one; one open for
// reading only, or not open, is a failure that changes nothing.
TEST(OutputFile, DescriptorsAreWrittenAsTheyAre) {
    Folder folder;
    const std::string log = folder / "log.txt";
    put(log, "a log line\n");
    const int appending = open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    const std::string fd = std::to_string(appending);
    const std::string link = folder / "to_the_descriptor";
    ASSERT_EQ(symlink(("/dev/fd/" + fd).c_str(), link.c_str()), 0);
    std::string expected = "a log line\n";
    const std::string own_task = "/proc/self/task/" + std::to_string(getpid()) + "/fd/" + fd;
    for (const std::string &name : {"/dev/fd/" + fd, "/proc/self/fd/" + fd, own_task, link}) {
        EXPECT_EQ(write_table_to(name), 0) << name;
        expected += table;
        EXPECT_EQ(contents(log), expected) << name;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"log.txt", "to_the_descriptor"}));

    // standard output itself, appending to the log
    const auto to_stdout = [&] {
        if (dup2(appending, STDOUT_FILENO) < 0) std::_Exit(100);
        std::_Exit(write_table_to("/dev/stdout"));
    };
    EXPECT_EXIT(to_stdout(), testing::ExitedWithCode(0), testing::Eq(""));
    expected += table;
    EXPECT_EQ(contents(log), expected);
    close(appending);

    const int reading = open(log.c_str(), O_RDONLY);
    ASSERT_GE(reading, 0);
    const std::string read_only = "/dev/fd/" + std::to_string(reading);
    EXPECT_EXIT(std::_Exit(write_table_to(read_only)), testing::ExitedWithCode(1),
                testing::Eq("gen: cannot write the table to '" + read_only +
                            "': it is open for reading only\n"));
    EXPECT_EQ(contents(log), expected);
    close(reading);
    EXPECT_EXIT(
        std::_Exit(write_table_to(read_only)), testing::ExitedWithCode(1),
        testing::Eq("gen: cannot open '" + read_only + "' for writing: Bad file descriptor\n"));
}

// A FIFO and a character device are opened as they are.
TEST(OutputFile, FifosAndDevicesAreWrittenThrough) {
    Folder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = contents(fifo); });
    EXPECT_EQ(write_table_to(fifo), 0);
    reader.join();
    EXPECT_EQ(read, table);
    EXPECT_EQ(write_table_to("/dev/null"), 0);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"fifo"});
}

// A regular file is replaced by a new one with its mode and owner; through a
// link, dangling or not, the file it points to is replaced or made and the
// link stays.
TEST(OutputFile, RegularFilesAreReplacedWithTheirModeAndOwner) {
    Folder folder;
    const std::string target = folder / "table.txt";
    put(target, "the old table\n");
    chmod(target.c_str(), 0640);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(target.c_str(), nobody, nobody), 0);
    }
    const ino_t old_inode = status_of(target).st_ino;
    EXPECT_EQ(write_table_to(target), 0);
    EXPECT_EQ(contents(target), table);
    const struct stat made = status_of(target);
    EXPECT_NE(made.st_ino, old_inode) << "replaced, not rewritten";
    EXPECT_EQ(made.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(made.st_uid, nobody);
        EXPECT_EQ(made.st_gid, nobody);
    }

    const std::string dangling = folder / "dangling";
    ASSERT_EQ(symlink("made.txt", dangling.c_str()), 0);
    EXPECT_EQ(write_table_to(dangling), 0);
    EXPECT_EQ(contents(folder / "made.txt"), table);
    struct stat link {};
    ASSERT_EQ(lstat(dangling.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"dangling", "made.txt", "table.txt"}));
}

// The temporary file is a new one: whatever already stands at its name (a
// link planted there to another file) is neither followed nor removed, and
// the next name is taken.
TEST(OutputFile, TheTemporaryFileIsNeverOneThatExists) {
    Folder folder;
    const std::string victim = folder / "victim.txt", target = folder / "table.txt";
    put(victim, "not to be written\n");
    const std::string temporary = ".table.txt.tmp-" + std::to_string(getpid()) + "-0";
    const std::string planted = folder / temporary;
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    EXPECT_EQ(write_table_to(target), 0);
    EXPECT_EQ(contents(target), table);
    EXPECT_EQ(contents(victim), "not to be written\n");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{temporary, "table.txt", "victim.txt"}));

    // every name it would take stands already: it gives up, leaving all as
    // they were
    for (int attempt = 1; attempt < 100; ++attempt) {
        put(folder / (".table.txt.tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt)),
            "");
    }
    put(target, "the old table\n");
    char *said = nullptr;
    std::size_t said_size = 0;
    std::FILE *err = open_memstream(&said, &said_size);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(write_table_to(target, err), 1);
    std::fclose(err);
    EXPECT_EQ(std::string(said), "gen: cannot open '" + target + "' for writing: File exists\n");
    std::free(said);
    EXPECT_EQ(contents(target), "the old table\n");
    EXPECT_EQ(contents(victim), "not to be written\n");
    EXPECT_EQ(folder.entries().size(), 102u);
}

// Links that lead round in a loop are refused as the system refuses them,
// and stay links; a name of 250 bytes, which leaves no room in a folder's
// name for the usual temporary one, is replaced all the same.
TEST(OutputFile, LinkLoopsAndLongNames) {
    Folder folder;
    const std::string l1 = folder / "l1", l2 = folder / "l2";
    ASSERT_EQ(symlink("l2", l1.c_str()), 0);
    ASSERT_EQ(symlink("l1", l2.c_str()), 0);
    EXPECT_EXIT(std::_Exit(write_table_to(l1)), testing::ExitedWithCode(1),
                testing::Eq("gen: cannot open '" + l1 +
                            "' for writing: Too many levels of symbolic links\n"));
    for (const std::string &link : {l1, l2}) {
        struct stat status {};
        ASSERT_EQ(lstat(link.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << link;
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"l1", "l2"}));

    const std::string long_name(250, 'n');
    put(folder / long_name, "the old table\n");
    EXPECT_EQ(write_table_to(folder / long_name), 0);
    EXPECT_EQ(contents(folder / long_name), table);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"l1", "l2", long_name}));
}

// A name of digits is a descriptor only in the descriptor folder: elsewhere
// it is a file like any other, and in a folder that does not exist it fails
// as any file there does.
TEST(OutputFile, DigitsOutsideTheDescriptorFolderNameAFile) {
    Folder folder;
    EXPECT_EQ(write_table_to(folder / "1"), 0);
    EXPECT_EQ(contents(folder / "1"), table);
    const std::string missing = folder / "no-such-folder/0";
    EXPECT_EXIT(
        std::_Exit(write_table_to(missing)), testing::ExitedWithCode(1),
        testing::Eq("gen: cannot open '" + missing + "' for writing: No such file or directory\n"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"1"});
}

// A file with a second hard link is rewritten in place, so both names see
// the new table; the note says it is not atomic.
TEST(OutputFile, HardLinkedFilesAreWrittenInPlace) {
    Folder folder;
    const std::string target = folder / "table.txt", other = folder / "other_name.txt";
    put(target, "the old table, somewhat longer than the new one\n");
    ASSERT_EQ(link(target.c_str(), other.c_str()), 0);
    EXPECT_EXIT(std::_Exit(write_table_to(target)), testing::ExitedWithCode(0),
                testing::Eq("gen: note: '" + target +
                            "' is written in place, not atomically: it has 2 hard links, which a "
                            "new file would leave with the old table\n"));
    EXPECT_EQ(contents(target), table);
    EXPECT_EQ(contents(other), table);
    EXPECT_EQ(status_of(target).st_nlink, 2u);
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other_name.txt", "table.txt"}));
}

// A writable file in a folder that admits no new file is written in place,
// with a note; so is one whose owner a new file could not be given.
TEST(OutputFile, FilesThatCannotBeReplacedAreWrittenInPlace) {
    Folder folder;
    const std::string locked = folder / "locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    const std::string in_locked = locked + "/table.txt";
    put(in_locked, "the old table\n");
    chmod(in_locked.c_str(), 0666);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(locked.c_str(), nobody, nobody), 0);
    }
    chmod(locked.c_str(), 0555);
    const auto unprivileged = [](const std::string &path) {
        drop_privileges();
        std::_Exit(write_table_to(path));
    };
    EXPECT_EXIT(unprivileged(in_locked), testing::ExitedWithCode(0),
                testing::Eq("gen: note: '" + in_locked +
                            "' is written in place, not atomically: its folder admits no new file "
                            "(Permission denied)\n"));
    EXPECT_EQ(contents(in_locked), table);

    if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to be made";
    const std::string open_folder = folder / "open";
    ASSERT_EQ(mkdir(open_folder.c_str(), 0777), 0);
    chmod(open_folder.c_str(), 0777);
    const std::string roots = open_folder + "/table.txt";
    put(roots, "the old table\n");
    chmod(roots.c_str(), 0666);
    EXPECT_EXIT(unprivileged(roots), testing::ExitedWithCode(0),
                testing::Eq("gen: note: '" + roots +
                            "' is written in place, not atomically: a new file cannot have its "
                            "owner (Operation not permitted)\n"));
    EXPECT_EQ(contents(roots), table);
    EXPECT_EQ(status_of(roots).st_uid, 0u);
}

// A signal while the table goes to the temporary file removes it and ends
// the process by that signal; the old file stays as it was.
TEST(OutputFile, ASignalRemovesTheTemporaryFile) {
    Folder folder;
    const std::string target = folder / "table.txt";
    put(target, "the old table\n");
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const auto interrupted = [&] {
            const rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            std::_Exit(write_output("gen", target.c_str(), stderr, [signal](std::FILE *to) {
                std::fputs("part of a table", to);
                std::fflush(to);
                raise(signal);
                return true;
            }));
        };
        EXPECT_EXIT(interrupted(), testing::KilledBySignal(signal), testing::Eq("")) << signal;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"table.txt"}) << signal;
        EXPECT_EQ(contents(target), "the old table\n") << signal;
    }
}

// After the write the process handles each of those signals as it did
// before: a handler of the host's own stays, an ignored signal stays ignored.
TEST(OutputFile, SignalsAreHandledAsBeforeAfterTheWrite) {
    Folder folder;
    const std::string target = folder / "table.txt";
    EXPECT_EXIT(
        {
            struct sigaction own {};
            own.sa_handler = [](int) {};
            sigemptyset(&own.sa_mask);
            for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &own, nullptr);
            std::signal(SIGQUIT, SIG_IGN);
            const int status = write_output("gen", target.c_str(), stderr, [](std::FILE *to) {
                return std::fputs("a table\n", to) >= 0;
            });
            bool as_before = status == 0;
            for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
                struct sigaction now {};
                sigaction(signal, nullptr, &now);
                as_before =
                    as_before && now.sa_handler == (signal == SIGQUIT ? SIG_IGN : own.sa_handler);
            }
            std::_Exit(as_before ? 0 : 1);
        },
        testing::ExitedWithCode(0), testing::Eq(""));
}

}  // namespace
