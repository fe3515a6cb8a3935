#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "drawing/title_data.h"

namespace {

// Runs each test in a time zone of its own: UTC, and Berlin, where daylight saving time
// moves local midnight of a summer day by another hour.
class TitleDate : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    setenv("TZ", GetParam(), 1);
    tzset();
    // A zone the system does not know would silently be UTC and prove nothing.
    ASSERT_EQ(UtcOffset(1046822400), IsBerlin() ? 3600 : 0) << "time zone data missing";
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  bool IsBerlin() const { return std::string(GetParam()) == "Europe/Berlin"; }
  static long UtcOffset(int64_t date) {
    const time_t seconds = static_cast<time_t>(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_gmtoff;
  }

 private:
  std::optional<std::string> saved_;
};

TEST_P(TitleDate, TextsAtTheFixedPositionsGiveLocalMidnight) {
  struct Case {
    const char* text;
    int64_t utc;     // local midnight in UTC
    int64_t berlin;  // and in Berlin: an hour earlier in winter, two in summer
  } cases[] = {
      {"05.03.2003", 1046822400, 1046818800},
      {" 5. 3.2003", 1046822400, 1046818800},  // blanks before the numbers are allowed
      {"05.03.2003 12:00", 1046822400, 1046818800},
      {"29.02.2024", 1709164800, 1709161200},
      {"01.06.2040", 2222121600, 2222114400},  // summer, after the 32-bit count runs out
      {"01.01.1970", 0, -3600},
      {"31.12.3000", 32535129600, 32535126000},
  };
  for (const Case& c : cases) {
    const int64_t date = ParseTitleDate(c.text);
    EXPECT_EQ(date, IsBerlin() ? c.berlin : c.utc) << c.text;
  }
}

TEST_P(TitleDate, FormatShowsTheLocalCalendarDay) {
  struct Case {
    int64_t date;
    const char* utc;
    const char* berlin;
  } cases[] = {
      {1046822400, "05.03.2003", "05.03.2003"},
      {2222121600 - 3600, "31.05.2040", "01.06.2040"},  // 23:00 UTC is 01:00 in Berlin
      {2222114400, "31.05.2040", "01.06.2040"},         // midnight in Berlin
      {-3600, "31.12.1969", "01.01.1970"},
      {32535129600, "31.12.3000", "31.12.3000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTitleDate(c.date), IsBerlin() ? c.berlin : c.utc) << c.date;
}

// Pieces that form no real day of the years 1970 to 3000 give the current date and time.
TEST_P(TitleDate, TextsThatFormNoDateGiveTheCurrentDate) {
  for (const char* text : {"TT.MM.JJJJ", "-", "", "5.3.2003",  // day 5, month 0, year 3
                           "32.01.2003", "00.03.2003", "29.02.2023", "31.04.2024", "30.02.2000",
                           "29.02.2100", "01.13.2024", "01.00.2024", "-1.01.2024", "01.-1.2024",
                           "31.12.1969", "01.01.3001", "05.03", "05.03.0000"}) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t date = ParseTitleDate(text);
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(date, before) << text;
    EXPECT_LE(date, after) << text;
  }
  // Leap days of leap years are real days.
  EXPECT_EQ(FormatTitleDate(ParseTitleDate("29.02.2000")), "29.02.2000");
}

std::string ZoneName(const ::testing::TestParamInfo<const char*>& zone) {
  return std::string(zone.param) == "UTC" ? "Utc" : "Berlin";
}

INSTANTIATE_TEST_SUITE_P(TimeZones, TitleDate, ::testing::Values("UTC", "Europe/Berlin"), ZoneName);

}  // namespace
