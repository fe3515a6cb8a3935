#include "engine/zip_directory.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace sheet::engine {
namespace {

using Fault = ZipDirectory::Fault;

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint16_t kZip64Extra = 0x0001;
constexpr uint16_t kDataDescriptorFlag = 8;  // crc and sizes follow the data
constexpr uint32_t kUnsized = 0xFFFFFFFFu;   // the value is in the zip64 extra field

uint64_t Read(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

// A view of bytes [at, at + size) of `bytes`, or nothing when they do not all lie inside.
std::optional<std::string_view> Span(std::string_view bytes, uint64_t at, uint64_t size) {
  if (at > bytes.size() || size > bytes.size() - at) return std::nullopt;
  return bytes.substr(static_cast<size_t>(at), static_cast<size_t>(size));
}

// Replaces each of `values` that is kUnsized, in order, by the next 8 bytes of the zip64
// extra field in `extra`; false when a needed value is missing.
bool ResolveZip64(std::string_view extra, std::initializer_list<uint64_t*> values) {
  const bool needed = std::any_of(values.begin(), values.end(),
                                  [](const uint64_t* v) { return *v == kUnsized; });
  if (!needed) return true;
  for (size_t at = 0; at + 4 <= extra.size();) {
    const auto id = static_cast<uint16_t>(Read(extra, at, 2));
    const auto length = static_cast<size_t>(Read(extra, at + 2, 2));
    const auto field = Span(extra, at + 4, length);
    if (!field) return false;
    if (id == kZip64Extra) {
      size_t next = 0;
      for (uint64_t* value : values) {
        if (*value != kUnsized) continue;
        if (next + 8 > field->size()) return false;
        *value = Read(*field, next, 8);
        next += 8;
      }
      return true;
    }
    at += 4 + length;
  }
  return false;
}

struct DirectoryPlace {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t count = 0;
};

// Where the central directory lies, after the end record at `end`; nothing when the record
// is not one.
std::optional<DirectoryPlace> PlaceOf(std::string_view package, size_t end) {
  if (end + kEndSize + Read(package, end + 20, 2) > package.size()) return std::nullopt;
  DirectoryPlace place{Read(package, end + 16, 4), Read(package, end + 12, 4),
                       Read(package, end + 10, 2)};
  if (end < kZip64LocatorSize ||
      Read(package, end - kZip64LocatorSize, 4) != kZip64LocatorSignature) {
    return place;
  }
  const uint64_t at = Read(package, end - kZip64LocatorSize + 8, 8);
  const auto record = Span(package, at, kZip64EndSize);
  if (!record || Read(*record, 0, 4) != kZip64EndSignature) return std::nullopt;
  return DirectoryPlace{Read(*record, 48, 8), Read(*record, 40, 8), Read(*record, 32, 8)};
}

// The entry whose local header is at `offset`, checked against its directory fields in
// `entry`, with its stored bytes, which must end before the directory at `directoryStart`.
std::optional<Fault> Locate(std::string_view package, uint64_t offset, uint64_t compressedSize,
                            uint64_t directoryStart, ZipDirectoryEntry& entry) {
  const auto header = Span(package, offset, kLocalSize);
  if (!header || Read(*header, 0, 4) != kLocalSignature) return Fault::NoZip;
  const size_t nameLength = Read(*header, 26, 2);
  const size_t extraLength = Read(*header, 28, 2);
  const auto name = Span(package, offset + kLocalSize, nameLength);
  const auto extra = Span(package, offset + kLocalSize + nameLength, extraLength);
  const uint64_t start = offset + kLocalSize + nameLength + extraLength;
  if (!name || !extra || start > directoryStart || compressedSize > directoryStart - start) {
    return Fault::NoZip;
  }
  if (*name != entry.name || Read(*header, 8, 2) != entry.method) return Fault::Inconsistent;
  const auto flags = static_cast<uint16_t>(Read(*header, 6, 2));
  if ((flags & kDataDescriptorFlag) == 0) {
    uint64_t localCompressed = Read(*header, 18, 4);
    uint64_t localSize = Read(*header, 22, 4);
    if (!ResolveZip64(*extra, {&localSize, &localCompressed}) ||
        Read(*header, 14, 4) != entry.crc || localSize != entry.size ||
        localCompressed != compressedSize) {
      return Fault::Inconsistent;
    }
  }
  entry.stored = package.substr(static_cast<size_t>(start), static_cast<size_t>(compressedSize));
  return std::nullopt;
}

// Reads the directory at `place`; the entries go into `out`.
std::optional<Fault> ReadEntries(std::string_view package, const DirectoryPlace& place,
                                 std::vector<ZipDirectoryEntry>& out) {
  const auto directory = Span(package, place.offset, place.size);
  if (!directory) return Fault::Inconsistent;
  std::unordered_set<std::string_view> names;
  size_t at = 0;
  for (uint64_t i = 0; i < place.count; ++i) {
    const auto header = Span(*directory, at, kCentralSize);
    if (!header || Read(*header, 0, 4) != kCentralSignature) return Fault::NoZip;
    const size_t nameLength = Read(*header, 28, 2);
    const size_t extraLength = Read(*header, 30, 2);
    const size_t commentLength = Read(*header, 32, 2);
    const auto name = Span(*directory, at + kCentralSize, nameLength);
    const auto extra = Span(*directory, at + kCentralSize + nameLength, extraLength);
    if (!name || !extra || !Span(*directory, at, kCentralSize + nameLength + extraLength +
                                                     commentLength)) {
      return Fault::NoZip;
    }
    ZipDirectoryEntry entry;
    entry.name.assign(*name);
    entry.flags = static_cast<uint16_t>(Read(*header, 8, 2));
    entry.method = static_cast<uint16_t>(Read(*header, 10, 2));
    entry.dosTime = static_cast<uint32_t>(Read(*header, 14, 2) << 16 | Read(*header, 12, 2));
    entry.crc = static_cast<uint32_t>(Read(*header, 16, 4));
    uint64_t compressedSize = Read(*header, 20, 4);
    entry.size = Read(*header, 24, 4);
    uint64_t offset = Read(*header, 42, 4);
    if (!ResolveZip64(*extra, {&entry.size, &compressedSize, &offset})) {
      return Fault::Inconsistent;
    }
    if (!names.insert(*name).second) return Fault::Inconsistent;
    if (const auto fault = Locate(package, offset, compressedSize, place.offset, entry)) {
      return fault;
    }
    out.push_back(std::move(entry));
    at += kCentralSize + nameLength + extraLength + commentLength;
  }
  if (at != directory->size()) return Fault::Inconsistent;
  return std::nullopt;
}

}  // namespace

ZipDirectory ReadZipDirectory(std::string_view package) {
  // The end record is in the last 22 bytes plus at most a comment's length. The candidate
  // nearest the end whose directory reads is the package's; when none reads, the fault of
  // the one nearest the end is the package's.
  ZipDirectory result;
  if (package.size() < kEndSize) {
    result.fault = Fault::NoZip;
    return result;
  }
  const size_t lowest = package.size() - kEndSize - std::min(package.size() - kEndSize, kMaxComment);
  std::optional<Fault> first;
  for (size_t end = package.size() - kEndSize + 1; end-- > lowest;) {
    if (Read(package, end, 4) != kEndSignature) continue;
    const auto place = PlaceOf(package, end);
    if (!place) continue;
    const bool beforeEnd = place->size <= end && place->offset <= end - place->size;
    std::optional<Fault> fault =
        beforeEnd ? ReadEntries(package, *place, result.entries) : Fault::Inconsistent;
    if (!fault) return result;
    result.entries.clear();
    if (!first) first = fault;
  }
  result.fault = first.value_or(Fault::NoZip);
  return result;
}

}  // namespace sheet::engine
