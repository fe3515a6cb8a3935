#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "drawing/title_data.h"

namespace {

std::tm Local(int64_t date) {
  const time_t seconds = static_cast<time_t>(date);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

TEST(TitleDate, TextsAtTheFixedPositionsGiveLocalMidnight) {
  struct Case {
    const char* text;
    int day, month, year;
  } cases[] = {
      {"05.03.2003", 5, 3, 2003},
      {"31.12.1999", 31, 12, 1999},
      {"29.02.2024", 29, 2, 2024},
      {"01.06.2040", 1, 6, 2040},  // after the 32-bit count runs out
      {" 5. 3.2003", 5, 3, 2003},  // blanks before the numbers are allowed
      {"05.03.2003 12:00", 5, 3, 2003},
  };
  for (const Case& c : cases) {
    const int64_t date = ParseTitleDate(c.text);
    const std::tm local = Local(date);
    EXPECT_EQ(local.tm_mday, c.day) << c.text;
    EXPECT_EQ(local.tm_mon + 1, c.month) << c.text;
    EXPECT_EQ(local.tm_year + 1900, c.year) << c.text;
    EXPECT_EQ(local.tm_hour, 0) << c.text;
    EXPECT_EQ(local.tm_min, 0) << c.text;
  }
  EXPECT_EQ(FormatTitleDate(ParseTitleDate("05.03.2003")), "05.03.2003");
  EXPECT_EQ(FormatTitleDate(ParseTitleDate("01.06.2040")), "01.06.2040");
  EXPECT_GT(ParseTitleDate("01.06.2040"), static_cast<int64_t>(INT32_MAX));
}

TEST(TitleDate, NumbersThatFormNoDateAreNormalisedByTheCalendar) {
  // 5.3.2003 is read as day 5, month 0 and year 3: the fifth of December of the year 2.
  EXPECT_EQ(FormatTitleDate(ParseTitleDate("5.3.2003")), "05.12.0002");
  EXPECT_NE(FormatTitleDate(ParseTitleDate("5.3.2003")), "05.03.2003");
  EXPECT_EQ(FormatTitleDate(ParseTitleDate("32.01.2003")), "01.02.2003");
  EXPECT_EQ(FormatTitleDate(ParseTitleDate("00.03.2003")), "28.02.2003");
  // Pieces without digits count as 0, as do missing pieces.
  EXPECT_EQ(ParseTitleDate("xx.yy.zzzz"), ParseTitleDate(""));
  EXPECT_EQ(ParseTitleDate("05.03"), ParseTitleDate("05.03.0000"));
}

}  // namespace
