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

TEST(Text, WildcardsCoverTheWholeTextCharacterByCharacter) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"*", "", true},
      {"*", "Achsen", true},
      {"", "", true},
      {"", "A", false},
      {"achsen", "ACHSEN", true},
      {"ACH", "ACHSEN", false},  // the whole text, not a part of it
      {"*EN", "POSITIONEN", true},
      {"*EN", "ENDE", false},
      {"A*S?N", "ACHSEN", true},
      {"A*S?N", "ASN", false},
      {"*a*a*", "banana", true},
      {"*a*a*a*a", "banana", false},
      {"Bema?ung", "BEMASSUNG", false},
      {"Bema?ung", "Bemaßung", true},  // '?' is one character, ß two bytes
      {"?", "Ä", true},
      {"??", "Ä", false},
      {"Ö*", "öl", true},
      {"*ß", "Maß", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::MatchesWildcards(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
  }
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

// The bytes of text files as other programs write them.
TEST(Text, DecodeTextFileKnowsByteOrderMarksAndUtf16WithoutOne) {
  using E = os::TextFileEncoding;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    E encoding;
  } cases[] = {
      {"UTF-8", "Ma\xC3\x9F", "Maß", E::Plain},
      {"UTF-8 mit BOM", "\xEF\xBB\xBFMa\xC3\x9F", "Maß", E::Utf8WithBom},
      {"Windows-1252 bleibt", "Ma\xDF", "Ma\xDF", E::Plain},
      {"UTF-16 LE mit BOM", std::string("\xFF\xFEM\0\xDF\0", 6), "Mß", E::Utf16Le},
      {"UTF-16 BE mit BOM", std::string("\xFE\xFF\0M\0\xDF", 6), "Mß", E::Utf16Be},
      {"UTF-16 LE ohne BOM", std::string("M\0\xDF\0", 4), "Mß", E::Utf16Le},
      {"UTF-16 BE ohne BOM", std::string("\0M\0\xDF", 4), "Mß", E::Utf16Be},
      {"Ersatzpaar", std::string("\xFF\xFE\x34\xD8\x1E\xDD", 6), "\xF0\x9D\x84\x9E", E::Utf16Le},
      {"einzelnes Ersatzzeichen", std::string("\xFF\xFE\x34\xD8M\0", 6), "\xEF\xBF\xBDM", E::Utf16Le},
      {"ungerades letztes Byte", std::string("\xFF\xFEM\0N", 5), "M\xEF\xBF\xBD", E::Utf16Le},
      {"leer", "", "", E::Plain},
  };
  for (const Case& c : cases) {
    E found = E::Plain;
    EXPECT_EQ(os::DecodeTextFile(c.bytes, &found), c.text) << c.name;
    EXPECT_EQ(found, c.encoding) << c.name;
  }
}

TEST(Text, SplitLinesTakesEveryLineEnd) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},   {"a\nb", {"a", "b"}},      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},   {"a\n\r\nb", {"a", "", "b"}}, {"\n", {""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(os::SplitLines(c.text), c.lines) << c.text;
}

}  // namespace
