// Reading configuration files: several records, wide texts, short and damaged files, and
// the record operations the reader is made of.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config_file_fixture.h"
#include "memory_record_file.h"
#include "settings/config_file.h"

namespace {

using namespace config_fixture;

// Name and number make records that can be told apart. The two fixed -1 values put negative
// numbers into each sample, so a lost sign is noticed in every comparison.
ConfigRecord SampleRecord(const std::string& name, int32_t number) {
  ConfigRecord values;
  values.PartListFirstRow = number;
  values.PartListFreeNum = -1;
  values.PartListTemplate = "/vorlagen/" + name + ".xlt";
  values.TitleBlockname = name;
  values.ExcelQtyColumn = "QT";
  values.WorksheetName = "Blatt " + name;
  values.WorksheetPosition = -1;
  return values;
}

// The tests start from what the writer itself produces, 900 bytes for one record, and then alter
// single places in it.
std::vector<uint8_t> WrittenFile(const ConfigRecord& values) {
  MemoryRecordFile file;
  EXPECT_TRUE(WriteConfigFile(file, values));
  return file.Bytes();
}

// What a read did: its result, the values afterwards, the messages shown.
struct ReadOutcome {
  ConfigImport result;
  ConfigRecord values;
  std::vector<int> messages;
};

// The values start as a recognisable old record, so a refused read that touched even one field
// shows up when they are compared with it afterwards.
ReadOutcome Read(std::vector<uint8_t> bytes, const ConfigRecord& before = SampleRecord("alt", 4)) {
  ReadOutcome outcome{ConfigImport::Refused, before, {}};
  MemoryRecordFile file(std::move(bytes));
  outcome.result = ReadConfigFile(file, outcome.values,
                                  [&outcome](int id) { outcome.messages.push_back(id); });
  return outcome;
}

TEST(ConfigFileReadingTest, ExportThenImportKeepsEveryValueAndSign) {
  ConfigRecord values = SampleRecord("Rahmen", -1);
  // The two extremes need all four bytes and the sign to survive the way through the file.
  values.PartListIndexNt = INT32_MIN;
  values.PartListStepWidth = INT32_MAX;
  const ReadOutcome outcome = Read(WrittenFile(values));
  EXPECT_EQ(outcome.result, ConfigImport::Imported);
  EXPECT_EQ(outcome.values, values);
  EXPECT_TRUE(outcome.messages.empty());
}

TEST(ConfigFileReadingTest, FileOfTwoRecordsGivesTheSecond) {
  std::vector<uint8_t> bytes = WrittenFile(SampleRecord("erster", 1));
  const std::vector<uint8_t> second = WrittenFile(SampleRecord("zweiter", 2));
  // Only the 876 record bytes of the second file are appended, without its 24 leading bytes. The
  // count at offset 0 must then say 2, or the second record would not belong to the file.
  bytes.insert(bytes.end(), second.begin() + kRecordStart, second.end());
  PutNumber(bytes, 0, 2);
  EXPECT_EQ(Read(bytes).values, SampleRecord("zweiter", 2));

  CFixedLenRecord record;
  MemoryRecordFile file(bytes);
  ASSERT_TRUE(record.ReadInfo(file));
  EXPECT_EQ(record.FirstId(), 101);
  // Ids run from the first id to first id + count - 1, here 101 + 2 - 1 = 102. The ids 100 and 103
  // just outside are refused below.
  EXPECT_EQ(record.LastId(), 102);
  ConfigRecord first;
  ASSERT_TRUE(record.ReadRecord(file, 101, first));
  EXPECT_EQ(first, SampleRecord("erster", 1));
  EXPECT_EQ(record.CurrentId(), 101);
  EXPECT_FALSE(record.ReadRecord(file, 103, first));
  EXPECT_FALSE(record.ReadRecord(file, 100, first));
}

// Record positions follow the stored header length and first id.
TEST(ConfigFileReadingTest, OtherHeaderLengthsAndFirstIds) {
  const std::vector<uint8_t> written = WrittenFile(SampleRecord("neu", 9));

  // Keeps the 12 bytes of the info block and drops the header. With a header length of 0 the
  // record starts at 12, and the missing signature is no reason to refuse the file.
  std::vector<uint8_t> noHeader(written.begin(), written.begin() + 12);
  noHeader.insert(noHeader.end(), written.begin() + kRecordStart, written.end());
  PutNumber(noHeader, 8, 0);
  EXPECT_EQ(Read(noHeader).values, SampleRecord("neu", 9));

  std::vector<uint8_t> longHeader = written;
  // Four more bytes after the known header move the record from 24 to 28, and the stored length of
  // 16 says so. The reader has to skip what it does not know. With first id 7 the only record has
  // id 7, so a fixed 101 would miss it.
  longHeader.insert(longHeader.begin() + kRecordStart, 4, 0xEE);
  PutNumber(longHeader, 8, 16);
  PutNumber(longHeader, 20, 7);  // first id
  EXPECT_EQ(Read(longHeader).values, SampleRecord("neu", 9));

  std::vector<uint8_t> trailing = written;
  // Bytes after the last announced record are ignored.
  trailing.resize(written.size() + 100, 0xAB);
  EXPECT_EQ(Read(trailing).values, SampleRecord("neu", 9));
}

TEST(ConfigFileReadingTest, FileWithoutRecordsChangesNothing) {
  std::vector<uint8_t> bytes(kHeaderBytes);
  // A count of 0 is a valid file with nothing to import, so the result is NoRecords and not
  // Refused.
  PutNumber(bytes, 0, 0);
  const ReadOutcome outcome = Read(bytes);
  EXPECT_EQ(outcome.result, ConfigImport::NoRecords);
  EXPECT_EQ(outcome.values, SampleRecord("alt", 4));
  EXPECT_TRUE(outcome.messages.empty());
}

// Wide texts are announced by the flag; the message comes before any other check, since
// such a file also has records of another length, and is shown also when the stated header
// length is too short for a valid header.
TEST(ConfigFileReadingTest, UnicodeFlagShowsItsMessageAndChangesNothing) {
  // The flag is the number at offset 16. Lengths 1, 4 and 11 are below the 12 bytes of a full
  // header, and 1752 is twice the usual 876; the message must appear in all eight combinations.
  for (const uint32_t headerLength : {12u, 1u, 4u, 11u}) {
    for (const uint32_t recordLength : {876u, 1752u}) {
      SCOPED_TRACE(testing::Message() << "header " << headerLength << ", record " << recordLength);
      std::vector<uint8_t> bytes = WrittenFile(SampleRecord("neu", 9));
      PutNumber(bytes, 4, recordLength);
      PutNumber(bytes, 8, headerLength);
      PutNumber(bytes, 16, 1);
      const ReadOutcome outcome = Read(bytes);
      EXPECT_EQ(outcome.result, ConfigImport::Refused);
      EXPECT_EQ(outcome.values, SampleRecord("alt", 4));
      EXPECT_EQ(outcome.messages, std::vector<int>{61470});
    }
  }
}

TEST(ConfigFileReadingTest, ShortAndDamagedFilesAreRefusedSilently) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Each case damages a fresh, valid file in one respect. The large numbers check the arithmetic
  // too: 12 + 0xFFFFFFF0 + 876 wraps in 32 bits to 872, which would seem to fit into 900 bytes.
  const std::vector<Case> cases = {
      {"empty file", [](auto& b) { b.clear(); }},
      {"info block cut", [](auto& b) { b.resize(11); }},
      {"info block only", [](auto& b) { b.resize(12); }},
      {"header cut", [](auto& b) { b.resize(23); }},
      {"header without record", [](auto& b) { b.resize(24); }},
      {"record cut by one byte", [](auto& b) { b.resize(899); }},
      {"wrong signature", [](auto& b) { PutNumber(b, 12, 0xD6F7E470); }},
      {"record length 875", [](auto& b) { PutNumber(b, 4, 875); }},
      {"record length 877", [](auto& b) { PutNumber(b, 4, 877); }},
      {"record length 0", [](auto& b) { PutNumber(b, 4, 0); }},
      {"header length 4", [](auto& b) { PutNumber(b, 8, 4); }},
      {"header length past the file", [](auto& b) { PutNumber(b, 8, 0xFFFFFFF0); }},
      {"two records announced, one there", [](auto& b) { PutNumber(b, 0, 2); }},
      {"huge record count", [](auto& b) { PutNumber(b, 0, 0xFFFFFFFF); }},
      {"huge count and first id", [](auto& b) {
         // Here the last id would wrap as well: 0xFFFFFFFF + 0xFFFFFFFF - 1 leaves 0xFFFFFFFD in
         // 32 bits.
         PutNumber(b, 0, 0xFFFFFFFF);
         PutNumber(b, 20, 0xFFFFFFFF);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = WrittenFile(SampleRecord("neu", 9));
    c.damage(bytes);
    const ReadOutcome outcome = Read(bytes);
    EXPECT_EQ(outcome.result, ConfigImport::Refused);
    EXPECT_EQ(outcome.values, SampleRecord("alt", 4));
    EXPECT_TRUE(outcome.messages.empty());
    // The info block already tells that the file cannot be read whole.
    MemoryRecordFile file(bytes);
    EXPECT_FALSE(CFixedLenRecord().ReadInfo(file));
  }
}

// A read that breaks off inside a record leaves the record bytes as they were.
TEST(ConfigFileReadingTest, RawReadOfACutRecordFails) {
  std::vector<uint8_t> bytes = WrittenFile(SampleRecord("neu", 9));
  MemoryRecordFile whole(bytes);
  CFixedLenRecord record;
  ASSERT_TRUE(record.ReadInfo(whole));
  // ReadRaw counts records from 0, unlike ReadRecord, which takes ids. This read fills the buffer
  // that the failing read below must leave alone.
  ASSERT_TRUE(record.ReadRaw(whole, 0));
  bytes.resize(bytes.size() - 1);
  MemoryRecordFile cut(bytes);
  EXPECT_FALSE(record.ReadRaw(cut, 0));
  ConfigRecord unpacked;
  record.UnpackRecord(unpacked);
  EXPECT_EQ(unpacked, SampleRecord("neu", 9));
  EXPECT_FALSE(record.ReadRaw(whole, -1));
}

TEST(ConfigFileRecordTest, AppendToAnEmptyFileWritesInfoHeaderAndClearedRecord) {
  CFixedLenRecord record;
  EXPECT_EQ(record.RecordCount(), 0u);
  // With no records the last id is one below the first: 101 + 0 - 1 = 100.
  EXPECT_EQ(record.LastId(), 100);
  MemoryRecordFile file;
  // AppendRecord returns the position counted from 0, while CurrentId gives the id, so the first
  // record is 0 and 101.
  EXPECT_EQ(record.AppendRecord(file), 0);
  EXPECT_EQ(record.CurrentId(), 101);
  EXPECT_EQ(record.LastId(), 101);
  EXPECT_EQ(file.Bytes(), EmptyFile());

  EXPECT_EQ(record.AppendRecord(file), 1);
  EXPECT_EQ(record.CurrentId(), 102);
  // The second append adds 876 bytes and also updates the count in the info block, which makes 24
  // + 2 * 876 = 1776 bytes.
  EXPECT_EQ(file.Bytes(), EmptyFile(2));
}

// Writing the info block with the append request also appends the first record.
TEST(ConfigFileRecordTest, WriteInfoWithAppendGivesTheSameFile) {
  CFixedLenRecord record;
  MemoryRecordFile file;
  ASSERT_TRUE(record.WriteInfo(file, true));
  EXPECT_EQ(record.CurrentId(), 101);
  EXPECT_EQ(file.Bytes(), EmptyFile());
}

TEST(ConfigFileRecordTest, WriteRecordRefusesAnIdOutsideTheFile) {
  CFixedLenRecord record;
  MemoryRecordFile file;
  ASSERT_EQ(record.AppendRecord(file), 0);
  // After one append only id 101 exists. The neighbours on both sides are refused before anything
  // is written, so the file stays as it was.
  EXPECT_FALSE(record.WriteRecord(file, 102, SampleRecord("neu", 9)));
  EXPECT_FALSE(record.WriteRecord(file, 100, SampleRecord("neu", 9)));
  EXPECT_EQ(file.Bytes(), EmptyFile());
}

}  // namespace
