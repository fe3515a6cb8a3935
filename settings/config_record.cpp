/*
 * Converts the settings between ConfigRecord and the fixed byte layout of the file. Two tables
 * pair each offset with a pointer to a member, and both encoding and decoding loop over these same
 * tables, so the two directions cannot disagree about where a value lies. A compile-time check
 * proves that the tables and the reserved bytes fill the record without gap or overlap. A new or
 * moved field therefore needs a table change that keeps the sum intact.
 */
#include "settings/config_record.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "os/text.h"
#include "settings/little_endian.h"

namespace {

struct IntegerField {
  size_t offset;
  int32_t ConfigRecord::*member;
};

// The size counts the closing zero byte, so a field of 5 bytes carries at most 4 characters.
struct TextField {
  size_t offset;
  size_t size;
  std::string ConfigRecord::*member;
};

// These two bytes lie between the end of WorksheetName (839 + 31 = 870) and WorksheetPosition at
// 872.
constexpr size_t kReservedOffset = 870;
constexpr size_t kReservedSize = 2;

constexpr std::array kIntegerFields{
    IntegerField{0, &ConfigRecord::PartListFirstRow},
    IntegerField{4, &ConfigRecord::PartListFirstPos},
    IntegerField{8, &ConfigRecord::PartListFreeNum},
    IntegerField{12, &ConfigRecord::PartListFreeRows},
    IntegerField{16, &ConfigRecord::PartListIndexFt},
    IntegerField{20, &ConfigRecord::PartListIndexKt},
    IntegerField{24, &ConfigRecord::PartListIndexNt},
    IntegerField{28, &ConfigRecord::PartListStepWidth},
    IntegerField{872, &ConfigRecord::WorksheetPosition},
};

// Each entry starts where the one before it ends: PartListTemplate covers 32 to 543, so
// TitleBlockname begins at 544.
constexpr std::array kTextFields{
    TextField{32, 512, &ConfigRecord::PartListTemplate},
    TextField{544, 31, &ConfigRecord::TitleBlockname},
    TextField{575, 31, &ConfigRecord::TitleZnrAttribute},
    TextField{606, 31, &ConfigRecord::TitleDescr1Attribute},
    TextField{637, 31, &ConfigRecord::TitleDescr2Attribute},
    TextField{668, 31, &ConfigRecord::TitleAuthorAttribute},
    TextField{699, 31, &ConfigRecord::TitleDateAttribute},
    TextField{730, 5, &ConfigRecord::TitleZnrField},
    TextField{735, 5, &ConfigRecord::TitleDescr1Field},
    TextField{740, 5, &ConfigRecord::TitleDescr2Field},
    TextField{745, 5, &ConfigRecord::TitleAuthorField},
    TextField{750, 5, &ConfigRecord::TitleDateField},
    TextField{755, 4, &ConfigRecord::ExcelItemColumn},
    TextField{759, 4, &ConfigRecord::ExcelQtyColumn},
    TextField{763, 4, &ConfigRecord::ExcelUserIdColumn},
    TextField{767, 4, &ConfigRecord::ExcelDescrColumn},
    TextField{771, 4, &ConfigRecord::ExcelDescr2Column},
    TextField{775, 4, &ConfigRecord::ExcelStandardColumn},
    TextField{779, 4, &ConfigRecord::ExcelStandard2Column},
    TextField{783, 4, &ConfigRecord::ExcelMaterialColumn},
    TextField{787, 4, &ConfigRecord::ExcelMaterial2Column},
    TextField{791, 4, &ConfigRecord::ExcelMassColumn},
    TextField{795, 4, &ConfigRecord::ExcelPriceColumn},
    TextField{799, 4, &ConfigRecord::ExcelDimColumn},
    TextField{803, 4, &ConfigRecord::ExcelUser1Column},
    TextField{807, 4, &ConfigRecord::ExcelUser2Column},
    TextField{811, 4, &ConfigRecord::ExcelUser3Column},
    TextField{815, 4, &ConfigRecord::ExcelUser4Column},
    TextField{819, 4, &ConfigRecord::ExcelUser5Column},
    TextField{823, 4, &ConfigRecord::ExcelUser6Column},
    TextField{827, 4, &ConfigRecord::ExcelUser7Column},
    TextField{831, 4, &ConfigRecord::ExcelUser8Column},
    TextField{835, 4, &ConfigRecord::ExcelNameColumn},
    TextField{839, 31, &ConfigRecord::WorksheetName},
};

// Every byte of the record belongs to exactly one field or to the reserved bytes.
constexpr bool LayoutCoversRecordOnce() {
  std::array<int, kConfigRecordLength> owners{};
  auto claim = [&owners](size_t offset, size_t size) {
    // The bound on i keeps an oversized field from indexing past the array; the return value
    // reports it instead.
    for (size_t i = offset; i < offset + size && i < owners.size(); ++i) ++owners[i];
    return offset + size <= owners.size();
  };
  bool inside = claim(kReservedOffset, kReservedSize);
  // The claim stands left of && so that it runs even after an earlier failure.
  for (const IntegerField& field : kIntegerFields) inside = claim(field.offset, 4) && inside;
  for (const TextField& field : kTextFields) inside = claim(field.offset, field.size) && inside;
  // A gap leaves a count of 0 and an overlap gives 2 or more; either one stops the build.
  return inside && std::all_of(owners.begin(), owners.end(), [](int n) { return n == 1; });
}
static_assert(LayoutCoversRecordOnce(), "the record layout must tile its 876 bytes");

// Cutting happens after the conversion, where each character is one byte, so no character is
// split. The closing zero is not written here: the caller must have zeroed the record first.
void EncodeText(const std::string& utf8, const TextField& field, ConfigRecordBytes& bytes) {
  const std::string ansi = os::ToWindows1252(utf8);
  const size_t length = std::min(ansi.size(), field.size - 1);  // the last byte stays zero
  std::memcpy(bytes.data() + field.offset, ansi.data(), length);
}

std::string DecodeText(const ConfigRecordBytes& bytes, const TextField& field) {
  const std::string_view area(reinterpret_cast<const char*>(bytes.data() + field.offset),
                              field.size);
  // Without a zero byte find returns npos, and substr then yields the whole field; a zero in first
  // place yields an empty text.
  return os::FromWindows1252(area.substr(0, area.find('\0')));
}

}  // namespace

void EncodeConfigRecord(const ConfigRecord& values, ConfigRecordBytes& bytes) {
  // Must come before the fields are stored, since it supplies the zero padding behind each text as
  // well as the reserved bytes.
  bytes.fill(0);
  for (const IntegerField& field : kIntegerFields) {
    // The bit pattern is kept, so a negative number survives the round trip: -1 is stored as four
    // bytes of 0xFF.
    StoreLittleEndian32(bytes.data() + field.offset, std::bit_cast<uint32_t>(values.*field.member));
  }
  for (const TextField& field : kTextFields) EncodeText(values.*field.member, field, bytes);
}

// Accepts any byte content, since no value is checked for range and the reserved bytes are
// ignored. Encoding and decoding again gives equal settings only if each text fits its field, has
// no embedded zero and uses characters that Windows-1252 knows.
ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes) {
  ConfigRecord values;
  for (const IntegerField& field : kIntegerFields) {
    values.*field.member = std::bit_cast<int32_t>(LoadLittleEndian32(bytes.data() + field.offset));
  }
  for (const TextField& field : kTextFields) values.*field.member = DecodeText(bytes, field);
  return values;
}
