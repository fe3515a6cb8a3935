#pragma once
// The data of a drawing's title block, and the date in its text form "dd.mm.yyyy".

#include <cstdint>
#include <functional>
#include <string>

class AcDbBlockTableRecord;
class AcDbDatabase;

struct TitleData {
  std::string drawingNumber;
  std::string description2;
  std::string description1;
  std::string author;
  // Seconds since 1 January 1970, 00:00 UTC; 64 bits, so that dates after January 2038 are
  // kept. Only the calendar day in local time is shown and exported.
  int64_t date = 0;
};

// Day, month and year of the date in local time, as "%02i.%02i.%04i" ("05.03.2003").
std::string FormatTitleDate(int64_t date);

// Midnight local time of the day written at the fixed positions "dd.mm.yyyy": day from the
// first two characters, month from the two starting at the fourth, year from the four
// starting at the seventh; each piece read as a decimal integer (leading blanks and one sign
// allowed; no leading digit gives 0). Pieces that form no real date - day 1 to the month's
// last day, month 1 to 12, year 1970 to 3000 - give the current date and time, as a drawing
// without a date does ("TT.MM.JJJJ", "-", "5.3.2003", "31.04.2024"); the user sees it on
// the title page and can correct it there.
int64_t ParseTitleDate(const std::string& text);

// Whether a block definition can be a title block: its name contains neither "Space" nor
// "GENAXEH" (letter case significant), it has attribute definitions and is not anonymous.
bool IsTitleBlockCandidate(const AcDbBlockTableRecord& record);

// Runs `visit` on every title block candidate of the block table of `db`, in table order,
// erased records and records that cannot be opened passed over; each record is open only
// during its visit. False when there is no database or its block table cannot be read.
bool ForEachTitleBlockCandidate(AcDbDatabase* db,
                                const std::function<void(const AcDbBlockTableRecord&)>& visit);
