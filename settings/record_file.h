#pragma once
// An open file as the configuration file record reads and writes it: positioned byte access.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class CRecordFile {
 public:
  virtual ~CRecordFile() = default;

  // Positions the file; writing beyond the end later extends it. False on failure.
  virtual bool Seek(uint64_t position) = 0;
  // Reads up to buffer.size() bytes from the position on; returns how many were read
  // (fewer at the end of the file or on a read error).
  virtual size_t Read(std::span<uint8_t> buffer) = 0;
  // Writes all bytes at the position; false when not all could be written.
  virtual bool Write(std::span<const uint8_t> bytes) = 0;
  // The file's length in bytes, or nothing when it cannot be told.
  virtual std::optional<uint64_t> Length() = 0;
};
