#pragma once
// The configuration file's layout written out from its table, independently of the code:
// fixed header bytes, and the offset and size of every field of the record.

#include <cstdint>
#include <string>
#include <vector>

#include "settings/config_record.h"

namespace config_fixture {

struct IntegerAt {
  size_t offset;  // within the record
  int32_t ConfigRecord::*member;
};

struct TextAt {
  size_t offset;  // within the record
  size_t size;
  std::string ConfigRecord::*member;
};

inline const std::vector<IntegerAt> kIntegers = {
    {0, &ConfigRecord::PartListFirstRow},   {4, &ConfigRecord::PartListFirstPos},
    {8, &ConfigRecord::PartListFreeNum},    {12, &ConfigRecord::PartListFreeRows},
    {16, &ConfigRecord::PartListIndexFt},   {20, &ConfigRecord::PartListIndexKt},
    {24, &ConfigRecord::PartListIndexNt},   {28, &ConfigRecord::PartListStepWidth},
    {872, &ConfigRecord::WorksheetPosition},
};

inline const std::vector<TextAt> kTexts = {
    {32, 512, &ConfigRecord::PartListTemplate},    {544, 31, &ConfigRecord::TitleBlockname},
    {575, 31, &ConfigRecord::TitleZnrAttribute},   {606, 31, &ConfigRecord::TitleDescr1Attribute},
    {637, 31, &ConfigRecord::TitleDescr2Attribute}, {668, 31, &ConfigRecord::TitleAuthorAttribute},
    {699, 31, &ConfigRecord::TitleDateAttribute},  {730, 5, &ConfigRecord::TitleZnrField},
    {735, 5, &ConfigRecord::TitleDescr1Field},     {740, 5, &ConfigRecord::TitleDescr2Field},
    {745, 5, &ConfigRecord::TitleAuthorField},     {750, 5, &ConfigRecord::TitleDateField},
    {755, 4, &ConfigRecord::ExcelItemColumn},      {759, 4, &ConfigRecord::ExcelQtyColumn},
    {763, 4, &ConfigRecord::ExcelUserIdColumn},    {767, 4, &ConfigRecord::ExcelDescrColumn},
    {771, 4, &ConfigRecord::ExcelDescr2Column},    {775, 4, &ConfigRecord::ExcelStandardColumn},
    {779, 4, &ConfigRecord::ExcelStandard2Column}, {783, 4, &ConfigRecord::ExcelMaterialColumn},
    {787, 4, &ConfigRecord::ExcelMaterial2Column}, {791, 4, &ConfigRecord::ExcelMassColumn},
    {795, 4, &ConfigRecord::ExcelPriceColumn},     {799, 4, &ConfigRecord::ExcelDimColumn},
    {803, 4, &ConfigRecord::ExcelUser1Column},     {807, 4, &ConfigRecord::ExcelUser2Column},
    {811, 4, &ConfigRecord::ExcelUser3Column},     {815, 4, &ConfigRecord::ExcelUser4Column},
    {819, 4, &ConfigRecord::ExcelUser5Column},     {823, 4, &ConfigRecord::ExcelUser6Column},
    {827, 4, &ConfigRecord::ExcelUser7Column},     {831, 4, &ConfigRecord::ExcelUser8Column},
    {835, 4, &ConfigRecord::ExcelNameColumn},      {839, 31, &ConfigRecord::WorksheetName},
};

constexpr size_t kRecordStart = 24;
constexpr size_t kFileLength = 900;

// Info block and header of a file written by the module: count 1, record length 876,
// header length 12, signature 0xD6F7E471, ANSI texts, first id 101.
inline const std::vector<uint8_t> kHeaderBytes = {
    0x01, 0x00, 0x00, 0x00, 0x6C, 0x03, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
    0x71, 0xE4, 0xF7, 0xD6, 0x00, 0x00, 0x00, 0x00, 0x65, 0x00, 0x00, 0x00,
};

inline void PutNumber(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

inline void PutBytes(std::vector<uint8_t>& bytes, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) bytes.at(at + i) = static_cast<uint8_t>(text[i]);
}

// A file of `count` records (all bytes zero), laid out as the module writes it.
inline std::vector<uint8_t> EmptyFile(uint32_t count = 1) {
  std::vector<uint8_t> bytes(kRecordStart + size_t{count} * 876, 0);
  std::copy(kHeaderBytes.begin(), kHeaderBytes.end(), bytes.begin());
  PutNumber(bytes, 0, count);
  return bytes;
}

}  // namespace config_fixture
