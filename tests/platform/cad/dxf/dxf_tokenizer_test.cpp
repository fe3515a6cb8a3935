#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/dxf/text_format.h"
#include "cad/dxf/tokenizer.h"

namespace {

std::vector<dxf::DxfToken> All(std::string_view text) {
  dxf::DxfTokenizer tokens(text);
  std::vector<dxf::DxfToken> out;
  dxf::DxfToken token;
  while (tokens.Next(token)) out.push_back(token);
  return out;
}

TEST(DxfTokenizer, KeepsLayoutLineEndsAndLineNumbersOfMixedLines) {
  const std::string text = "  0\r\nSECTION\r\n2\nHEADER \n999\n\n 10\r\n1.50\r\n";
  const std::vector<dxf::DxfToken> tokens = All(text);
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].code, 0);
  EXPECT_EQ(tokens[0].codeText, "  0");
  EXPECT_EQ(tokens[0].codeEol, "\r\n");
  EXPECT_EQ(tokens[0].value, "SECTION");
  EXPECT_EQ(tokens[1].value, "HEADER ");
  EXPECT_EQ(tokens[1].trimmed(), "HEADER");
  EXPECT_EQ(tokens[1].valueEol, "\n");
  EXPECT_EQ(tokens[2].value, "");
  EXPECT_EQ(tokens[3].code, 10);
  EXPECT_EQ(tokens[3].value, "1.50");
  EXPECT_EQ(tokens[3].line, 7);
  EXPECT_EQ(tokens[3].end, text.size());
}

TEST(DxfTokenizer, AcceptsALastLineWithoutLineEnd) {
  struct Case {
    std::string text;
    std::string lastEol;
  };
  // The last line may lack its line end, or only the line feed of its CRLF.
  for (const Case& c : std::vector<Case>{{"0\nEOF", ""}, {"0\r\nEOF", ""}, {"0\r\nEOF\r", "\r"}}) {
    const std::vector<dxf::DxfToken> tokens = All(c.text);
    ASSERT_EQ(tokens.size(), 1u) << c.text;
    EXPECT_EQ(tokens[0].value, "EOF");
    EXPECT_EQ(tokens[0].valueEol, c.lastEol);
    EXPECT_EQ(tokens[0].end, c.text.size());
  }
  // A code line with nothing after it is still a group cut short.
  EXPECT_THROW(All("0\r\nEOF\r\n0\r"), dxf::DxfError);
}

TEST(DxfTokenizer, RejectsBrokenGroupsWithTheirLine) {
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"0\nSECTION\nx1\nA\n", 3, "ungültiger Gruppencode \"x1\""},
      {"0\nSECTION\n-1\nA\n", 3, "ungültiger Gruppencode"},
      {"0\nSECTION\n1072\nA\n", 3, "ungültiger Gruppencode"},
      {"0\nSECTION\n\nA\n", 3, "ungültiger Gruppencode"},
      {"0\nSECTION\n2\n", 3, "Datei endet mitten in einer Gruppe"},
      {"0\nSECTION\n2", 3, "Datei endet mitten in einer Gruppe"},
      {"0\nSECTION\n1\n" + std::string(dxf::kMaxValueLength + 1, 'a') + "\n", 4, "Wert zu lang"},
      {"0\nSECTION\n1\n" + std::string(dxf::kMaxValueLength + 10, 'a'), 4, "Wert zu lang"},
      {"0\nSECTION\n" + std::string(100, ' ') + "1\nA\n", 3, "Gruppencode ungültig"},
  };
  for (const Case& c : cases) {
    try {
      All(c.text);
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 40);
    } catch (const dxf::DxfError& error) {
      EXPECT_EQ(error.line(), c.line) << c.text.substr(0, 40);
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(DxfTokenizer, AcceptsAValueOfTheLargestLength) {
  const std::string value(dxf::kMaxValueLength, 'v');
  const std::vector<dxf::DxfToken> tokens = All("1\r\n" + value + "\r\n");
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].value.size(), dxf::kMaxValueLength);
}

TEST(DxfTextFormat, NumbersAndHandlesReadAndWriteBack) {
  EXPECT_EQ(dxf::ParseReal(" 1.0E+2 "), 100.0);
  EXPECT_EQ(dxf::ParseReal("-0.5"), -0.5);
  EXPECT_FALSE(dxf::ParseReal("1,5").has_value());
  EXPECT_FALSE(dxf::ParseReal("nan").has_value());
  EXPECT_FALSE(dxf::ParseReal("").has_value());
  EXPECT_EQ(dxf::FormatReal(12.5), "12.5");
  EXPECT_EQ(dxf::FormatReal(3), "3.0");
  EXPECT_EQ(dxf::ParseReal(dxf::FormatReal(0.1 + 0.2)), 0.1 + 0.2);
  EXPECT_EQ(dxf::ParseInteger(" -12"), -12);
  EXPECT_FALSE(dxf::ParseInteger("12a").has_value());
  EXPECT_EQ(dxf::ParseHandle("1f"), 0x1Fu);
  EXPECT_EQ(dxf::ParseHandle("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_FALSE(dxf::ParseHandle("10000000000000000").has_value());
  EXPECT_FALSE(dxf::ParseHandle("G1").has_value());
  EXPECT_FALSE(dxf::ParseHandle("-1").has_value());
  EXPECT_EQ(dxf::FormatHandle(0x2AB), "2AB");
  EXPECT_EQ(dxf::FormatGroupCode(0), "  0");
  EXPECT_EQ(dxf::FormatGroupCode(330), "330");
  EXPECT_EQ(dxf::FormatGroupCode(1000), "1000");
}

}  // namespace
