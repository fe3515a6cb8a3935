#include <gtest/gtest.h>

#include "os/text.h"

namespace {

TEST(Text, FoldCaseCoversUmlautsAndKeepsOtherCharacters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Schriftfeld", "SCHRIFTFELD", true},
      {"Größe", "GRÖSSE", false},  // ß is not folded to ss
      {"ÄÖÜ", "äöü", true},
      {"Œuvre", "œUVRE", true},
      {"abc", "abd", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(os::EqualsNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
  EXPECT_EQ(os::UpperCase("müller-straße"), "MÜLLER-STRAßE");
  // Bytes that are not UTF-8 stay as they were.
  EXPECT_EQ(os::FoldCase("A\xFF" "B"), "a\xFF" "b");
}

TEST(Text, Windows1252RoundTripAndReplacement) {
  const std::string text = "Größe 5 € – „Zoll“";
  const std::string bytes = os::ToWindows1252(text);
  EXPECT_EQ(bytes, "Gr\xF6\xDF" "e 5 \x80 \x96 \x84Zoll\x93");
  EXPECT_EQ(os::FromWindows1252(bytes), text);
  EXPECT_EQ(os::ToWindows1252("Ω≈"), "??");
  EXPECT_EQ(os::ToWindows1252("a\xC3"), "a?");  // cut UTF-8 sequence
  // The five undefined bytes survive a round trip.
  EXPECT_EQ(os::ToWindows1252(os::FromWindows1252("\x81\x8D\x8F\x90\x9D")), "\x81\x8D\x8F\x90\x9D");
}

TEST(Text, TrimRightRemovesTrailingWhiteSpaceOnly) {
  EXPECT_EQ(os::TrimRight("  C:\\ACAD\\  \t\r\n"), "  C:\\ACAD\\");
  EXPECT_EQ(os::TrimRight("   "), "");
}

}  // namespace
