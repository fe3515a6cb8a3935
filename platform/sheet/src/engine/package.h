#pragma once
// An OOXML package (zip) held in memory: read when a workbook is opened, so the file on
// disk is never touched again. Saving writes a new package in which every entry that was
// not replaced is copied raw (its compressed bytes as they are). Entries are stored or
// deflated, the two methods of OOXML packages; another method is refused when opening.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/part_sink.h"
#include "engine/zip_directory.h"

namespace os {
class ReplacingFile;
}

namespace sheet::engine {

class ZipWriter;

class Package {
 public:
  // Reads `path`. Fails (EngineError, description naming the file) when it is missing,
  // unreadable, a legacy binary workbook, no zip package or damaged. Every entry is read
  // once so that a damaged entry is found now.
  static std::unique_ptr<Package> Open(const std::string& path);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const std::string& Path() const { return path_; }
  // The entry names in stored order.
  const std::vector<std::string>& Entries() const { return names_; }
  // The entry name as stored for a part name, compared without regard to ASCII case.
  std::optional<std::string> FindEntry(const std::string& partName) const;
  // The uncompressed contents of an XML entry (.xml, .rels), handed over once: a second
  // call for the same entry gives the empty text.
  std::string Take(const std::string& entryName);

  // Writes a part's new contents into the sink it is given; called once, while the
  // package is written, in the order of the entries.
  using PartWriter = std::function<void(PartSink&)>;
  static PartWriter TextPart(std::string text);
  struct Changes {
    std::map<std::string, PartWriter> replaced;            // entry name -> new contents
    std::set<std::string> dropped;                          // entry names
    std::vector<std::pair<std::string, PartWriter>> added;  // appended in this order
    std::set<std::string> large;  // written parts that may reach 4 GiB
  };
  // Writes the package with `changes` into `file` (which the caller commits). Fails
  // (EngineError) with the cause.
  void Write(const Changes& changes, os::ReplacingFile& file) const;

 private:
  Package() = default;
  void ReadEntries();
  // Checks `entry`'s contents (size and checksum) and, when `keep` is given, puts them there;
  // fails with the cause, naming the entry.
  void ReadEntry(const ZipDirectoryEntry& entry, std::string* keep, std::string& scratch) const;
  // Inflates a deflated entry of at most `maxSize` bytes whole (libdeflate) into `out` and
  // checks its size and checksum; false, `out` empty, when it cannot, and the entry is then
  // inflated piece by piece, which tells what is wrong with it.
  static bool InflateWhole(const ZipDirectoryEntry& entry, std::string& out, uint64_t maxSize);
  // Inflates a deflated entry piece by piece (zlib), so that memory follows what its data
  // holds, not what it claims; the cause of its damage, empty when it is sound.
  static std::string InflatePieces(const ZipDirectoryEntry& entry, std::string* keep,
                                   std::string& scratch);
  static void CopyEntry(ZipWriter& zip, const ZipDirectoryEntry& entry);
  std::string path_;
  std::string bytes_;  // the file; the entries' stored bytes are views into it
  std::vector<ZipDirectoryEntry> entries_;
  std::vector<std::string> names_;
  std::map<std::string, std::string> folded_;  // lower-case name -> entry name
  std::map<std::string, std::string> cache_;   // XML entries read at opening
};

// The German cause for a system error number ("Zugriff verweigert").
std::string SystemCause(int errorNumber);

}  // namespace sheet::engine
