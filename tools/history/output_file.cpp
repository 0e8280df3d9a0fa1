// SPDX-License-Identifier: BSD-3-Clause
// Writing the table to --output FILE (see output_file.h).
#include "output_file.h"

#include "echoed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bbn::history {

namespace {

constexpr int exit_ok = 0;
constexpr int exit_write = 1;
constexpr int max_links_followed = 40;  // as the kernel follows at most

// The path up to and with its last slash: "" for a name without one, which
// is then in the current folder (npos + 1 is 0).
std::string folder_prefix(const std::string &path) { return path.substr(0, path.rfind('/') + 1); }

// The path after its last slash (all of it without one).
std::string base_of(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The text a symbolic link holds, or false when `path` is no link.
bool link_text(const std::string &path, std::string *text) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return false;
    text->assign(buffer, static_cast<std::size_t>(length));
    return true;
}

// Where a link at `path` holding `text` points.
std::string link_target(const std::string &path, const std::string &text) {
    return text.front() == '/' ? text : folder_prefix(path) + text;
}

bool all_digits(const std::string &text, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// Whether `folder` (resolved) is this process's descriptor folder,
// /proc/PID/fd or /proc/PID/task/TID/fd.
bool is_descriptor_folder(const std::string &folder) {
    const std::string own = "/proc/" + std::to_string(getpid());
    if (folder == own + "/fd") return true;
    const std::string task = own + "/task/";
    if (folder.compare(0, task.size(), task) != 0 || folder.size() < task.size() + 4) return false;
    const std::size_t end = folder.size() - 3;
    return folder.compare(end, 3, "/fd") == 0 && all_digits(folder, task.size(), end);
}

// The descriptor that `path` names directly: a number in this process's
// descriptor folder; -1 for any other name.
int descriptor_of(const std::string &path) {
    const std::string base = base_of(path);
    if (!all_digits(base, 0, base.size()) || base.size() > 9) return -1;
    char *folder = realpath((folder_prefix(path) + ".").c_str(), nullptr);
    if (folder == nullptr) return -1;
    const bool descriptors = is_descriptor_folder(folder);
    std::free(folder);
    return descriptors ? std::atoi(base.c_str()) : -1;
}

// The open descriptor that `path` names, itself or through symbolic links
// (/dev/stdout is a link to /proc/self/fd/1), or -1.  The links are read
// one at a time: the last one, to the descriptor's file, is never followed.
int descriptor_named(const std::string &path) {
    std::string at = path;
    for (int hop = 0; hop <= max_links_followed; ++hop) {
        const int fd = descriptor_of(at);
        if (fd >= 0) return fd;
        std::string text;
        if (!link_text(at, &text) || text.empty()) return -1;
        at = link_target(at, text);
    }
    return -1;
}

// The name of the file that `path` reaches through any symbolic links, also
// where the last link dangles (its target is then the file to make).
std::string final_name(const std::string &path) {
    std::string at = path;
    std::string text;
    for (int hop = 0; hop < max_links_followed && link_text(at, &text) && !text.empty(); ++hop) {
        at = link_target(at, text);
    }
    return at;
}

int open_error(const char *program, std::FILE *err, const char *path, int error) {
    std::fprintf(err, "%s: cannot open '%s' for writing: %s\n", program,
                 tool::echoed(path, std::string::npos).c_str(), std::strerror(error));
    return exit_write;
}

int write_error(const char *program, std::FILE *err, const char *path, int error) {
    std::fprintf(err, "%s: cannot write the table to '%s'", program,
                 tool::echoed(path, std::string::npos).c_str());
    if (error != 0) std::fprintf(err, ": %s", std::strerror(error));
    std::fputc('\n', err);
    return exit_write;
}

// The content on descriptor fd, closed after; true when all of it is
// written, else false with *error set.
bool write_to(int fd, const std::function<bool(std::FILE *)> &content, bool sync, int *error) {
    std::FILE *to = fdopen(fd, "w");
    if (to == nullptr) {
        *error = errno;
        close(fd);
        return false;
    }
    // cleared, so that a failure no call gave a reason for (the stream's
    // error flag alone) carries no stale one
    errno = 0;
    bool written = content(to) && std::fflush(to) == 0 && (!sync || fsync(fd) == 0);
    *error = errno;
    if (std::fclose(to) != 0 && written) {
        written = false;
        *error = errno;
    }
    return written;
}

// Written to descriptor fd (opened here, or a copy of the caller's).
int write_through(const char *program, std::FILE *err, const char *path, int fd,
                  const std::function<bool(std::FILE *)> &content) {
    int error = 0;
    return write_to(fd, content, false, &error) ? exit_ok : write_error(program, err, path, error);
}

// ---- the temporary file and the signals that remove it --------------------

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int n_cleanup_signals = sizeof cleanup_signals / sizeof cleanup_signals[0];

char temporary_name[PATH_MAX];
volatile std::sig_atomic_t temporary_exists = 0;

extern "C" void remove_temporary_and_die(int signal) {
    const int saved = errno;
    if (temporary_exists) unlink(temporary_name);
    errno = saved;
    // SA_RESETHAND has put back the default action: the signal raised here
    // is delivered when the handler returns and ends the process.
    raise(signal);
}

// Handlers for the cleanup signals while the object lives; a signal that is
// ignored stays ignored.
class RemovedOnSignal {
  public:
    RemovedOnSignal() {
        struct sigaction removing {};
        removing.sa_handler = remove_temporary_and_die;
        sigemptyset(&removing.sa_mask);
        for (int signal : cleanup_signals) sigaddset(&removing.sa_mask, signal);
        removing.sa_flags = SA_RESETHAND;
        for (int k = 0; k < n_cleanup_signals; ++k) {
            installed_[k] = sigaction(cleanup_signals[k], nullptr, &saved_[k]) == 0 &&
                            saved_[k].sa_handler != SIG_IGN &&
                            sigaction(cleanup_signals[k], &removing, nullptr) == 0;
        }
    }
    ~RemovedOnSignal() {
        forget();
        for (int k = 0; k < n_cleanup_signals; ++k) {
            if (installed_[k]) sigaction(cleanup_signals[k], &saved_[k], nullptr);
        }
    }
    RemovedOnSignal(const RemovedOnSignal &) = delete;
    RemovedOnSignal &operator=(const RemovedOnSignal &) = delete;

    // The file a signal removes from now on.
    static void remember(const std::string &name) {
        std::strncpy(temporary_name, name.c_str(), sizeof temporary_name - 1);
        temporary_exists = 1;
    }
    static void forget() { temporary_exists = 0; }

  private:
    struct sigaction saved_[n_cleanup_signals];
    bool installed_[n_cleanup_signals] = {};
};

// A new file beside `target` that no one else has: the descriptor, with its
// name in *name, or -1 with errno set.
// Its name is "." FILE ".tmp-" PID "-" ATTEMPT, FILE cut short where the
// whole would pass the longest name a folder takes (NAME_MAX).
int create_temporary(const std::string &target, std::string *name) {
    const std::string tail = ".tmp-" + std::to_string(getpid());
    constexpr std::size_t attempt_room = 3;  // "-" and two digits
    std::string base = base_of(target);
    const std::size_t base_room = NAME_MAX - 1 - tail.size() - attempt_room;
    if (base.size() > base_room) base.resize(base_room);
    const std::string stem = folder_prefix(target) + "." + base + tail;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = stem + "-" + std::to_string(attempt);
        if (name->size() >= sizeof temporary_name) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) RemovedOnSignal::remember(*name);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the new file at fd the permission bits and owner of the old one;
// false (errno set) when the owner cannot be given.
bool keep_mode_and_owner(int fd, const struct stat &old) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    // after the owner: a change of owner may clear the set-id bits
    return fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

int write_output(const char *program, const char *path, std::FILE *err,
                 const std::function<bool(std::FILE *)> &content) {
    const int descriptor = descriptor_named(path);
    if (descriptor >= 0) {
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags == -1) return open_error(program, err, path, errno);
        if ((flags & O_ACCMODE) == O_RDONLY) {
            std::fprintf(err, "%s: cannot write the table to '%s': it is open for reading only\n",
                         program, tool::echoed(path, std::string::npos).c_str());
            return exit_write;
        }
        const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return open_error(program, err, path, errno);
        return write_through(program, err, path, copy, content);
    }
    struct stat old {};
    const bool exists = stat(path, &old) == 0;
    // Links that lead round in a loop reach no file to replace or make.
    if (!exists && errno == ELOOP) return open_error(program, err, path, ELOOP);
    if (exists && !S_ISREG(old.st_mode)) {
        const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return open_error(program, err, path, errno);
        return write_through(program, err, path, fd, content);
    }

    const std::string target = final_name(path);
    std::string in_place_because;
    std::string temporary;
    const RemovedOnSignal removed_on_signal;
    int fd = -1;
    if (exists && old.st_nlink > 1) {
        in_place_because = "it has " + std::to_string(old.st_nlink) +
                           " hard links, which a new file would leave with the old table";
    } else if ((fd = create_temporary(target, &temporary)) < 0) {
        const int error = errno;
        if (!(exists && (error == EACCES || error == EPERM) && access(path, W_OK) == 0)) {
            return open_error(program, err, path, error);
        }
        in_place_because =
            std::string("its folder admits no new file (") + std::strerror(error) + ")";
    } else if (exists && !keep_mode_and_owner(fd, old)) {
        in_place_because =
            std::string("a new file cannot have its owner (") + std::strerror(errno) + ")";
        close(fd);
        unlink(temporary.c_str());
        RemovedOnSignal::forget();
    }

    if (!in_place_because.empty()) {
        std::fprintf(err, "%s: note: '%s' is written in place, not atomically: %s\n", program,
                     tool::echoed(path, std::string::npos).c_str(), in_place_because.c_str());
        const int in_place = open(path, O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (in_place < 0) return open_error(program, err, path, errno);
        return write_through(program, err, path, in_place, content);
    }

    int error = 0;
    bool written = write_to(fd, content, true, &error);
    if (written && std::rename(temporary.c_str(), target.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (written) {
        RemovedOnSignal::forget();
        return exit_ok;
    }
    unlink(temporary.c_str());
    RemovedOnSignal::forget();
    return write_error(program, err, path, error);
}

}  // namespace bbn::history
