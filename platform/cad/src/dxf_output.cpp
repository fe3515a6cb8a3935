/*
 * Gathers the written bytes in a buffer of 1 MiB and passes them to the file in large pieces. What
 * is still held at the end reaches it only through Finish().
 */
#include "cad/dxf/output.h"

#include "os/replacing_file.h"

namespace dxf {
namespace {
constexpr size_t kBufferSize = size_t{1} << 20;
}

FileOutput::FileOutput(os::ReplacingFile& file) : file_(file) { buffer_.reserve(kBufferSize); }

void FileOutput::Write(std::string_view bytes) {
  if (!file_.ok()) return;
  if (buffer_.size() + bytes.size() > kBufferSize) {
    file_.Write(buffer_);
    buffer_.clear();
    if (bytes.size() >= kBufferSize) {
      file_.Write(bytes);
      return;
    }
  }
  buffer_.append(bytes);
}

bool FileOutput::Finish() {
  if (!buffer_.empty()) file_.Write(buffer_);
  buffer_.clear();
  return file_.ok();
}

}  // namespace dxf
