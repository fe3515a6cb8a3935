#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cad/dxf/text_format.h"
#include "cad/dxf/tokenizer.h"

namespace {

// Collects tokens until Next returns false at the end of the text. A DxfError passes through to
// the caller, and the tokens read before it are lost.
std::vector<dxf::DxfToken> All(std::string_view text) {
  dxf::DxfTokenizer tokens(text);
  std::vector<dxf::DxfToken> out;
  dxf::DxfToken token;
  while (tokens.Next(token)) out.push_back(token);
  return out;
}

// Groups whose lines end anywhere around the bytes the tokenizer looks at in one step: each
// of a run of groups (codes of every layout, values of 0 to 40 bytes, LF and CRLF, a lone CR
// in a value) is read with its exact text, line ends, offsets and line.
TEST(DxfTokenizer, ReadsGroupsWhereverTheirLinesEnd) {
  struct Group {
    std::string codeText;
    int code;
    std::string value;
    std::string eol;
  };
  std::vector<Group> groups;
  const std::vector<std::pair<std::string, int>> codes = {{"0", 0}, {"  8", 8}, {" 10", 10}, {"1000", 1000}};
  for (size_t length = 0; length <= 40; ++length) {
    for (const auto& [codeText, code] : codes) {
      std::string value(length, 'x');
      if (length > 2) value[length / 2] = '\r';
      groups.push_back({codeText, code, value, length % 3 == 0 ? "\r\n" : "\n"});
    }
  }
  std::string text;
  for (const Group& group : groups) text += group.codeText + group.eol + group.value + group.eol;
  for (const std::string& input : {text, text.substr(0, text.size() - 1)}) {
    const std::vector<dxf::DxfToken> tokens = All(input);
    ASSERT_EQ(tokens.size(), groups.size());
    size_t offset = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      const Group& group = groups[i];
      const dxf::DxfToken& token = tokens[i];
      const bool last = i + 1 == groups.size() && input.size() < text.size();
      EXPECT_EQ(token.code, group.code) << i;
      EXPECT_EQ(token.codeText, group.codeText) << i;
      EXPECT_EQ(token.codeEol, group.eol) << i;
      EXPECT_EQ(token.value, group.value) << i;
      EXPECT_EQ(token.valueEol, last ? group.eol.substr(0, group.eol.size() - 1) : group.eol) << i;
      EXPECT_EQ(token.begin, offset) << i;
      EXPECT_EQ(token.line, static_cast<int>(2 * i + 1)) << i;
      offset += group.codeText.size() + group.eol.size() + group.value.size() + group.eol.size();
      EXPECT_EQ(token.end, std::min(offset, input.size())) << i;
    }
  }
}

TEST(DxfTokenizer, KeepsLayoutLineEndsAndLineNumbersOfMixedLines) {
  // Four groups on eight lines, with both kinds of line end mixed even inside one group. The third
  // value is an empty line and must still count as a value.
  const std::string text = "  0\r\nSECTION\r\n2\nHEADER \n999\n\n 10\r\n1.50\r\n";
  const std::vector<dxf::DxfToken> tokens = All(text);
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0].code, 0);
  EXPECT_EQ(tokens[0].codeText, "  0");
  EXPECT_EQ(tokens[0].codeEol, "\r\n");
  EXPECT_EQ(tokens[0].value, "SECTION");
  EXPECT_EQ(tokens[1].value, "HEADER ");
  // The trailing blank stays in value, so the text can be written back unchanged; trimmed gives
  // the form for comparing.
  EXPECT_EQ(tokens[1].trimmed(), "HEADER");
  EXPECT_EQ(tokens[1].valueEol, "\n");
  EXPECT_EQ(tokens[2].value, "");
  EXPECT_EQ(tokens[3].code, 10);
  EXPECT_EQ(tokens[3].value, "1.50");
  EXPECT_EQ(tokens[3].line, 7);
  // The end offset lies behind the value's line end, so for the last token it equals the text
  // size.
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
    // A bad code is reported at the code line, here 3, and an overlong value at the line of the
    // value, here 4.
    int line;
    std::string reason;
  };
  // The largest code accepted is 1071, so 1072 is refused. An overlong value is reported as such
  // even where the text ends without a line end. A code line of 101 characters gets a different
  // message from one that is merely unreadable.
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
      // Reached only if nothing was thrown. The text is cut to 40 characters because some cases
      // hold a value of more than the maximum length.
      ADD_FAILURE() << "accepted: " << c.text.substr(0, 40);
    } catch (const dxf::DxfError& error) {
      EXPECT_EQ(error.line(), c.line) << c.text.substr(0, 40);
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(DxfTokenizer, AcceptsAValueOfTheLargestLength) {
  // The counterpart to the value one byte longer, which is refused; the line end does not count
  // towards the length.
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
  // The sum is not the double nearest to 0.3, so the formatted text needs enough digits to give
  // back exactly the same value.
  EXPECT_EQ(dxf::ParseReal(dxf::FormatReal(0.1 + 0.2)), 0.1 + 0.2);
  EXPECT_EQ(dxf::ParseInteger(" -12"), -12);
  EXPECT_FALSE(dxf::ParseInteger("12a").has_value());
  EXPECT_EQ(dxf::ParseHandle("1f"), 0x1Fu);
  // Sixteen hex digits fill 64 bits; the seventeenth in the next check would overflow and is
  // refused, not cut off.
  EXPECT_EQ(dxf::ParseHandle("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_FALSE(dxf::ParseHandle("10000000000000000").has_value());
  EXPECT_FALSE(dxf::ParseHandle("G1").has_value());
  EXPECT_FALSE(dxf::ParseHandle("-1").has_value());
  EXPECT_EQ(dxf::ParseHandle(" \taB09 "), 0xAB09u);
  EXPECT_FALSE(dxf::ParseHandle("1 2").has_value());
  EXPECT_FALSE(dxf::ParseHandle("0x1F").has_value());
  EXPECT_EQ(dxf::FormatHandle(0x2AB), "2AB");
  EXPECT_EQ(dxf::FormatGroupCode(0), "  0");
  EXPECT_EQ(dxf::FormatGroupCode(330), "330");
  EXPECT_EQ(dxf::FormatGroupCode(1000), "1000");
}

}  // namespace

// Plain decimals take a shorter way than other numbers; every form must give the very
// double std::from_chars gives (the sign of zero included), and malformed ones none.
TEST(DxfTextFormat, RealsReadToTheNearestDoubleWhicheverWayTheyTake) {
  // Several values sit at limits: 9007199254740993 is 2^53 + 1 and has no double of its own, and
  // the digits of 1844674407370955161.5 without the point make 2^64 - 1, the largest 64-bit
  // integer. Others have many leading zeros or more digits than a double can hold.
  const char* const valid[] = {
      "0.0", "-0.0", "0", "7", "5.", "0.1", "-12.375", "123456789012345", "0.000000000000001",
      "999999999999999", "9007199254740993", "4003.2062573770804", "324.9632165880595",
      "0.30000000000000004", "0.000000000000000000", "-0.000000000000000000",
      "0.000000000000000001", "9999999999999999999", "1844674407370955161.5", "1e+20", "-1.5E-3", ".5", "00000000000000012.5", "2.2250738585072014e-308",
  };
  for (const char* text : valid) {
    const std::string_view view(text);
    double expected = 0;
    std::from_chars(view.data(), view.data() + view.size(), expected);
    const std::optional<double> read = dxf::ParseReal(view);
    ASSERT_TRUE(read.has_value()) << text;
    // The bits are compared because == treats 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(expected)) << text;
  }
  // The whole text must be a number: from_chars would read 1 from "1 2" and stop there, and it
  // would accept "inf", but ParseReal refuses both.
  for (const char* text : {"-", ".", "1.2.3", "--1", "1-", "1 2", "0x10", "1e", "inf"}) {
    EXPECT_FALSE(dxf::ParseReal(text).has_value()) << text;
  }
}

// Decimals of every length up to the bound and every place of the point, with digits drawn
// at random (a fixed seed): each read as std::from_chars reads it. A byte that is no digit,
// wherever it stands among the digits, makes the text no number.
TEST(DxfTextFormat, DecimalsOfEveryLengthAndPointReadAsFromCharsReadsThem) {
  std::mt19937_64 random(20270105);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int length = 1; length <= 20; ++length) {
    for (int point = 0; point <= length; ++point) {
      for (int round = 0; round < 20; ++round) {
        std::string text = round % 2 ? "-" : "";
        for (int i = 0; i < length; ++i) {
          if (i == point && point > 0) text += '.';
          text += static_cast<char>('0' + digit(random));
        }
        if (point == length) text += '.';
        double expected = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(error, std::errc()) << text;
        const std::optional<double> read = dxf::ParseReal(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(expected)) << text;
      }
    }
  }
  for (size_t place = 0; place < 17; ++place) {
    for (const char stray : {'/', ':', 'a', ' ', '\0', '\xB9'}) {
      std::string text = "12345678.12345678";
      const bool trimmed = stray == ' ' && (place == 0 || place + 1 == text.size());
      if (text[place] == '.' || trimmed) continue;
      text[place] = stray;
      EXPECT_FALSE(dxf::ParseReal(text).has_value()) << place << " " << static_cast<int>(stray);
    }
  }
}

// Code lines in the usual layout and in the others a file may have read alike; anything
// else is refused with its line.
TEST(DxfTokenizer, ReadsEveryLayoutOfACodeLine) {
  // A code of -1 marks a line that must be refused. Leading zeros are allowed up to a point:
  // 000330 with six characters is read, 0000010 with seven is not. In "8\r\r" the second carriage
  // return joins the line feed as line end, and the first stays in the code and spoils it.
  const struct {
    const char* codeLine;
    int code;
  } cases[] = {{"0", 0}, {"  0", 0}, {"\t10", 10}, {" 10 ", 10}, {"0010", 10}, {"1071", 1071},
               {"000330", 330}, {"8\r\r", -1}, {"1072", -1}, {"0000010", -1}, {"1 0", -1},
               {"", -1}, {"   ", -1}, {"+5", -1}, {"-1", -1}};
  for (const auto& c : cases) {
    const std::string text = std::string(c.codeLine) + "\nvalue\n  0\nEOF\n";
    if (c.code < 0) {
      try {
        All(text);
        ADD_FAILURE() << c.codeLine;
      } catch (const dxf::DxfError& error) {
        EXPECT_EQ(error.line(), 1) << c.codeLine;
      }
      continue;
    }
    const std::vector<dxf::DxfToken> tokens = All(text);
    ASSERT_EQ(tokens.size(), 2u) << c.codeLine;
    EXPECT_EQ(tokens[0].code, c.code) << c.codeLine;
    // The code line is kept as written, blanks and leading zeros included, although the number is
    // the same for "10", " 10 " and "0010".
    EXPECT_EQ(tokens[0].codeText, c.codeLine);
    EXPECT_EQ(tokens[0].value, "value");
    EXPECT_EQ(tokens[1].line, 3);
  }
}
