/*
 * Reads and writes a file of equally long records behind an info block and a header. The object
 * mirrors the numbers of both blocks and holds the bytes of a single record, which is the buffer
 * between the file and a ConfigRecord. For an existing file ReadInfo comes first, because the
 * offsets and id checks of the later calls use the numbers it loads. Callers use ids, which become
 * indexes by subtracting the first id.
 */
#include "settings/fixed_len_record.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "settings/little_endian.h"

namespace {

using Triple = std::array<uint32_t, 3>;

bool WriteTriple(CRecordFile& file, const Triple& numbers) {
  std::array<uint8_t, 12> bytes{};
  for (size_t i = 0; i < numbers.size(); ++i) StoreLittleEndian32(bytes.data() + 4 * i, numbers[i]);
  return file.Write(bytes);
}

// Reads three numbers from the file's position; nothing when fewer than 12 bytes are there.
std::optional<Triple> ReadTriple(CRecordFile& file) {
  std::array<uint8_t, 12> bytes{};
  // A short read is refused before decoding; otherwise the zeros left in the buffer would pass for
  // real numbers.
  if (file.Read(bytes) != bytes.size()) return std::nullopt;
  Triple numbers{};
  for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = LoadLittleEndian32(bytes.data() + 4 * i);
  return numbers;
}

}  // namespace

CFixedLenRecord::CFixedLenRecord(MessageSink showMessage) : showMessage_(std::move(showMessage)) {}

bool CFixedLenRecord::CheckHeader(CRecordFile& file) {
  const std::optional<Triple> header = ReadTriple(file);
  if (!header) return false;
  // The members take the file's values before any test, so they hold them even when the result is
  // false. The flag is tested ahead of the signature, so its message appears even if the signature
  // is wrong too.
  signature_ = (*header)[0];
  unicodeFlag_ = (*header)[1];
  firstRecordId_ = (*header)[2];
  if (unicodeFlag_ != 0) {
    if (showMessage_) showMessage_(kWideTextMessage);
    return false;
  }
  return signature_ == kSignature;
}

// Does not seek: it relies on WriteInfo having just left the position behind the info block.
// AppendRecord calls WriteInfo with false, which ends the mutual calls after one round.
bool CFixedLenRecord::WriteHeader(CRecordFile& file, bool alsoAppend) {
  if (!WriteTriple(file, {signature_, unicodeFlag_, firstRecordId_})) return false;
  return !alsoAppend || AppendRecord(file) >= 0;
}

bool CFixedLenRecord::WriteInfo(CRecordFile& file, bool alsoAppend) {
  if (!file.Seek(0) || !WriteTriple(file, {recordCount_, recordLength_, headerLength_})) {
    return false;
  }
  return headerLength_ == 0 || WriteHeader(file, alsoAppend);
}

bool CFixedLenRecord::ReadInfo(CRecordFile& file) {
  if (!file.Seek(0)) return false;
  const std::optional<Triple> info = ReadTriple(file);
  if (!info) return false;
  recordCount_ = (*info)[0];
  recordLength_ = (*info)[1];
  headerLength_ = (*info)[2];
  // Without a header, the signature, flag and first id keep the values they had before.
  if (headerLength_ == 0) return IsReadableLayout(file);
  // The header is looked at first, so that a set Unicode flag shows its message whatever
  // the lengths say; then a header shorter than its own three numbers, which would overlap
  // the first record, is refused.
  if (!CheckHeader(file)) return false;
  if (headerLength_ < kHeaderLength) return false;
  return IsReadableLayout(file);
}

int64_t CFixedLenRecord::AppendRecord(CRecordFile& file) {
  // One more would wrap the 32-bit count to 0.
  if (recordCount_ == std::numeric_limits<uint32_t>::max()) return -1;
  // The old count is the new record's index, and the raised count is what WriteInfo stores next.
  const int64_t index = recordCount_++;
  if (!WriteInfo(file, false)) return -1;
  // Without this, the new record would start as a copy of the last one handled.
  ClearRecord();
  currentIndex_ = index;
  return WriteRaw(file, index) ? index : -1;
}

bool CFixedLenRecord::ReadRaw(CRecordFile& file, int64_t index) {
  if (!SeekRecord(file, index)) return false;
  // Never more than one record, whatever the stored record length says.
  ConfigRecordBytes bytes{};
  const size_t wanted = std::min<size_t>(recordLength_, bytes.size());
  if (file.Read(std::span(bytes).first(wanted)) != wanted) return false;
  // Reached only after a full read; bytes beyond a shorter record length are 0.
  record_ = bytes;
  return true;
}

bool CFixedLenRecord::WriteRaw(CRecordFile& file, int64_t index) {
  if (!SeekRecord(file, index)) return false;
  const size_t length = std::min<size_t>(recordLength_, record_.size());
  return file.Write(std::span(record_).first(length));
}

bool CFixedLenRecord::SeekRecord(CRecordFile& file, int64_t index) {
  if (index < 0 || index > std::numeric_limits<uint32_t>::max()) return false;
  return file.Seek(RecordOffset(index));
}

void CFixedLenRecord::ClearRecord() { record_.fill(0); }

void CFixedLenRecord::PackRecord(const ConfigRecord& values) { EncodeConfigRecord(values, record_); }

void CFixedLenRecord::UnpackRecord(ConfigRecord& values) const {
  values = DecodeConfigRecord(record_);
}

bool CFixedLenRecord::ReadRecord(CRecordFile& file, int64_t id, ConfigRecord& values) {
  // With first id 101, id 103 is index 2, and id 100 gives -1, which HoldsIndex refuses.
  const int64_t index = id - FirstId();
  if (!HoldsIndex(index) || !ReadRaw(file, index)) return false;
  currentIndex_ = index;
  UnpackRecord(values);
  return true;
}

bool CFixedLenRecord::WriteRecord(CRecordFile& file, int64_t id, const ConfigRecord& values) {
  const int64_t index = id - FirstId();
  if (!HoldsIndex(index)) return false;
  PackRecord(values);
  // The current index moves only after the write succeeded.
  if (!WriteRaw(file, index)) return false;
  currentIndex_ = index;
  return true;
}

// Index and lengths are at most 2^32 - 1, so the offset cannot overflow 64 bits.
uint64_t CFixedLenRecord::RecordOffset(int64_t index) const {
  // The leading 64-bit value makes the whole sum 64-bit. With a 12-byte header and 876-byte
  // records, index 2 starts at 12 + 12 + 2 * 876 = 1776.
  return uint64_t{kInfoLength} + headerLength_ + static_cast<uint64_t>(index) * recordLength_;
}

bool CFixedLenRecord::HoldsIndex(int64_t index) const {
  return index >= 0 && index < int64_t{recordCount_};
}

bool CFixedLenRecord::IsReadableLayout(CRecordFile& file) const {
  if (recordLength_ != kConfigRecordLength) return false;
  const std::optional<uint64_t> length = file.Length();
  // The offset at the count is the end of the last record: two records need 1776 bytes. Extra
  // bytes behind them are accepted, an unknown length is not.
  return length && RecordOffset(recordCount_) <= *length;
}
