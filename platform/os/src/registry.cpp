/*
 * Holds a registry in memory, filled from the text of a registry export, and answers lookups in
 * it. Loading replaces the former contents: section lines choose the current key, value lines are
 * stored under it, and lines that cannot be used are reported and skipped. Storing and looking up
 * both build their keys with FullKey and FoldCase, so letter case and extra separators make no
 * difference. RegKey holds only a hive and a path and asks the shared Registry::Machine() on each
 * call, so that one must be loaded before a key is opened.
 */
#include "os/registry.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "os/text.h"
#include "os/whole_file.h"

namespace os {
namespace {

// The names are in lower case because FullKey folds only the path and puts this prefix before it
// as it is.
const char* HiveName(Hive hive) {
  return hive == Hive::LocalMachine ? "hkey_local_machine" : "hkey_classes_root";
}

std::optional<Hive> ParseHive(std::string_view name) {
  const std::string folded = FoldCase(name);
  if (folded == "hkey_local_machine" || folded == "hklm") return Hive::LocalMachine;
  if (folded == "hkey_classes_root" || folded == "hkcr") return Hive::ClassesRoot;
  return std::nullopt;
}

// "Software\\A\\\\B\\" -> "software\a\b": folded, single separators, no outer separators.
std::string NormalizePath(std::string_view path) {
  std::string out;
  for (const char c : path) {
    if (c == '\\' || c == '/') {
      // Testing `out` rather than the input drops leading separators and joins runs in one step. A
      // forward slash ends up as a backslash.
      if (!out.empty() && out.back() != '\\') out += '\\';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return FoldCase(out);
}

// Builds the one spelling under which a key is stored and sought: ClassesRoot with "\Foo\\Bar\"
// gives "hkey_classes_root\foo\bar". An empty path names the hive itself, without a trailing
// separator.
std::string FullKey(Hive hive, std::string_view path) {
  std::string key = HiveName(hive);
  const std::string normalized = NormalizePath(path);
  if (!normalized.empty()) key += "\\" + normalized;
  return key;
}

// Reads a quoted text starting at `pos` (on the opening quote); handles \\ and \".
std::optional<std::string> ReadQuoted(std::string_view line, size_t& pos) {
  // On success `pos` is left just past the closing quote, where the caller goes on reading. After
  // a failure it may have moved and must not be used.
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  std::string out;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    // The character after a backslash is taken literally, whatever it is. This keeps an escaped
    // quote from ending the text.
    if (c == '\\' && pos + 1 < line.size()) {
      out += line[++pos];
      continue;
    }
    out += c;
  }
  return std::nullopt;
}

std::optional<uint32_t> ParseDword(std::string_view hex) {
  // Eight hex digits fill 32 bits exactly, so with this limit the multiplication below cannot
  // overflow. "1f" gives 1 * 16 + 15 = 31.
  if (hex.empty() || hex.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (const char c : hex) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

Registry& Registry::Machine() {
  static Registry registry;
  return registry;
}

void Registry::Clear() { keys_.clear(); }

bool Registry::LoadFile(const std::string& path, const WarningSink& warn, std::string* reason) {
  // Clearing comes before reading, so a file that cannot be loaded leaves an empty registry, not
  // the previous contents. Skipped lines do not count as failure: they reach `warn`, and the
  // result is still true.
  Clear();
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  std::string bytes;
  switch (ReadWholeFile(path, kMaxRegistryFileSize, FileKinds::RegularOrStream, bytes)) {
    case WholeFileRefusal::None:
      LoadText(bytes, path, warn);
      return true;
    case WholeFileRefusal::Missing:
      return fail("nicht gefunden");
    case WholeFileRefusal::Folder:
      return fail("ist ein Ordner");
    case WholeFileRefusal::TooLarge:
      return fail("ist größer als 16 MiB");
    case WholeFileRefusal::CannotOpen:
    case WholeFileRefusal::NotRegular:
    case WholeFileRefusal::Unreadable:
      break;
  }
  return fail("kann nicht gelesen werden");
}

void Registry::LoadText(std::string_view raw, const std::string& name, const WarningSink& warn) {
  Clear();
  // An empty sink sends the warnings to standard error instead of dropping them.
  const WarningSink report = warn ? warn : [](const std::string& text) {
    std::cerr << text << '\n';
  };
  // The registry editor writes UTF-16; files made by hand are UTF-8, with any line ends.
  const std::string text = DecodeTextFile(raw);

  std::string currentKey;  // empty: outside any (valid) section
  int lineNumber = 0;
  bool continuation = false;
  auto skip = [&](const char* why) {
    report(name + ":" + std::to_string(lineNumber) + ": " + why + ", Zeile übersprungen");
  };
  for (const std::string& line : SplitLines(text)) {
    ++lineNumber;
    if (continuation) {  // the rest of a multi-line binary value, already reported
      // The value goes on for as long as lines end in a backslash; the first one that does not is
      // still part of it and is skipped too.
      continuation = !line.empty() && line.back() == '\\';
      continue;
    }
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';') continue;
    std::string_view view(line);
    view.remove_prefix(start);
    if (view.starts_with("Windows Registry Editor") || view == "REGEDIT4") continue;
    if (view.front() == '[') {
      // The last bracket closes the section, so a key name may itself contain ']'. Text after that
      // bracket is ignored.
      const size_t close = view.rfind(']');
      if (close == std::string_view::npos || view.size() < 3 || view[1] == '-') {
        // Without a current key, the values below a rejected section are skipped too. Otherwise
        // they would land in the section before it.
        currentKey.clear();
        skip(view.size() >= 2 && view[1] == '-' ? "Löschen wird nicht unterstützt"
                                                 : "fehlerhafter Schlüssel");
        continue;
      }
      std::string_view path = view.substr(1, close - 1);
      const size_t slash = path.find('\\');
      // In "HKLM\Software\A" the first separator is at 4: "HKLM" selects the hive and "Software\A"
      // is the path below it. Without a separator the whole text is the hive name.
      const auto hive = ParseHive(path.substr(0, slash));
      if (!hive) {
        currentKey.clear();
        skip("unbekannter Zweig");
        continue;
      }
      currentKey = FullKey(*hive, slash == std::string_view::npos ? "" : path.substr(slash + 1));
      // The lookup creates the key, so a section without values still exists for HasKey. Its
      // parent keys are not created, and a section that occurs twice adds to the values already
      // there.
      keys_[currentKey];
      continue;
    }
    if (currentKey.empty()) {
      skip("Wert außerhalb eines Schlüssels");
      continue;
    }
    std::string valueName;
    size_t pos = 0;
    // '@' stands for the key's default value, which is stored under the empty name and is queried
    // with "".
    if (view.front() == '@') {
      pos = 1;
    } else {
      auto quoted = ReadQuoted(view, pos);
      if (!quoted) {
        skip("fehlerhafter Wertname");
        continue;
      }
      valueName = *quoted;
    }
    while (pos < view.size() && (view[pos] == ' ' || view[pos] == '\t')) ++pos;
    if (pos >= view.size() || view[pos] != '=') {
      skip("'=' fehlt");
      continue;
    }
    ++pos;
    while (pos < view.size() && (view[pos] == ' ' || view[pos] == '\t')) ++pos;
    std::string_view rest = view.substr(pos);
    RegistryValue value;
    if (!rest.empty() && rest.front() == '"') {
      size_t qpos = 0;
      auto quoted = ReadQuoted(rest, qpos);
      // Only blanks may follow the closing quote; anything else makes the line invalid.
      if (!quoted || rest.substr(qpos).find_first_not_of(" \t") != std::string_view::npos) {
        skip("fehlerhafter Text");
        continue;
      }
      value.kind = ValueKind::Text;
      value.text = *quoted;
    } else if (FoldCase(rest.substr(0, 6)) == "dword:") {
      auto number = ParseDword(TrimRight(rest.substr(6)));
      if (!number) {
        skip("fehlerhafte Zahl");
        continue;
      }
      value.kind = ValueKind::Dword;
      value.dword = *number;
    } else {
      // Set before the line is dropped, so that the following lines of a multi-line value are not
      // parsed as values and reported one by one.
      continuation = !rest.empty() && rest.back() == '\\';
      skip("Werttyp wird nicht unterstützt");
      continue;
    }
    // The name is folded as in Value(), and a later line with the same name replaces the earlier
    // value.
    keys_[currentKey][FoldCase(valueName)] = value;
  }
}

bool Registry::HasKey(Hive hive, std::string_view keyPath) const {
  return keys_.count(FullKey(hive, keyPath)) != 0;
}

std::optional<RegistryValue> Registry::Value(Hive hive, std::string_view keyPath,
                                             std::string_view name) const {
  const auto key = keys_.find(FullKey(hive, keyPath));
  if (key == keys_.end()) return std::nullopt;
  const auto value = key->second.find(FoldCase(name));
  if (value == key->second.end()) return std::nullopt;
  return value->second;
}

bool RegKey::Open(Hive hive, std::string_view keyPath) {
  // Only the hive and path are remembered, so later queries see what the registry holds at that
  // time. After a failed Open the old path remains, but QueryValue refuses to use it.
  open_ = Registry::Machine().HasKey(hive, keyPath);
  if (open_) {
    hive_ = hive;
    path_ = std::string(keyPath);
  }
  return open_;
}

// `size` carries the room in bytes on entry and the needed bytes on return. Kind and size are
// filled in even if the buffer is null or too small, so a first call may ask for the size although
// it returns false. If the value does not exist, neither is changed.
bool RegKey::QueryValue(std::string_view name, ValueKind* kind, void* data,
                        uint32_t* size) const {
  if (!open_ || size == nullptr) return false;
  const auto value = Registry::Machine().Value(hive_, path_, name);
  if (!value) return false;
  if (kind) *kind = value->kind;
  const uint32_t room = *size;
  if (value->kind == ValueKind::Dword) {
    *size = 4;
    if (room < 4 || data == nullptr) return false;
    // The bytes are laid out lowest first whatever the host's byte order: 0x12345678 becomes 78 56
    // 34 12.
    unsigned char bytes[4] = {static_cast<unsigned char>(value->dword),
                              static_cast<unsigned char>(value->dword >> 8),
                              static_cast<unsigned char>(value->dword >> 16),
                              static_cast<unsigned char>(value->dword >> 24)};
    std::memcpy(data, bytes, 4);
    return true;
  }
  *size = static_cast<uint32_t>(value->text.size() + 1);
  // The size includes the terminating zero: "abc" needs 4 bytes. Text is copied whole or not at
  // all.
  if (room < *size || data == nullptr) return false;
  std::memcpy(data, value->text.c_str(), value->text.size() + 1);
  return true;
}

}  // namespace os
