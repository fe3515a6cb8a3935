#pragma once
// The machine registry, read only. Its contents come from a .reg file in the form that
// Windows' registry editor writes ("Windows Registry Editor Version 5.00"), so that a
// machine's settings can be kept and moved as one text file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

enum class Hive { LocalMachine, ClassesRoot };

enum class ValueKind { Text, Dword };

struct RegistryValue {
  ValueKind kind = ValueKind::Text;
  std::string text;     // UTF-8, for ValueKind::Text
  uint32_t dword = 0;   // for ValueKind::Dword
};

// A registry file is a few kilobytes; one of this size is none.
inline constexpr size_t kMaxRegistryFileSize = size_t{16} << 20;

class Registry {
 public:
  // Warnings about skipped lines go here ("FILE:LINE: ..."); stderr by default.
  using WarningSink = std::function<void(const std::string&)>;

  // Replaces the contents with those of a .reg file: UTF-16 (either byte order, with or
  // without a byte-order mark) or UTF-8, lines ended by CR LF, LF or CR. A missing or
  // unreadable file, a folder, or a file larger than kMaxRegistryFileSize gives an empty
  // registry and returns false with `reason` (German, e.g. "ist ein Ordner"). A malformed
  // line is skipped with one warning.
  bool LoadFile(const std::string& path, const WarningSink& warn = {},
                std::string* reason = nullptr);
  // The same for text already in memory; `name` is used in warnings.
  void LoadText(std::string_view text, const std::string& name, const WarningSink& warn = {});
  void Clear();

  // Key paths and value names are compared without regard to case; '\' separates keys.
  bool HasKey(Hive hive, std::string_view keyPath) const;
  std::optional<RegistryValue> Value(Hive hive, std::string_view keyPath,
                                     std::string_view name) const;

  // The registry of this machine, filled by the host at start.
  static Registry& Machine();

 private:
  using ValueMap = std::map<std::string, RegistryValue>;  // folded name -> value
  std::map<std::string, ValueMap> keys_;                  // "hive\folded\path" -> values
};

// A key opened for reading values, in the manner of the system's registry calls.
class RegKey {
 public:
  RegKey() = default;
  // Opens `keyPath` under `hive` of the machine registry; false when it does not exist.
  bool Open(Hive hive, std::string_view keyPath);
  bool IsOpen() const { return open_; }
  void Close() { open_ = false; }

  // Copies the value into `data` of `size` bytes: a text with its terminating zero, a dword
  // as 4 little-endian bytes. `size` becomes the bytes needed. Returns false when the value
  // is missing or does not fit (nothing is copied then).
  bool QueryValue(std::string_view name, ValueKind* kind, void* data, uint32_t* size) const;

 private:
  Hive hive_ = Hive::LocalMachine;
  std::string path_;
  bool open_ = false;
};

}  // namespace os
