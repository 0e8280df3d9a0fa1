// SPDX-License-Identifier: BSD-3-Clause
// The main of every GoogleTest program of the project.
//
// Each test runs in a private temporary folder of its own, made when it
// starts and removed with all it holds when it ends, passed or failed:
// TEST_TMPDIR and TMPDIR name it, so testing::TempDir() returns it and the
// programs a test starts write there too.
//
// A test that ends the process before it finishes (exit or quick_exit, with
// any status, 0 included) fails: a library that ended its host in the middle
// of a call would otherwise pass every test that makes that call.  The
// child of a death test is meant to end, and is left alone.  A test that
// crashes removes its folder before the signal ends it.

#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Plain arrays, not strings: the exit hooks read them after static objects
// may have been destroyed.
char running_test[512];  // "Suite.Name" while a test runs, else empty
pid_t test_process = 0;  // the process that runs it, not a death test's fork
char private_folder[PATH_MAX];

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
    return std::remove(path);
}

void remove_private_folder() {
    if (private_folder[0] != '\0') nftw(private_folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    private_folder[0] = '\0';
}

void fail_if_a_test_runs() {
    if (running_test[0] == '\0' || getpid() != test_process) return;
    std::fprintf(stderr, "\n[  FAILED  ] %s ended the process before it finished\n", running_test);
    std::fflush(stderr);
    remove_private_folder();
    std::_Exit(1);
}

// A test that crashes removes its folder too, then crashes as it would have.
[[maybe_unused]] void remove_and_crash(int signal_number) {
    if (getpid() == test_process) remove_private_folder();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

class PrivateFolderAndExitCheck : public testing::EmptyTestEventListener {
  public:
    PrivateFolderAndExitCheck() {
        const char *tmpdir = std::getenv("TMPDIR");
        had_tmpdir_ = tmpdir != nullptr;
        if (had_tmpdir_) tmpdir_ = tmpdir;
        base_ = tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
    }

    void OnTestStart(const testing::TestInfo &test) override {
        std::string pattern = base_ + "/bbnrates-test-XXXXXX";
        if (pattern.size() >= sizeof private_folder ||
            mkdtemp(std::strcpy(private_folder, pattern.c_str())) == nullptr) {
            std::fprintf(stderr, "cannot make a temporary folder %s\n", pattern.c_str());
            std::abort();
        }
        setenv("TEST_TMPDIR", private_folder, 1);
        setenv("TMPDIR", private_folder, 1);
        std::snprintf(running_test, sizeof running_test, "%s.%s", test.test_suite_name(),
                      test.name());
        test_process = getpid();
    }

    void OnTestEnd(const testing::TestInfo &) override {
        running_test[0] = '\0';
        remove_private_folder();
        unsetenv("TEST_TMPDIR");
        if (had_tmpdir_) {
            setenv("TMPDIR", tmpdir_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

  private:
    bool had_tmpdir_ = false;
    std::string tmpdir_, base_;
};

// The child a "threadsafe" death test starts runs this program again with
// this flag; it runs in the folder its parent made and is meant to end.
bool is_death_test_child(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    const bool death_test_child = is_death_test_child(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (!death_test_child) {
        std::atexit(fail_if_a_test_runs);
        std::at_quick_exit(fail_if_a_test_runs);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // they report crashes
        for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            std::signal(crash, remove_and_crash);
        }
#endif
        testing::UnitTest::GetInstance()->listeners().Append(new PrivateFolderAndExitCheck);
    }
    return RUN_ALL_TESTS();
}
