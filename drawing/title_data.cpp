#include "drawing/title_data.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>

#include "cad/db.h"
#include "cad/dbopened.h"

namespace {

// The piece of `text` at `start` of at most `length` characters, read as a decimal integer
// the way the C library reads one: blanks, one sign, digits up to the first other character.
long ReadPiece(const std::string& text, size_t start, size_t length) {
  if (start >= text.size()) return 0;
  const std::string piece = text.substr(start, length);
  size_t pos = 0;
  while (pos < piece.size() && std::isspace(static_cast<unsigned char>(piece[pos]))) ++pos;
  bool negative = false;
  if (pos < piece.size() && (piece[pos] == '+' || piece[pos] == '-')) {
    negative = piece[pos] == '-';
    ++pos;
  }
  long value = 0;
  for (; pos < piece.size() && std::isdigit(static_cast<unsigned char>(piece[pos])); ++pos) {
    value = value * 10 + (piece[pos] - '0');
  }
  return negative ? -value : value;
}

}  // namespace

std::string FormatTitleDate(int64_t date) {
  const time_t seconds = static_cast<time_t>(date);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return "00.00.0000";
  char text[32];
  std::snprintf(text, sizeof text, "%02i.%02i.%04i", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  return text;
}

namespace {

bool IsLeapYear(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Whether the pieces name a day of the calendar that the date control and the workbook can
// show: day 1 to the month's last day, month 1 to 12, year 1970 to 3000.
bool IsRealDate(long day, long month, long year) {
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1970 || year > 3000 || month < 1 || month > 12) return false;
  const long last = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  return day >= 1 && day <= last;
}

}  // namespace

int64_t ParseTitleDate(const std::string& text) {
  const long day = ReadPiece(text, 0, 2);
  const long month = ReadPiece(text, 3, 2);
  const long year = ReadPiece(text, 6, 4);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (!IsRealDate(day, month, year)) return now;
  std::tm local{};
  local.tm_mday = static_cast<int>(day);
  local.tm_mon = static_cast<int>(month) - 1;
  local.tm_year = static_cast<int>(year) - 1900;
  local.tm_isdst = -1;  // the system decides daylight saving time for that day
  const time_t seconds = mktime(&local);
  // -1 is the conversion's failure value; no local midnight of these years falls on it.
  if (seconds == static_cast<time_t>(-1)) return now;
  return static_cast<int64_t>(seconds);
}

bool IsTitleBlockCandidate(const AcDbBlockTableRecord& record) {
  const std::string& name = record.name();
  if (name.find("Space") != std::string::npos) return false;
  if (name.find("GENAXEH") != std::string::npos) return false;
  return record.hasAttributeDefinitions() && !record.isAnonymous();
}

bool ForEachTitleBlockCandidate(AcDbDatabase* db,
                                const std::function<void(const AcDbBlockTableRecord&)>& visit) {
  if (db == nullptr) return false;
  AcDbOpened<AcDbBlockTable> table;
  if (db->getSymbolTable(table.out(), AcDb::kForRead) != Acad::eOk) return false;
  std::unique_ptr<AcDbBlockTableIterator> iterator;
  if (table->newIterator(iterator, true, true) != Acad::eOk || !iterator) return false;
  for (; !iterator->done(); iterator->step(true, true)) {
    AcDbOpened<AcDbBlockTableRecord> record;
    if (iterator->getRecord(record.out(), AcDb::kForRead, false) != Acad::eOk) continue;
    if (IsTitleBlockCandidate(*record.get())) visit(*record.get());
  }
  return true;
}
