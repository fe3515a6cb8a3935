#pragma once
// The configuration file: an info block (record count, record length, header length), a
// header (signature, Unicode flag, first record id) and fixed-length records. Record i,
// counted from 0, starts at 12 + header length + i * record length. All numbers are 32-bit
// little-endian.

#include <cstdint>
#include <functional>

#include "settings/config_record.h"
#include "settings/record_file.h"

class CFixedLenRecord {
 public:
  static constexpr uint32_t kSignature = 0xD6F7E471;
  static constexpr uint32_t kFirstRecordId = 101;
  static constexpr uint32_t kInfoLength = 12;
  static constexpr uint32_t kHeaderLength = 12;
  // String shown when a file holds wide texts ("Cannot read zelvant config file.\nANSI
  // version of zelvant config file expected.").
  static constexpr int kWideTextMessage = 61470;

  // Shows the message box with the string of that id.
  using MessageSink = std::function<void(int stringId)>;

  // Header 0xD6F7E471, 0, 101; info 0, 876, 12. Without a sink, messages are not shown.
  explicit CFixedLenRecord(MessageSink showMessage = {});
  virtual ~CFixedLenRecord() = default;

  // Reads the header from the file's position. False when it is shorter than 12 bytes, when
  // the Unicode flag is set (after showing its message) or when the signature is wrong.
  virtual bool CheckHeader(CRecordFile& file);
  // Writes signature, Unicode flag and first record id at the file's position; with
  // `alsoAppend`, then appends a record.
  virtual bool WriteHeader(CRecordFile& file, bool alsoAppend);
  // Writes the info block at 0, then the header when the header length is not 0.
  virtual bool WriteInfo(CRecordFile& file, bool alsoAppend);
  // Reads the info block at 0 and checks the header (none when the header length is 0).
  // Also false, without a message, for a file this record cannot read whole: a record length
  // other than 876, a header length of 1 to 11, or fewer bytes than the count of records
  // needs. A true result thus means every record from FirstId to LastId can be read.
  virtual bool ReadInfo(CRecordFile& file);
  // Adds a cleared record at the end, makes it the current one, rewrites the info block and
  // returns its index; -1 when the file could not be written.
  virtual int64_t AppendRecord(CRecordFile& file);
  // Read or write the record bytes at `index`: one record length, but never more than the
  // 876 bytes of one record. False unless all of them moved; a failed read keeps the bytes.
  virtual bool ReadRaw(CRecordFile& file, int64_t index);
  virtual bool WriteRaw(CRecordFile& file, int64_t index);
  // Positions the file at the start of the record at `index`.
  virtual bool SeekRecord(CRecordFile& file, int64_t index);

  // All integers 0 and all texts empty.
  void ClearRecord();
  void PackRecord(const ConfigRecord& values);
  void UnpackRecord(ConfigRecord& values) const;
  // Read or write the record of `id` (FirstId to LastId). On failure `values` is untouched.
  bool ReadRecord(CRecordFile& file, int64_t id, ConfigRecord& values);
  bool WriteRecord(CRecordFile& file, int64_t id, const ConfigRecord& values);

  int64_t FirstId() const { return firstRecordId_; }
  int64_t LastId() const { return FirstId() + recordCount_ - 1; }
  int64_t CurrentId() const { return FirstId() + currentIndex_; }

  uint32_t RecordCount() const { return recordCount_; }
  uint32_t RecordLength() const { return recordLength_; }
  uint32_t HeaderLength() const { return headerLength_; }
  uint32_t Signature() const { return signature_; }
  uint32_t UnicodeFlag() const { return unicodeFlag_; }

 private:
  uint64_t RecordOffset(int64_t index) const;
  bool HoldsIndex(int64_t index) const;
  bool IsReadableLayout(CRecordFile& file) const;

  int64_t currentIndex_ = 0;
  uint32_t signature_ = kSignature;
  uint32_t unicodeFlag_ = 0;
  uint32_t firstRecordId_ = kFirstRecordId;
  uint32_t recordCount_ = 0;
  uint32_t recordLength_ = kConfigRecordLength;
  uint32_t headerLength_ = kHeaderLength;
  ConfigRecordBytes record_{};
  MessageSink showMessage_;
};
