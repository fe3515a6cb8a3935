#pragma once
// A configuration file on disk, open for the duration of one command and closed by its
// destructor.

#include <memory>
#include <string>

#include "settings/record_file.h"

// Why a file could not be opened; the number is shown to the user.
enum class FileOpenCause : unsigned {
  Generic = 1,
  NotFound = 2,
  BadPath = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  SharingViolation = 11,
  DiskFull = 13,
};

class CDiskFile final : public CRecordFile {
 public:
  // Opens an existing file for reading. Fails with SharingViolation while another command
  // holds it for writing.
  static std::unique_ptr<CDiskFile> OpenForReading(const std::string& path, FileOpenCause& cause);
  // Creates the file or empties an existing one, open for writing and shared with nobody:
  // while it is open, no other command can open it. An existing file that another command
  // holds is left untouched.
  static std::unique_ptr<CDiskFile> OpenForWriting(const std::string& path, FileOpenCause& cause);

  ~CDiskFile() override;
  CDiskFile(const CDiskFile&) = delete;
  CDiskFile& operator=(const CDiskFile&) = delete;

  bool Seek(uint64_t position) override;
  size_t Read(std::span<uint8_t> buffer) override;
  bool Write(std::span<const uint8_t> bytes) override;
  std::optional<uint64_t> Length() override;

 private:
  explicit CDiskFile(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};
