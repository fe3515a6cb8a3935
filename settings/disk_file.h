#pragma once
// A configuration file on disk, open for the duration of one command and closed by its
// destructor.

#include <memory>
#include <string>

#include "settings/record_file.h"

namespace os {
class ReplacingFile;
}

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
  // Opens the file for writing as a new, empty file, shared with nobody: while it is open,
  // no other command can open it. An existing file that another command holds is left
  // untouched. What is written goes to a temporary file beside it (os/replacing_file.h)
  // that replaces the file only when it is closed after every write succeeded, so a failed
  // write, sync or rename leaves the old file whole. A symbolic link is followed.
  static std::unique_ptr<CDiskFile> OpenForWriting(const std::string& path, FileOpenCause& cause);

  // Closes the file; a file open for writing then replaces the old one. False with the
  // cause when a write before or the replacing failed: the old file is then unchanged.
  // Closing again reports the first outcome.
  bool Close(FileOpenCause& cause);
  // Also closes, as Close() does, unless an exception is on its way or a write failed.
  ~CDiskFile() override;
  CDiskFile(const CDiskFile&) = delete;
  CDiskFile& operator=(const CDiskFile&) = delete;

  bool Seek(uint64_t position) override;
  size_t Read(std::span<uint8_t> buffer) override;
  bool Write(std::span<const uint8_t> bytes) override;
  std::optional<uint64_t> Length() override;

 private:
  CDiskFile(int descriptor, std::unique_ptr<os::ReplacingFile> replacement);
  // The open file (reading), or the temporary file that is written.
  int Descriptor() const;

  int descriptor_;  // the file read; when writing, the old file, held locked (or -1)
  std::unique_ptr<os::ReplacingFile> replacement_;
  int exceptionsAtOpen_;
  bool closed_ = false;
  bool closedOk_ = false;
  FileOpenCause closeCause_ = FileOpenCause::Generic;
};
