#pragma once
// Where a DXF writer puts its bytes: a string (tests, small files) or a file.

#include <memory>
#include <string>
#include <string_view>

#include "cad/rx.h"

namespace os {
class ReplacingFile;
}

namespace dxf {

class CAD_API DxfOutput {
 public:
  virtual ~DxfOutput() = default;
  virtual void Write(std::string_view bytes) = 0;
};

class CAD_API StringOutput : public DxfOutput {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Writes into a file that replaces another (os/replacing_file.h) through a large buffer.
// Failures are remembered by the file, not thrown; Finish() writes what is buffered and
// tells whether every byte arrived. Committing the file is the caller's.
class CAD_API FileOutput : public DxfOutput {
 public:
  explicit FileOutput(os::ReplacingFile& file);
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  void Write(std::string_view bytes) override;
  bool Finish();

 private:
  os::ReplacingFile& file_;
  std::string buffer_;
};

}  // namespace dxf
