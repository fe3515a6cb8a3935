// Configuration files on disk: written bytes, emptying, open failures and exclusive use.
#include "settings/disk_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config_file_fixture.h"
#include "memory_record_file.h"
#include "settings/config_file.h"

namespace {

namespace fs = std::filesystem;

class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zelvant-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  static std::vector<uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Fill(const std::string& path, size_t length) {
    std::ofstream(path, std::ios::binary) << std::string(length, 'x');
  }

  fs::path dir_;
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

}  // namespace
