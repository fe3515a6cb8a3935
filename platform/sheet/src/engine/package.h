#pragma once
// An OOXML package (zip) held in memory: read when a workbook is opened, so the file on
// disk is never touched again. Saving writes a new package in which every entry that was
// not replaced is copied raw (its compressed bytes as they are).

#include <zip.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sheet::engine {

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

  struct Changes {
    std::map<std::string, std::string> replaced;          // entry name -> new contents
    std::set<std::string> dropped;                         // entry names
    std::vector<std::pair<std::string, std::string>> added;  // appended in this order
  };
  // The bytes of the package with `changes`, built in memory; writing them to disk is the
  // caller's. Fails (EngineError) with the cause.
  std::string Build(const Changes& changes) const;

 private:
  Package() = default;
  void ReadEntries();
  // Inflates entry `index`, which claims `claimed` bytes, into `keep` (or through `scratch`
  // when it is not kept); fails unless it holds exactly that many and its checksum is right.
  void ReadEntry(zip_int64_t index, const std::string& name, uint64_t claimed, std::string* keep,
                 std::string& scratch);
  std::string path_;
  std::string bytes_;  // the file; the archive reads from it
  zip_t* archive_ = nullptr;
  std::vector<std::string> names_;
  std::map<std::string, std::string> folded_;  // lower-case name -> entry name
  std::map<std::string, std::string> cache_;   // XML entries read at opening
};

// The German cause for a system error number ("Zugriff verweigert").
std::string SystemCause(int errorNumber);

}  // namespace sheet::engine
