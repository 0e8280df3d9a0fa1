// SPDX-License-Identifier: BSD-3-Clause
// The q file's reader on streams that never end or never start: a FIFO that
// no program writes to is refused after the wait, one that a program writes
// to is read, and an endless stream of comments is refused at the size
// limit; and the last line is read without a newline after it.
#include "q_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using bbn::tool::max_q_file;
using bbn::tool::QValues;
using bbn::tool::read_q_file;
using bbn::tool::read_q_stream;

// A FIFO in a folder of its own, both removed when the object goes away.
class Fifo {
  public:
    Fifo() {
        std::string pattern = testing::TempDir() + "bbnrates-q-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp " << pattern;
        folder_ = pattern;
        path_ = folder_ + "/q.fifo";
        if (mkfifo(path_.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path_;
    }
    ~Fifo() {
        unlink(path_.c_str());
        rmdir(folder_.c_str());
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string folder_, path_;
};

TEST(QFile, AFifoWithoutAWriterIsRefusedAfterTheWait) {
    const Fifo fifo;
    QValues q;
    q.fill(7.0);
    EXPECT_EQ(
        read_q_file(fifo.path(), &q, 100),
        "no data from the q file '" + fifo.path() + "' for 0.1 s (a FIFO that nothing writes to?)");
    EXPECT_EQ(q[1], 7.0);
}

TEST(QFile, AFifoThatAProgramWritesIsRead) {
    const Fifo fifo;
    std::thread writer([&] {
        const int fd = open(fifo.path().c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string text = "# deviates\n3 0.5\n";
        for (const char c : text) {  // a byte at a time: each read waits anew
            if (write(fd, &c, 1) != 1) break;
        }
        close(fd);
    });
    QValues q;
    EXPECT_EQ(read_q_file(fifo.path(), &q, 10000), "");
    writer.join();
    EXPECT_EQ(q[3], 0.5);
    EXPECT_EQ(q[1], 0.0);
}

// Comments and blank lines without end, from a pipe, as /dev/fd/N.
TEST(QFile, AnEndlessStreamOfCommentsIsRefusedAtTheSizeLimit) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const auto saved = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        const std::string lines = "# a comment\n\n";
        while (write(ends[1], lines.data(), lines.size()) > 0) {
        }
    });
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    QValues q;
    const std::string problem = read_q_file(path, &q, 10000);
    close(ends[0]);  // the writer's next write fails
    writer.join();
    close(ends[1]);
    std::signal(SIGPIPE, saved);
    EXPECT_NE(problem.find("bytes in all (is it a q file?)"), std::string::npos) << problem;
    EXPECT_NE(problem.find(": more than " + std::to_string(max_q_file)), std::string::npos)
        << problem;
}

// A file of exactly max_q_file bytes is read; one byte more is refused.
TEST(QFile, TheSizeLimitIsAllowed) {
    for (const std::size_t size : {max_q_file, max_q_file + 1}) {
        std::string text = "3 0.5\n";
        const std::string comment = "# " + std::string(61, '-') + "\n";  // 64 bytes
        while (text.size() + comment.size() <= size) text += comment;
        text += "#" + std::string(size - text.size() - 2, '-') + "\n";
        ASSERT_EQ(text.size(), size);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < text.size();) {
                const ssize_t n = write(ends[1], text.data() + at, text.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            close(ends[1]);
        });
        QValues q{};
        const std::string problem = read_q_file("/dev/fd/" + std::to_string(ends[0]), &q, 10000);
        writer.join();
        close(ends[0]);
        if (size == max_q_file) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(q[3], 0.5);
        } else {
            EXPECT_NE(problem.find(": more than " + std::to_string(max_q_file)), std::string::npos)
                << problem;
        }
    }
}

// The last line is read whether or not a newline ends it, in either form of
// line; a stream with no bytes, or only a newline, gives no q at all.
TEST(QFile, TheLastLineNeedsNoNewline) {
    struct Case {
        std::string text;
        int slot;  // the slot given, 0 for none
        double q;
    };
    const Case cases[] = {
        {"3 0.5", 3, 0.5}, {"3 0.5\n", 3, 0.5}, {"# deviates\n2 -1.25", 2, -1.25},
        {"0.75", 1, 0.75}, {"0\n-2", 2, -2.0},  {"", 0, 0.0},
        {"\n", 0, 0.0},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        std::FILE *in =
            text.empty() ? fopen("/dev/null", "r") : fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(in, nullptr);
        QValues q;
        q.fill(7.0);
        EXPECT_EQ(read_q_stream(in, "q.txt", &q), "") << "'" << c.text << "'";
        std::fclose(in);
        for (int slot = 1; slot < static_cast<int>(q.size()); ++slot) {
            EXPECT_EQ(q[slot], slot == c.slot ? c.q : 0.0) << "'" << c.text << "', slot " << slot;
        }
    }
}

}  // namespace
