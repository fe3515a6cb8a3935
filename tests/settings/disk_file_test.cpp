// Configuration files on disk: written bytes, emptying, open failures and exclusive use.
#include "settings/disk_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config_file_fixture.h"
#include "device_node.h"
#include "memory_record_file.h"
#include "os/file_calls.h"
#include "settings/config_file.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class DiskFileTest : public ::testing::Test {
 protected:

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  static std::vector<uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Fill(const std::string& path, size_t length) {
    std::ofstream(path, std::ios::binary) << std::string(length, 'x');
  }

  TempFolder folder_{"zelvant-settings"};
  const fs::path dir_ = folder_.Path();
};

ConfigRecord Sample() {
  ConfigRecord values;
  values.PartListTemplate = "/vorlagen/Stückliste.xlt";
  values.WorksheetPosition = -1;
  values.ExcelItemColumn = "A";
  return values;
}

TEST_F(DiskFileTest, ExportOverALongerFileLeavesExactlyTheWrittenBytes) {
  const std::string path = PathOf("stueckliste.cfg");
  Fill(path, 5000);
  FileOpenCause cause{};
  {
    auto file = CDiskFile::OpenForWriting(path, cause);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteConfigFile(*file, Sample()));
  }
  MemoryRecordFile memory;
  ASSERT_TRUE(WriteConfigFile(memory, Sample()));
  EXPECT_EQ(Contents(path), memory.Bytes());
  EXPECT_EQ(Contents(path).size(), config_fixture::kFileLength);

  auto file = CDiskFile::OpenForReading(path, cause);
  ASSERT_NE(file, nullptr);
  ConfigRecord read;
  ASSERT_EQ(ReadConfigFile(*file, read), ConfigImport::Imported);
  EXPECT_EQ(read, Sample());
}

TEST_F(DiskFileTest, OpenFailuresNameTheirCause) {
  Fill(PathOf("plain"), 10);
  // A named pipe without reader: opening it for writing fails otherwise than for reading,
  // but both are the same refusal of a file that is no regular file.
  ASSERT_EQ(::mkfifo(PathOf("pipe.cfg").c_str(), 0600), 0);
  fs::create_symlink(PathOf("pipe.cfg"), PathOf("link.cfg"));
  // Read-only by the mode bits, which also hold when the tests run as root.
  Fill(PathOf("readonly.cfg"), 10);
  fs::permissions(PathOf("readonly.cfg"), fs::perms(0444));
  fs::create_directory(PathOf("locked"));
  fs::permissions(PathOf("locked"), fs::perms(0555));
  struct Case {
    const char* what;
    std::string path;
    bool forWriting;
    FileOpenCause cause;
  };
  const std::vector<Case> cases = {
      {"missing file", PathOf("missing.cfg"), false, FileOpenCause::NotFound},
      {"missing folder", PathOf("nowhere/x.cfg"), true, FileOpenCause::NotFound},
      {"file as folder", PathOf("plain/x.cfg"), false, FileOpenCause::BadPath},
      {"folder as file, reading", dir_.string(), false, FileOpenCause::AccessDenied},
      {"folder as file, writing", dir_.string(), true, FileOpenCause::AccessDenied},
      {"named pipe, reading", PathOf("pipe.cfg"), false, FileOpenCause::AccessDenied},
      {"named pipe, writing", PathOf("pipe.cfg"), true, FileOpenCause::AccessDenied},
      {"link to a named pipe, writing", PathOf("link.cfg"), true, FileOpenCause::AccessDenied},
      {"device, writing", TestDevice(dir_.string()), true, FileOpenCause::AccessDenied},
      {"read-only file, writing", PathOf("readonly.cfg"), true, FileOpenCause::AccessDenied},
      {"read-only folder, writing", PathOf("locked/x.cfg"), true, FileOpenCause::AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileOpenCause cause{};
    auto file = c.forWriting ? CDiskFile::OpenForWriting(c.path, cause)
                             : CDiskFile::OpenForReading(c.path, cause);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(cause, c.cause);
  }
}

// A file being read cannot be emptied by an export, and one being written cannot be read.
TEST_F(DiskFileTest, WritingSharesTheFileWithNobody) {
  const std::string path = PathOf("in-use.cfg");
  Fill(path, 900);
  FileOpenCause cause{};
  {
    auto reader = CDiskFile::OpenForReading(path, cause);
    ASSERT_NE(reader, nullptr);
    auto secondReader = CDiskFile::OpenForReading(path, cause);
    EXPECT_NE(secondReader, nullptr);
    EXPECT_EQ(CDiskFile::OpenForWriting(path, cause), nullptr);
    EXPECT_EQ(cause, FileOpenCause::SharingViolation);
    EXPECT_EQ(Contents(path).size(), 900u);
  }
  auto writer = CDiskFile::OpenForWriting(path, cause);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(CDiskFile::OpenForReading(path, cause), nullptr);
  EXPECT_EQ(cause, FileOpenCause::SharingViolation);
  EXPECT_EQ(CDiskFile::OpenForWriting(path, cause), nullptr);
  EXPECT_EQ(cause, FileOpenCause::SharingViolation);
}

// A write that fails midway (here at the file size limit, as on a full disk) used to leave
// an emptied or half-written file: the old file now stays whole, and closing tells why.
TEST_F(DiskFileTest, AFailedExportKeepsTheOldFileWhole) {
  const std::string path = PathOf("stueckliste.cfg");
  MemoryRecordFile old;
  ASSERT_TRUE(WriteConfigFile(old, ConfigRecord{}));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(old.Bytes().data()),
             static_cast<std::streamsize>(old.Bytes().size()));
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &small);
  bool written = true;
  bool closed = true;
  FileOpenCause cause{};
  {
    auto file = CDiskFile::OpenForWriting(path, cause);
    if (file) {
      written = WriteConfigFile(*file, Sample());
      closed = file->Close(cause);
    }
  }
  {
    // Left without closing after a failed write: nothing replaces the old file either.
    auto file = CDiskFile::OpenForWriting(path, cause);
    if (file) {
      EXPECT_FALSE(WriteConfigFile(*file, Sample()));
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(closed);
  EXPECT_EQ(Contents(path), old.Bytes());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Each file call of an export failing in turn, at every occurrence: opening or closing
// fails with the cause, and the old file is whole.
TEST_F(DiskFileTest, EveryFailingFileCallKeepsTheOldFileAndTellsTheCause) {
  using os::file::Call;
  const std::string path = PathOf("stueckliste.cfg");
  MemoryRecordFile old;
  ASSERT_TRUE(WriteConfigFile(old, ConfigRecord{}));
  MemoryRecordFile exported;
  ASSERT_TRUE(WriteConfigFile(exported, Sample()));
  for (Call call : {Call::Open, Call::Write, Call::Sync, Call::Close, Call::Rename}) {
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(call) << ", " << n);
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(old.Bytes().data()),
                 static_cast<std::streamsize>(old.Bytes().size()));
      os::file::ScopedFileFault fault(call, n, ENOSPC);
      FileOpenCause cause{};
      bool done = false;
      if (auto file = CDiskFile::OpenForWriting(path, cause)) {
        done = WriteConfigFile(*file, Sample()) && file->Close(cause);
        if (!done) {
          EXPECT_FALSE(file->Close(cause));  // the outcome stays
        }
      }
      if (!fault.Fired()) {
        EXPECT_TRUE(done);
        EXPECT_EQ(Contents(path), exported.Bytes());
        break;
      }
      ++failures;
      EXPECT_FALSE(done);
      EXPECT_EQ(cause, FileOpenCause::DiskFull);
      EXPECT_EQ(Contents(path), old.Bytes());
      EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    }
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
