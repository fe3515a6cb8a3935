// Sheet names: the rules a new name follows, and references that follow a rename.

#include <gtest/gtest.h>

#include "engine/sheet_names.h"
#include "output_reader.h"
#include "server_session.h"

namespace {

using sheet_test::ServerSession;
using sheet_test::TempFolder;
using sheet_test::WrittenWorkbook;

// Gives each test its own folder with a new standard template. `folder` has to be declared before
// `templatePath`, whose initializer writes into it.
class SheetNameTest : public testing::Test {
 protected:
  TempFolder folder;
  std::string templatePath = sheet_test::WriteStandardTemplate(folder);
};

TEST_F(SheetNameTest, AcceptsNamesTheSpreadsheetApplicationAccepts) {
  ServerSession s(templatePath);
  // 31 umlauts count as 31 characters, not as their 62 bytes.
  for (const std::string& name : std::vector<std::string>{"Stückliste", "4711-01", "Teil (neu) & Co.", "Peter's Liste",
                                 std::string(31, 'x'), "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜ",
                                 "Historie", "History 1", "vorlage", "Vorlage"}) {
    // One session takes all the names in turn, so each rename starts from the previous name. The
    // last step, "vorlage" to "Vorlage", changes only the case and must not count as a clash of
    // the sheet with itself. "Historie" and "History 1" show that the reserved word is compared as
    // a whole, and "Peter's Liste" that an apostrophe inside a name is allowed.
    EXPECT_NO_THROW(s.sheet.SetName(name)) << name;
    EXPECT_EQ(s.sheet.GetName(), name);
  }
  s.app.Quit();
}

TEST_F(SheetNameTest, RejectsNamesAgainstTheRules) {
  ServerSession s(templatePath);
  // Gives the second sheet a name with an umlaut, so that "ärger" and "ÄRGER" below test a
  // comparison that ignores case beyond ASCII as well.
  s.sheet.GetNext().SetName("Ärger");
  // `cause` is a piece of the German message that tells which rule was broken; matching it keeps a
  // name from passing the test by being rejected for another reason. The long umlaut name has 32
  // characters, one above the limit, and "\xC3(" is a UTF-8 lead byte without its continuation
  // byte.
  const struct {
    std::string name;
    const char* cause;
  } cases[] = {
      {"", "1 bis 31 Zeichen"},
      {std::string(32, 'x'), "1 bis 31 Zeichen"},
      {"ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜä", "1 bis 31 Zeichen"},
      {"a:b", "keines der Zeichen"},
      {"a\\b", "keines der Zeichen"},
      {"a/b", "keines der Zeichen"},
      {"a?b", "keines der Zeichen"},
      {"a*b", "keines der Zeichen"},
      {"a[b", "keines der Zeichen"},
      {"a]b", "keines der Zeichen"},
      {"'Liste", "Apostroph"},
      {"Liste'", "Apostroph"},
      {"a\tb", "Steuerzeichen"},
      {"\xC3(", "UTF-8"},
      {"History", "reserviert"},
      {"hiSTORY", "reserviert"},
      {"ärger", "gibt es bereits"},
      {"ÄRGER", "gibt es bereits"},
  };
  for (const auto& c : cases) {
    try {
      s.sheet.SetName(c.name);
      ADD_FAILURE() << "accepted " << c.name;
    } catch (const sheet::AutomationError& error) {
      // Compared as unsigned because the code has its top bit set and would be negative as a
      // signed 32-bit number.
      EXPECT_EQ(static_cast<uint32_t>(error.Code()), 0x800A03ECu) << c.name;
      EXPECT_EQ(error.Source(), sheet::kServerSource);
      EXPECT_NE(error.Description().find(c.cause), std::string::npos) << error.Description();
    }
  }
  // None of the rejected names may have left a trace: the sheet still has the name from the
  // template.
  EXPECT_EQ(s.sheet.GetName(), "Vorlage");
  s.app.Quit();
}

TEST_F(SheetNameTest, ARenameUpdatesDefinedNamesAndFormulas) {
  const std::string target = folder.File("out.xlsx");
  // No relationship in the template leads to the added chart part, and its formula must follow the
  // rename all the same.
  auto entries = sheet_test::StandardTemplate();
  entries.push_back({"xl/charts/chart1.xml",
                     "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/"
                     "chart\"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numRef>"
                     "<c:f>Vorlage!$B$5:$B$19</c:f></c:numRef></c:val></c:ser></c:barChart>"
                     "</c:plotArea></c:chart></c:chartSpace>"});
  sheet_test::WriteZip(templatePath, entries);
  {
    ServerSession s(templatePath);
    s.sheet.SetName("Stückliste");
    s.book.SaveCopyAs(target);
    s.app.Quit();
  }
  const WrittenWorkbook out(target);
  const pugi::xml_document workbook = out.Parse("xl/workbook.xml");
  // Looked up by sheetId, which stays the same when the name changes.
  EXPECT_STREQ(workbook.select_node("//sheet[@sheetId='1']/@name").attribute().value(),
               "Stückliste");
  EXPECT_STREQ(workbook.select_node("//definedName[@name='_xlnm.Print_Area']").node().text().get(),
               "'Stückliste'!$A$1:$U$40");
  EXPECT_STREQ(workbook.select_node("//definedName[@name='Menge']").node().text().get(),
               "'Stückliste'!$B$5:$B$19");
  const auto data = out.Cells("xl/worksheets/sheet2.xml");
  // The template spells the sheet as Vorlage, 'Vorlage' and vorlage, and all three must become the
  // quoted new name. In A3 the same letters stand inside a text and as the start of Vorlage2, so
  // that formula stays as it was.
  EXPECT_EQ(data.at("A1").formula, "'Stückliste'!B20*2");
  EXPECT_EQ(data.at("A2").formula, "'Stückliste'!B5+'Stückliste'!B6");
  EXPECT_EQ(data.at("A3").formula, "\"Vorlage!B5\"&Vorlage2!A1");
  // A reference without a sheet name means the formula's own sheet and needs no change.
  EXPECT_EQ(out.Cells("xl/worksheets/sheet1.xml").at("B20").formula, "SUM(B5:B19)");
  EXPECT_NE(out.Entry("xl/charts/chart1.xml").find("<c:f>'Stückliste'!$B$5:$B$19</c:f>"),
            std::string::npos);
}

// One call of RenameSheetInFormula: the formula, the sheet's old and new name, and the formula
// that must come out.
struct RenameCase {
  const char* formula;
  const char* oldName;
  const char* newName;
  const char* expected;  // nullptr: unchanged
};

TEST(RenameSheetInFormulaTest, RewritesEveryReferenceToTheSheet) {
  // Quotes follow the new name, not the old spelling: 'Vorlage'!A1 loses them for Neu, while a
  // space, an apostrophe (doubled inside the quotes), an umlaut, or a name that reads like a cell
  // address, such as A1 or R2C3, needs them. A sheet range is quoted as a whole, as in 'Daten:Neu
  // Name'!A1. Texts, sheets of other workbooks such as [1]Vorlage, longer names that merely
  // contain the old one, and table references such as Tabelle1[Menge] must not be touched.
  const RenameCase cases[] = {
      {"Vorlage!A1", "Vorlage", "Neu", "Neu!A1"},
      {"SUM(Vorlage!$A$1:$A$3)*2", "Vorlage", "Neu", "SUM(Neu!$A$1:$A$3)*2"},
      {"'Vorlage'!A1", "Vorlage", "Neu", "Neu!A1"},
      {"VORLAGE!A1", "Vorlage", "Neu", "Neu!A1"},
      {"'Alt Name'!A1+'Alt Name'!B1", "Alt Name", "B 2", "'B 2'!A1+'B 2'!B1"},
      {"Vorlage!A1", "Vorlage", "Peter's", "'Peter''s'!A1"},
      {"'Peter''s'!A1", "Peter's", "Neu", "Neu!A1"},
      {"Vorlage!B2", "Vorlage", "A1", "'A1'!B2"},
      {"Vorlage!B2", "Vorlage", "R2C3", "'R2C3'!B2"},
      {"Vorlage!B2", "Vorlage", "Stückliste", "'Stückliste'!B2"},
      {"Vorlage:Daten!A1", "Vorlage", "Neu", "Neu:Daten!A1"},
      {"Daten:Vorlage!A1", "Vorlage", "Neu Name", "'Daten:Neu Name'!A1"},
      {"Vorlage!A1&\"x\"&'Vorlage'!B1", "Vorlage", "Neu", "Neu!A1&\"x\"&Neu!B1"},
      {"\"Vorlage!A1\"", "Vorlage", "Neu", nullptr},
      {"\"a\"\"Vorlage!A1\"", "Vorlage", "Neu", nullptr},
      {"[1]Vorlage!A1", "Vorlage", "Neu", nullptr},
      {"'[Mappe.xlsx]Vorlage'!A1", "Vorlage", "Neu", nullptr},
      {"Vorlage2!A1+XVorlage!A1", "Vorlage", "Neu", nullptr},
      {"SUM(A1:A3)", "Vorlage", "Neu", nullptr},
      {"Tabelle1[Menge]", "Tabelle1", "Neu", nullptr},
  };
  for (const RenameCase& c : cases) {
    // An empty result means that nothing in the formula refers to the sheet, which is different
    // from returning the same text.
    const auto result = sheet::engine::RenameSheetInFormula(c.formula, c.oldName, c.newName);
    if (c.expected == nullptr) {
      EXPECT_FALSE(result) << c.formula << " -> " << *result;
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences the result.
      ASSERT_TRUE(result) << c.formula;
      EXPECT_EQ(*result, c.expected) << c.formula;
    }
  }
}

}  // namespace
