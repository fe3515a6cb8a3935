// What a text put into a cell becomes: number, date or text, with which style, in which
// stored form.

#include <gtest/gtest.h>

#include <map>

#include "output_reader.h"
#include "server_session.h"

namespace {

using sheet_test::ServerSession;
using sheet_test::TempFolder;
using sheet_test::WrittenWorkbook;

// Puts texts into cells of a generated template, saves an xlsx copy and compares the cells read
// back from the copy's XML, so the checks see the stored form and not what the session holds in
// memory. The case table covers one write per run, each with its own folder, template and copy.
// The second fixture holds what does not fit that table: refused texts, the counts of the shared
// strings table and the 1904 date system.
constexpr char kDateCode[] = "dd\\.mm\\.yyyy";

// One row of the table: `text` goes into `address`, the remaining fields say what the saved cell
// holds. `text` and `value` are std::string because some contain control characters and others are
// built at run time, such as the 32767 letters of the longest text.
struct ValueCase {
  const char* name;
  const char* address;
  std::string text;
  const char* type;   // "" number, "s" shared string, "-" no value
  std::string value;  // the number, or the stored shared string
  const char* style;  // expected s attribute, or "date" for the added date format
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case is printed as the
// raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// Column C is formatted as text, column E bold (1), row 6 bold (1), F7 as date (3),
// D4 holds a number in format 4, A1 a text in format 1.
const ValueCase kCases[] = {
    {"WholeNumber", "B5", "42", "", "42", ""},
    {"Zero", "B5", "0", "", "0", ""},
    {"Negative", "B5", "-17", "", "-17", ""},
    {"FifteenDigits", "B5", "123456789012345", "", "123456789012345", ""},
    {"SixteenDigitsStayText", "B5", "1234567890123456", "s", "1234567890123456", ""},
    {"LeadingZerosStayText", "B5", "007", "s", "007", ""},
    {"MinusZeroStaysText", "B5", "-0", "s", "-0", ""},
    {"PartNumberStaysText", "B5", "4711-01", "s", "4711-01", ""},
    {"DecimalPoint", "B5", "4.15", "", "4.15", ""},
    {"TrailingZerosDropped", "B5", "126.00", "", "126", ""},
    {"DecimalComma", "B5", "3,20", "", "3.2", ""},
    {"NegativeDecimalComma", "B5", "-0,5", "", "-0.5", ""},
    {"ZeroPointFive", "B5", "0.5", "", "0.5", ""},
    {"PointIsNeverGrouping", "B5", "1.234", "", "1.234", ""},
    {"GroupedNumberStaysText", "B5", "1.234,50", "s", "1.234,50", ""},
    {"LeadingZeroBeforeDigitStaysText", "B5", "05.5", "s", "05.5", ""},
    {"NoDigitsBeforeSeparatorStaysText", "B5", ".5", "s", ".5", ""},
    {"NoDigitsAfterSeparatorStaysText", "B5", "5,", "s", "5,", ""},
    {"LetterBeforeDecimalStaysText", "B5", "M4.5", "s", "M4.5", ""},
    {"LetterBeforeSeparatorStaysText", "B5", "12a.5", "s", "12a.5", ""},
    {"NegativeZeroDecimalStaysText", "B5", "-0.00", "s", "-0.00", ""},
    {"SixteenDecimalDigitsStayText", "B5", "1234567890.123456", "s", "1234567890.123456", ""},
    {"FifteenDecimalDigits", "B5", "12345678901.2345", "", "12345678901.2345", ""},
    {"DecimalInTextColumnStaysText", "C5", "4.15", "s", "4.15", "2"},
    {"DecimalKeepsColumnStyle", "E5", "4.15", "", "4.15", "1"},
    {"ExponentStaysText", "B5", "1e5", "s", "1e5", ""},
    {"DecimalExponentStaysText", "B5", "1.5e3", "s", "1.5e3", ""},
    {"BlankKeptInText", "B5", " 42", "s", " 42", ""},
    {"TextColumnKeepsText", "C5", "42", "s", "42", "2"},
    {"NewCellTakesColumnStyle", "E5", "42", "", "42", "1"},
    {"NewCellTakesRowStyle", "E6", "42", "", "42", "1"},
    {"RowStyleBeforeColumnStyle", "C6", "42", "", "42", "1"},
    {"ExistingCellKeepsStyle", "D4", "5", "", "5", "4"},
    {"ExistingTextCellKeepsStyle", "A1", "Neu", "s", "Neu", "1"},
    {"FormulaCellBecomesValue", "B20", "7", "", "7", ""},
    {"EmptyTextEmptiesCell", "A1", "", "-", "", "1"},
    {"Date", "B5", "01.01.2024", "", "45292", "date"},
    {"LeapDay", "B5", "29.02.2024", "", "45351", "date"},
    {"FirstOfMarch1900", "B5", "01.03.1900", "", "61", "date"},
    {"DateCellKeepsDateStyle", "F7", "18.12.2026", "", "46374", "3"},
    {"DateInBoldColumnGetsBoldDateStyle", "E5", "01.01.2024", "", "45292", "date"},
    {"NoSuchDayStaysText", "B5", "29.02.2023", "s", "29.02.2023", ""},
    {"BeforeDateSystemStaysText", "B5", "31.12.1899", "s", "31.12.1899", ""},
    {"ShortDateStaysText", "B5", "1.1.2024", "s", "1.1.2024", ""},
    {"DateInTextColumnStaysText", "C5", "01.01.2024", "s", "01.01.2024", "2"},
    {"MarkupCharacters", "B5", "A&B<C>\"", "s", "A&B<C>\"", ""},
    {"Umlauts", "B5", "Größe Ø 12", "s", "Größe Ø 12", ""},
    {"LineBreak", "B5", "Zeile 1\nZeile 2", "s", "Zeile 1\nZeile 2", ""},
    {"ControlCharacterEscaped", "B5", std::string("a\x01" "b\r", 4), "s", "a_x0001_b_x000D_", ""},
    {"EscapeLookalikeEscaped", "B5", "_x0041_", "s", "_x005F_x0041_", ""},
    {"NonCharacterEscaped", "B5", "a\xEF\xBF\xBF", "s", "a_xFFFF_", ""},
    {"LongestText", "B5", std::string(32767, 'x'), "s", std::string(32767, 'x'), ""},
};

class CellValueTest : public testing::TestWithParam<ValueCase> {
 protected:
  TempFolder folder;
};

// Dates are stored as day counts. 01.03.1900 is 61 because the 1900 system also counts a
// 29.02.1900 that never existed; 01.01.2024 is 45292, and the leap day 59 days later is 45351.
TEST_P(CellValueTest, StoresTheTextAsTheSpreadsheetApplicationWould) {
  const ValueCase& c = GetParam();
  const std::string target = folder.File("out.xlsx");
  sheet_test::WriteAndSave(sheet_test::WriteStandardTemplate(folder), {{c.address, c.text}}, target);
  const WrittenWorkbook out(target);
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  const auto found = cells.find(c.address);
  // The iterator is dereferenced next, so a missing cell has to end the test. An emptied cell must
  // be found too: A1 stays in the sheet to carry its style 1.
  ASSERT_NE(found, cells.end());
  const sheet_test::CellRecord& cell = found->second;
  if (std::string(c.type) == "-") {
    EXPECT_EQ(cell.value, "");
    EXPECT_EQ(cell.formula, "");
  } else {
    EXPECT_EQ(cell.type, c.type);
    // A shared string cell stores an index into the table, so its resolved text is compared; a
    // number is compared as stored, "3,20" as "3.2".
    EXPECT_EQ(std::string(c.type) == "s" ? cell.text : cell.value, c.value);
    EXPECT_EQ(cell.formula, "");
  }
  if (std::string(c.style) == "date") {
    // The index of an added format is not fixed: a date in the bold column E needs another one
    // than a date in B5. Both are recognised by the format code behind the index.
    EXPECT_EQ(out.NumberFormat(cell.style), kDateCode);
  } else {
    EXPECT_EQ(cell.style, c.style);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CellValueTest, testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

class CellValueFailureTest : public testing::Test {
 protected:
  TempFolder folder;
  // Must stay declared after `folder`: members are initialised in that order, and the template is
  // written into the folder.
  std::string templatePath = sheet_test::WriteStandardTemplate(folder);
};

TEST_F(CellValueFailureTest, RejectsTextsACellCannotHold) {
  ServerSession s(templatePath);
  // Length is counted in UTF-16 units, and the character of four UTF-8 bytes takes two: 16383 +
  // 8193 + 2 + 8190 = 32768, one over the limit with only 32767 characters. In the second text
  // lead bytes follow lead bytes, so the encoding is named as the cause.
  const struct {
    std::string text;
    const char* cause;
  } cases[] = {{std::string(32768, 'x'), "32768 Zeichen"},
               {std::string(16384, '\xC3') + std::string(16384, '\xB6') + "\xF0\x9F\x98\x80",
                "kein gültiger UTF-8-Text"},
               {std::string(16383, 'x') + std::string(8193, 'x') + "\xF0\x9F\x98\x80" +
                    std::string(8190, 'x'),
                "32768 Zeichen"}};
  for (const auto& c : cases) {
    try {
      s.Put("B5", c.text);
      ADD_FAILURE() << "accepted " << c.cause;
    } catch (const sheet::AutomationError& error) {
      EXPECT_EQ(static_cast<uint32_t>(error.Code()), 0x800A03ECu);
      EXPECT_NE(error.Description().find("B5"), std::string::npos) << error.Description();
      EXPECT_NE(error.Description().find(c.cause), std::string::npos) << error.Description();
    }
  }
  s.app.Quit();
}

// The check reads texts by words: a byte that is no UTF-8 is found at every place of
// texts shorter and longer than a word, and ASCII and two-byte characters pass there.
TEST_F(CellValueFailureTest, ABadByteIsFoundWhereverItStands) {
  ServerSession s(templatePath);
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::string bad(length, 'x');
      bad[at] = '\xFF';
      try {
        s.Put("B5", bad);
        ADD_FAILURE() << "accepted a bad byte at " << at << " of " << length;
      } catch (const sheet::AutomationError& error) {
        EXPECT_NE(error.Description().find("kein gültiger UTF-8-Text"), std::string::npos)
            << error.Description();
      }
      std::string good(length, 'x');
      if (at + 1 < length) good.replace(at, 2, "\xC3\xB6");
      EXPECT_NO_THROW(s.Put("B5", good)) << at << " of " << length;
    }
  }
  s.app.Quit();
}

TEST_F(CellValueFailureTest, SharedStringsAreReusedAndCounted) {
  const std::string target = folder.File("out.xlsx");
  {
    ServerSession s(templatePath);
    s.Put("A5", "Pos");    // in the template already
    s.Put("A6", "Welle");
    s.Put("A7", "Welle");
    s.Put("A1", "Titel");  // replaces a shared string of the template
    s.book.SaveCopyAs(target);
    s.app.Quit();
  }
  const WrittenWorkbook out(target);
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  // The index of "Pos" in the template's table, not a number: the existing entry is reused.
  EXPECT_EQ(cells.at("A5").value, "1");
  EXPECT_EQ(cells.at("A6").value, cells.at("A7").value);
  const pugi::xml_document sst = out.Parse("xl/sharedStrings.xml");
  const pugi::xml_node root = sst.document_element();
  // The old title of A1 still counts here although no cell uses it any more; only `count` below
  // drops by its use.
  EXPECT_EQ(root.attribute("uniqueCount").as_int(), 5);  // 3 + Welle + Titel
  EXPECT_EQ(root.attribute("count").as_int(), 6);        // 3 - A1 + A5 A6 A7 A1
  // The template's rich text entry is kept as it was.
  EXPECT_NE(out.Entry("xl/sharedStrings.xml").find("<r><rPr><b/></rPr><t>Men</t></r>"),
            std::string::npos);
}

// Many texts, repeated and new, some already in the template, written before and between
// two saves, and cells written over: each copy holds every cell's own text, each text once.
TEST_F(CellValueFailureTest, ManyTextsKeepTheirEntriesAcrossSaves) {
  const std::string first = folder.File("first.xlsx");
  const std::string second = folder.File("second.xlsx");
  std::map<std::string, std::string> written;
  std::map<std::string, std::string> atFirst;
  {
    ServerSession s(templatePath);
    auto put = [&](const std::string& address, const std::string& text) {
      s.Put(address, text);
      written[address] = text;
    };
    for (int i = 0; i < 500; ++i) {
      const std::string row = std::to_string(30 + i);
      put("A" + row, "Teil " + std::to_string(i % 37));  // repeated
      put("B" + row, "Einzeln " + std::to_string(i));    // new each time
      if (i % 50 == 0) put("E" + row, "Pos");            // in the template
    }
    s.book.SaveCopyAs(first);
    atFirst = written;
    for (int i = 0; i < 500; i += 3) {
      const std::string row = std::to_string(30 + i);
      put("A" + row, "Einzeln " + std::to_string(i + 1));  // another cell's text
      put("F" + row, "Neu " + std::to_string(i % 7));      // new, repeated
    }
    s.book.SaveCopyAs(second);
    s.app.Quit();
  }
  const struct {
    const std::string& path;
    const std::map<std::string, std::string>& cells;
    int unique;  // the template's 3, then Teil, Einzeln and Neu
  } copies[] = {{first, atFirst, 3 + 37 + 500}, {second, written, 3 + 37 + 500 + 7}};
  for (const auto& copy : copies) {
    const WrittenWorkbook out(copy.path);
    const auto cells = out.Cells("xl/worksheets/sheet1.xml");
    for (const auto& [address, text] : copy.cells) {
      ASSERT_EQ(cells.count(address), 1u) << copy.path << " " << address;
      EXPECT_EQ(cells.at(address).text, text) << copy.path << " " << address;
    }
    const pugi::xml_document sst = out.Parse("xl/sharedStrings.xml");
    EXPECT_EQ(sst.document_element().attribute("uniqueCount").as_int(), copy.unique) << copy.path;
  }
}

TEST_F(CellValueFailureTest, DatesFollowThe1904DateSystem) {
  auto entries = sheet_test::StandardTemplate();
  std::string& workbook = entries[2].data;
  // 13 is the length of "<workbookPr/>". `workbook` refers into `entries`, so the change is in
  // place when the zip is written.
  workbook.replace(workbook.find("<workbookPr/>"), 13, "<workbookPr date1904=\"1\"/>");
  const std::string path = folder.File("1904.xltx");
  sheet_test::WriteZip(path, entries);
  const std::string target = folder.File("out.xlsx");
  sheet_test::WriteAndSave(path, {{"B5", "01.01.2024"}, {"B6", "31.12.1903"}}, target);
  const auto cells = WrittenWorkbook(target).Cells("xl/worksheets/sheet1.xml");
  // 1462 less than the 45292 of the 1900 system, because 01.01.1904 is day 0 here. The day before
  // it has no number and stays text.
  EXPECT_EQ(cells.at("B5").value, "43830");
  EXPECT_EQ(cells.at("B6").type, "s");
}

}  // namespace
