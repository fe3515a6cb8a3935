// The file calls with faults armed on them: the armed call fails without doing its work,
// every other call does its work.

#include "os/file_calls.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;
using os::file::Call;

class FileCallsTest : public TempFolderTest {
 protected:
  int OpenForWriting(const std::string& name) const {
    return ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
};

// One call of each kind, done three times with the second armed: the second fails with the
// armed error and leaves no trace, the first and the third do their work.
TEST_F(FileCallsTest, TheArmedCallFailsAloneAndDoesNothing) {
  struct Case {
    const char* what;
    Call call;
    // Does the call for round `n` (1..3); returns its result (negative: failed).
    std::function<int(int n)> run;
    // Whether the work of round `n` is to be seen.
    std::function<bool(int n)> done;
  };
  const auto name = [](const char* stem, int n) { return std::string(stem) + std::to_string(n); };
  const std::vector<Case> cases = {
      {"open", Call::Open,
       [&](int n) {
         const int fd = os::file::Open(PathOf(name("neu", n)).c_str(), O_WRONLY | O_CREAT, 0600);
         if (fd >= 0) ::close(fd);
         return fd;
       },
       [&](int n) { return fs::exists(PathOf(name("neu", n))); }},
      {"write", Call::Write,
       [&](int n) {
         const int fd = OpenForWriting(name("w", n));
         const int result = static_cast<int>(os::file::Write(fd, "abc", 3));
         ::close(fd);
         return result;
       },
       [&](int n) { return Text(PathOf(name("w", n))) == "abc"; }},
      {"write at", Call::Write,
       [&](int n) {
         const int fd = OpenForWriting(name("p", n));
         const int result = static_cast<int>(os::file::WriteAt(fd, "xyz", 3, 2));
         ::close(fd);
         return result;
       },
       [&](int n) { return Text(PathOf(name("p", n))).size() == 5; }},
      {"sync", Call::Sync,
       [&](int) {
         const int fd = OpenForWriting("s");
         const int result = os::file::Sync(fd);
         ::close(fd);
         return result;
       },
       [](int) { return true; }},
      {"rename", Call::Rename,
       [&](int n) {
         Put(PathOf(name("alt", n)), "x");
         return os::file::Rename(PathOf(name("alt", n)).c_str(), PathOf(name("neu", n)).c_str());
       },
       [&](int n) { return fs::exists(PathOf(name("neu", n))); }},
      {"link", Call::Link,
       [&](int n) {
         Put(PathOf(name("a", n)), "x");
         return os::file::Link(PathOf(name("a", n)).c_str(), PathOf(name("b", n)).c_str());
       },
       [&](int n) { return fs::exists(PathOf(name("b", n))); }},
      {"unlink", Call::Unlink,
       [&](int n) {
         Put(PathOf(name("weg", n)), "x");
         return os::file::Unlink(PathOf(name("weg", n)).c_str());
       },
       [&](int n) { return !fs::exists(PathOf(name("weg", n))); }},
      {"truncate", Call::Truncate,
       [&](int n) {
         Put(PathOf(name("t", n)), "12345");
         const int fd = ::open(PathOf(name("t", n)).c_str(), O_WRONLY | O_CLOEXEC);
         const int result = os::file::Truncate(fd, 1);
         ::close(fd);
         return result;
       },
       [&](int n) { return Text(PathOf(name("t", n))) == "1"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os::file::ScopedFileFault fault(c.call, 2, ENOSPC);
    EXPECT_GE(c.run(1), 0);
    EXPECT_TRUE(c.done(1));
    EXPECT_FALSE(fault.Fired());
    errno = 0;
    EXPECT_EQ(c.run(2), -1);
    EXPECT_EQ(errno, ENOSPC);
    if (c.call != Call::Sync) {
      EXPECT_FALSE(c.done(2));
    }
    EXPECT_TRUE(fault.Fired());
    EXPECT_FALSE(os::file::FileFaultArmed());
    EXPECT_GE(c.run(3), 0);
    EXPECT_TRUE(c.done(3));
  }
}

// A failed close still releases the descriptor: nothing leaks, and the number is free.
TEST_F(FileCallsTest, AFailedCloseReleasesTheDescriptor) {
  const int fd = OpenForWriting("c");
  ASSERT_GE(fd, 0);
  {
    os::file::ScopedFileFault fault(Call::Close, 1, EIO);
    EXPECT_EQ(os::file::Close(fd), -1);
    EXPECT_EQ(errno, EIO);
  }
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

// Calls of other kinds pass an armed fault by, and a disarmed fault never fires.
TEST_F(FileCallsTest, OnlyTheArmedKindCountsAndDisarmingEndsIt) {
  const int fd = OpenForWriting("k");
  ASSERT_GE(fd, 0);
  os::file::ArmFileFault(Call::Rename, 1, EIO);
  EXPECT_TRUE(os::file::FileFaultArmed());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(os::file::Write(fd, "a", 1), 1);
  EXPECT_EQ(os::file::Sync(fd), 0);
  EXPECT_EQ(os::file::InjectedFileFault(Call::Write), 0);
  EXPECT_FALSE(os::file::FileFaultFired());
  EXPECT_EQ(os::file::InjectedFileFault(Call::Rename), EIO);
  EXPECT_EQ(os::file::InjectedFileFault(Call::Rename), 0);  // a fault fires once

  os::file::ArmFileFault(Call::Write, 1, EIO);
  os::file::DisarmFileFault();
  EXPECT_FALSE(os::file::FileFaultArmed());
  EXPECT_TRUE(os::file::WriteAll(fd, "bcd", 3));
  EXPECT_FALSE(os::file::FileFaultFired());
  ::close(fd);
  EXPECT_EQ(Text(PathOf("k")), "aaabcd");
}

// WriteAll reports the failure of any of its writes.
TEST_F(FileCallsTest, WriteAllReportsAFailedWrite) {
  const int fd = OpenForWriting("all");
  ASSERT_GE(fd, 0);
  os::file::ScopedFileFault fault(Call::Write, 1, EDQUOT);
  EXPECT_FALSE(os::file::WriteAll(fd, "abc", 3));
  EXPECT_EQ(errno, EDQUOT);
  ::close(fd);
  EXPECT_EQ(Text(PathOf("all")), "");
  EXPECT_FALSE(os::file::WriteAll(-1, "abc", 3));
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
