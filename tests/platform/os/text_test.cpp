#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(Text, Windows1252OrderPutsItsHighCharactersBeforeLatin1AndForeignOnesLast) {
  // Ascending: ASCII, then 0x80..0x9F of the code page (€ 0x80, „ 0x84, Š 0x8A, Œ 0x8C,
  // Ž 0x8E, – 0x96, — 0x97), then Latin-1 (Ä 0xC4, ÿ 0xFF), then characters outside the code
  // page by code point (Ā U+0100, Ω U+03A9, 中 U+4E2D, 😀 U+1F600), then bytes that are no
  // UTF-8. In UTF-8 byte order Ä and ÿ would come before €, and Ω before –.
  const std::vector<std::string> ascending = {
      "",  "A", "AB", "Z", "a",  "z~", "€", "€A", "„",    "Š",    "Œ", "Ž",
      "–", "—", "Ä",  "Äa", "ÿ", "Ā",  "Ω", "中", "😀", "\x80", "\xFF"};
  for (size_t i = 0; i < ascending.size(); ++i) {
    EXPECT_FALSE(os::LessInWindows1252Order(ascending[i], ascending[i])) << ascending[i];
    for (size_t j = i + 1; j < ascending.size(); ++j) {
      EXPECT_TRUE(os::LessInWindows1252Order(ascending[i], ascending[j]))
          << ascending[i] << " < " << ascending[j];
      EXPECT_FALSE(os::LessInWindows1252Order(ascending[j], ascending[i]))
          << ascending[j] << " < " << ascending[i];
    }
  }
}

TEST(Text, TrimRightRemovesTrailingWhiteSpaceOnly) {
  EXPECT_EQ(os::TrimRight("  C:\\ACAD\\  \t\r\n"), "  C:\\ACAD\\");
  EXPECT_EQ(os::TrimRight("   "), "");
}

}  // namespace
