#pragma once
// Writes a zip package entry by entry straight into a file being replaced
// (os/replacing_file.h). Entries take data that is already compressed (or stored), with the
// checksum and size of their contents given at the end; the container itself is zlib's
// minizip. Nothing of the package is held in memory but the entry being written.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace os {
class ReplacingFile;
}

namespace sheet::engine {

class ZipWriter {
 public:
  enum class Method : uint16_t { Stored = 0, Deflated = 8 };
  struct Entry {
    std::string name;
    Method method = Method::Deflated;
    uint32_t dosTime = 0;  // MS-DOS date and time (date in the high half)
    // Room for sizes of 4 GiB and more; an entry without it fails when it grows so large.
    bool large = false;
  };

  // Fails (EngineError, the cause) when the file cannot take the package's start.
  explicit ZipWriter(os::ReplacingFile& file);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // One entry after the other: Begin, any number of Write calls with its stored bytes,
  // End with the checksum and size of its contents. Each fails with EngineError.
  void Begin(const Entry& entry);
  void Write(std::string_view stored);
  void End(uint32_t crc, uint64_t size);
  // Writes the central directory; the package is complete after it.
  void Close();

  // The MS-DOS time of `time` in local time (1980-01-01 for anything earlier).
  static uint32_t DosTime(std::time_t time);

  struct Target;  // the file as minizip writes it

 private:
  [[noreturn]] void FailWith(int code) const;

  std::unique_ptr<Target> target_;
  void* zip_ = nullptr;  // zipFile of minizip, open until Close or destruction
};

}  // namespace sheet::engine
