// The byte layout of a written configuration file and the texts in its fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_file_fixture.h"
#include "memory_record_file.h"
#include "settings/config_file.h"

namespace {

using namespace config_fixture;

// Values that fill every text field to its limit with a letter of its own, and integers that
// differ in every byte.
ConfigRecord FullRecord() {
  ConfigRecord values;
  // Unsigned, so that the sequence wraps around instead of overflowing.
  uint32_t number = 0xFFFFFFFFu;
  for (const IntegerAt& field : kIntegers) {
    values.*field.member = static_cast<int32_t>(number);
    number = number * 3u - 0x01020304u;
  }
  char letter = 'A';
  for (const TextAt& field : kTexts) {
    values.*field.member = std::string(field.size - 1, letter);
    letter = letter == 'Z' ? 'a' : static_cast<char>(letter + 1);
  }
  return values;
}

// The file that FullRecord gives, built from the table byte by byte.
std::vector<uint8_t> FullRecordFile() {
  const ConfigRecord values = FullRecord();
  std::vector<uint8_t> bytes = EmptyFile();
  for (const IntegerAt& field : kIntegers) {
    PutNumber(bytes, kRecordStart + field.offset, static_cast<uint32_t>(values.*field.member));
  }
  for (const TextAt& field : kTexts) PutBytes(bytes, kRecordStart + field.offset, values.*field.member);
  return bytes;
}

TEST(ConfigFileLayoutTest, WrittenFileEqualsTheFileBuiltFromTheTable) {
  MemoryRecordFile file;
  ASSERT_TRUE(WriteConfigFile(file, FullRecord()));
  const std::vector<uint8_t> expected = FullRecordFile();
  ASSERT_EQ(file.Bytes().size(), kFileLength);
  for (size_t i = 0; i < kFileLength; ++i) {
    ASSERT_EQ(file.Bytes()[i], expected[i]) << "at file offset " << i;
  }
}

TEST(ConfigFileLayoutTest, FileBuiltFromTheTableReadsAsItsValues) {
  MemoryRecordFile file(FullRecordFile());
  ConfigRecord read;
  ASSERT_EQ(ReadConfigFile(file, read), ConfigImport::Imported);
  EXPECT_EQ(read, FullRecord());
}

TEST(ConfigFileLayoutTest, DefaultValuesGiveAnAllZeroRecordButForTheIntegers) {
  ConfigRecord values;
  values.PartListFirstRow = 1;
  values.WorksheetPosition = -1;
  MemoryRecordFile file;
  ASSERT_TRUE(WriteConfigFile(file, values));
  std::vector<uint8_t> expected = EmptyFile();
  PutNumber(expected, kRecordStart + 0, 1);
  PutNumber(expected, kRecordStart + 872, 0xFFFFFFFF);
  EXPECT_EQ(file.Bytes(), expected);
}

// Texts are converted to Windows-1252 first and then cut, so that a field holds as many
// characters as it has bytes less one, umlauts included.
TEST(ConfigFileLayoutTest, TextsAreConvertedThenCutToTheirField) {
  struct Case {
    const char* what;
    std::string ConfigRecord::*member;
    size_t offset;
    std::string written;
    std::string fieldBytes;  // before the zero padding
    std::string readBack;
  };
  const std::string ae30(30, '\xE4');
  std::string ae31Utf8;
  for (int i = 0; i < 31; ++i) ae31Utf8 += "ä";
  const std::vector<Case> cases = {
      {"long template", &ConfigRecord::PartListTemplate, 32, std::string(600, 'x'),
       std::string(511, 'x'), std::string(511, 'x')},
      {"long worksheet name", &ConfigRecord::WorksheetName, 839, std::string(40, 'W'),
       std::string(30, 'W'), std::string(30, 'W')},
      {"umlauts", &ConfigRecord::WorksheetName, 839, "Stückliste Maße", "St\xFC" "ckliste Ma\xDF" "e",
       "Stückliste Maße"},
      {"umlauts to the limit", &ConfigRecord::TitleBlockname, 544, ae31Utf8, ae30,
       ae31Utf8.substr(0, 60)},
      {"euro sign", &ConfigRecord::TitleZnrField, 730, "€1", "\x80" "1", "€1"},
      {"outside the code page", &ConfigRecord::TitleAuthorAttribute, 668, "Ωmega 中",
       "?mega ?", "?mega ?"},
      {"column of four letters", &ConfigRecord::ExcelNameColumn, 835, "ABCD", "ABC", "ABC"},
      {"cell of five characters", &ConfigRecord::TitleDateField, 750, "AB123", "AB12", "AB12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigRecord values;
    values.*c.member = c.written;
    MemoryRecordFile file;
    ASSERT_TRUE(WriteConfigFile(file, values));

    std::vector<uint8_t> expected = EmptyFile();
    PutBytes(expected, kRecordStart + c.offset, c.fieldBytes);
    EXPECT_EQ(file.Bytes(), expected);

    ConfigRecord read;
    ASSERT_EQ(ReadConfigFile(file, read), ConfigImport::Imported);
    EXPECT_EQ(read.*c.member, c.readBack);
  }
}

// A field filled to its last byte ends at the field's end: neither the next field nor the
// reserved bytes leak into it.
TEST(ConfigFileLayoutTest, TextWithoutZeroByteEndsAtItsField) {
  std::vector<uint8_t> bytes = EmptyFile();
  PutBytes(bytes, kRecordStart + 750, "ABCDE");            // TitleDateField, 5 bytes
  PutBytes(bytes, kRecordStart + 755, "FG");               // ExcelItemColumn
  PutBytes(bytes, kRecordStart + 839, std::string(31, 'N'));  // WorksheetName
  PutBytes(bytes, kRecordStart + 870, "RR");               // reserved
  PutNumber(bytes, kRecordStart + 872, 0x52525252);
  MemoryRecordFile file(bytes);
  ConfigRecord read;
  ASSERT_EQ(ReadConfigFile(file, read), ConfigImport::Imported);
  EXPECT_EQ(read.TitleDateField, "ABCDE");
  EXPECT_EQ(read.ExcelItemColumn, "FG");
  EXPECT_EQ(read.WorksheetName, std::string(31, 'N'));
}

}  // namespace
