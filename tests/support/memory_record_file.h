/*
 * Implements the record file interface over a byte vector, so settings code can run without a
 * disk. Reads and writes share one position, which Seek sets and each transfer advances.
 */
#pragma once
// A configuration file held in memory, for tests and the fuzz target.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "settings/record_file.h"

class MemoryRecordFile final : public CRecordFile {
 public:
  MemoryRecordFile() = default;
  explicit MemoryRecordFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  bool Seek(uint64_t position) override {
    position_ = position;
    return true;
  }
  size_t Read(std::span<uint8_t> buffer) override {
    // A seek past the end is allowed; this keeps the subtraction below from wrapping.
    if (position_ >= bytes_.size()) return 0;
    const size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - position_);
    std::memcpy(buffer.data(), bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
  bool Write(std::span<const uint8_t> bytes) override {
    // Any gap is filled with zeros: 4 bytes written at position 10 of an empty file make it 14
    // bytes long.
    if (position_ + bytes.size() > bytes_.size()) bytes_.resize(position_ + bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<ptrdiff_t>(position_));
    position_ += bytes.size();
    return true;
  }
  std::optional<uint64_t> Length() override { return bytes_.size(); }

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0;
};
