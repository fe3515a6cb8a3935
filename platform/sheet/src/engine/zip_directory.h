#pragma once
// The entries of a zip package held in memory, as its central directory lists them. Each
// entry's local header is checked against the directory and its stored bytes are located
// inside the package; nothing is inflated or checksummed here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet::engine {

struct ZipDirectoryEntry {
  std::string name;        // as stored
  uint16_t flags = 0;      // general purpose flags (bit 0: encrypted)
  uint16_t method = 0;     // 0 stored, 8 deflated; any other number as stored
  uint32_t dosTime = 0;    // MS-DOS date and time (date in the high half)
  uint32_t crc = 0;        // of the contents
  uint64_t size = 0;       // of the contents, as claimed
  std::string_view stored;  // the bytes as stored, a view into the package
};

struct ZipDirectory {
  enum class Fault {
    NoZip,         // no end of a central directory, or a directory or entry that is not one
    Inconsistent,  // directory and local headers (or the end record) contradict each other
  };
  std::vector<ZipDirectoryEntry> entries;  // in the directory's order
  std::optional<Fault> fault;              // set: `entries` is empty
};

// Reads the central directory of `package` (zip64 records included). A name listed twice is
// inconsistent. The views point into `package`, which must outlive them.
ZipDirectory ReadZipDirectory(std::string_view package);

}  // namespace sheet::engine
