#pragma once
// Where a DXF writer puts its bytes: a string (tests, small files) or a file.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "cad/rx.h"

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

// Writes into a file through a large buffer. Failures are remembered, not thrown;
// Finish() flushes, syncs to disk and closes, and tells whether every byte arrived.
class CAD_API FileOutput : public DxfOutput {
 public:
  explicit FileOutput(int fd);
  ~FileOutput() override;
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;
  void Write(std::string_view bytes) override;
  bool Finish();

 private:
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::unique_ptr<char[]> buffer_;
  bool failed_ = false;
};

}  // namespace dxf
