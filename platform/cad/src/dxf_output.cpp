#include "cad/dxf/output.h"

#include <unistd.h>

namespace dxf {
namespace {
constexpr size_t kBufferSize = size_t{1} << 20;
}

FileOutput::FileOutput(int fd) : file_(fd >= 0 ? fdopen(fd, "wb") : nullptr) {
  if (!file_) {
    if (fd >= 0) ::close(fd);
    failed_ = true;
    return;
  }
  buffer_ = std::make_unique<char[]>(kBufferSize);
  std::setvbuf(file_.get(), buffer_.get(), _IOFBF, kBufferSize);
}

FileOutput::~FileOutput() { file_.reset(); }

void FileOutput::Write(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) failed_ = true;
}

bool FileOutput::Finish() {
  if (!file_) return false;
  if (std::fflush(file_.get()) != 0 || ::fsync(fileno(file_.get())) != 0) failed_ = true;
  if (std::fclose(file_.release()) != 0) failed_ = true;
  return !failed_;
}

}  // namespace dxf
