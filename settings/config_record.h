#pragma once
// The one record of a configuration file: the export settings in the order in which the
// record holds them, and its fixed byte layout. Texts are UTF-8 here and Windows-1252 in
// the file; integers are signed 32-bit little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t kConfigRecordLength = 876;

using ConfigRecordBytes = std::array<uint8_t, kConfigRecordLength>;

// Members are declared in record order and bear the names of the settings they carry.
struct ConfigRecord {
  bool operator==(const ConfigRecord&) const = default;

  int32_t PartListFirstRow = 0;
  int32_t PartListFirstPos = 0;
  int32_t PartListFreeNum = 0;
  int32_t PartListFreeRows = 0;
  int32_t PartListIndexFt = 0;
  int32_t PartListIndexKt = 0;
  int32_t PartListIndexNt = 0;
  int32_t PartListStepWidth = 0;
  std::string PartListTemplate;  // at most 511 bytes in the file
  std::string TitleBlockname;    // attribute tags, block and worksheet names: at most 30
  std::string TitleZnrAttribute;
  std::string TitleDescr1Attribute;
  std::string TitleDescr2Attribute;
  std::string TitleAuthorAttribute;
  std::string TitleDateAttribute;
  std::string TitleZnrField;  // cell addresses: at most 4
  std::string TitleDescr1Field;
  std::string TitleDescr2Field;
  std::string TitleAuthorField;
  std::string TitleDateField;
  std::string ExcelItemColumn;  // column letters: at most 3
  std::string ExcelQtyColumn;
  std::string ExcelUserIdColumn;
  std::string ExcelDescrColumn;
  std::string ExcelDescr2Column;
  std::string ExcelStandardColumn;
  std::string ExcelStandard2Column;
  std::string ExcelMaterialColumn;
  std::string ExcelMaterial2Column;
  std::string ExcelMassColumn;
  std::string ExcelPriceColumn;
  std::string ExcelDimColumn;
  std::string ExcelUser1Column;
  std::string ExcelUser2Column;
  std::string ExcelUser3Column;
  std::string ExcelUser4Column;
  std::string ExcelUser5Column;
  std::string ExcelUser6Column;
  std::string ExcelUser7Column;
  std::string ExcelUser8Column;
  std::string ExcelNameColumn;
  std::string WorksheetName;
  int32_t WorksheetPosition = 0;
};

// Fills all 876 bytes. Each text is converted to Windows-1252 (a character outside it
// becomes '?'), cut to its field less one byte and padded with zero bytes; the two reserved
// bytes are zero.
void EncodeConfigRecord(const ConfigRecord& values, ConfigRecordBytes& bytes);

// Reads every value from the bytes. A text ends at its first zero byte or at the end of its
// field, whichever comes first; no byte outside a field is read.
ConfigRecord DecodeConfigRecord(const ConfigRecordBytes& bytes);
