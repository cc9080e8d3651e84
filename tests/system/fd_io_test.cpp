#include "system/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace orvex {
namespace {

// Signals whose handler does not restart the call: each one cuts a blocked
// read or write short.
class Interrupts {
 public:
  Interrupts() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigaction(SIGUSR1, &action, &old_);
  }
  ~Interrupts() { sigaction(SIGUSR1, &old_, nullptr); }
  static void Send(pthread_t to, int times) {
    for (int i = 0; i < times; ++i) {
      pthread_kill(to, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  struct sigaction old_ {};
};

// A megabyte through a pipe, more than it holds: the writer blocks, is
// interrupted again and again, and the reader still gets every byte.
TEST(FdIo, SignalsAndShortCountsCutNoTransferShort) {
  Interrupts interrupts;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::vector<uint8_t> sent(std::size_t{1} << 20);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 251);
  bool wrote = false;
  std::thread writer([&] {
    wrote = WriteAll(ends[1], sent);
    close(ends[1]);
  });
  Interrupts::Send(writer.native_handle(), 20);
  std::vector<uint8_t> received(sent.size() + 1);
  std::size_t got = 0;
  EXPECT_TRUE(ReadAll(ends[0], received, got));
  writer.join();
  close(ends[0]);
  EXPECT_TRUE(wrote);
  ASSERT_EQ(got, sent.size());
  received.resize(got);
  EXPECT_EQ(received, sent);
}

// A reader that waits on an empty pipe is interrupted, and reads on.
TEST(FdIo, AnInterruptedReadGoesOn) {
  Interrupts interrupts;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  pthread_t reader = pthread_self();
  std::thread writer([&] {
    Interrupts::Send(reader, 20);
    const std::string text = "abc";
    EXPECT_TRUE(WriteAll(ends[1], std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    close(ends[1]);
  });
  std::vector<uint8_t> received(8);
  std::size_t got = 0;
  EXPECT_TRUE(ReadAll(ends[0], received, got));
  writer.join();
  close(ends[0]);
  EXPECT_EQ(std::string(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(got)), "abc");
}

TEST(FdIo, ErrorsAreTheSystemsOwn) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::vector<uint8_t> bytes(100, 1);
  errno = 0;
  EXPECT_FALSE(WriteAll(full, bytes));
  EXPECT_EQ(errno, ENOSPC);
  close(full);

  std::vector<uint8_t> into(10);
  std::size_t got = 1;
  errno = 0;
  EXPECT_FALSE(ReadAll(-1, into, got));
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace orvex
