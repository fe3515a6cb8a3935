// The workbook as the export drives it: sheets, activation, the saved copy and what it
// keeps of the template.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "output_reader.h"
#include "server_session.h"

namespace {

using sheet_test::ServerSession;
using sheet_test::TempFolder;
using sheet_test::WrittenWorkbook;

// The type the saved copy must declare for xl/workbook.xml. It is compared as a whole string, so a
// template or macro-enabled type left in the package fails the test.
constexpr char kWorkbookType[] =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and a
// freshly written template, and a test may change the template file without touching the others.
class WorkbookTest : public testing::Test {
 protected:
  // Must stay the first member: members are initialised in declaration order, and the two paths
  // below are made from this folder.
  TempFolder folder;
  std::string templatePath = sheet_test::WriteStandardTemplate(folder);
  std::string target = folder.File("stueckliste.xlsx");
};

// Stepping with GetNext and indexing with Item must agree on the order. Item counts from 1, so
// Item(2) is the sheet that one step from the first one reaches.
TEST_F(WorkbookTest, CountsSheetsAndStepsFromTheActiveOne) {
  ServerSession s(templatePath);
  s.book.Activate();
  EXPECT_EQ(s.book.GetWorksheets().GetCount(), 2);
  EXPECT_EQ(s.sheet.GetName(), "Vorlage");
  const sheet::Worksheet next = s.sheet.GetNext();
  ASSERT_TRUE(next.HasObject());
  EXPECT_EQ(next.GetName(), "Daten");
  // Past the last sheet GetNext does not throw; it gives a handle without an object, which is how
  // a loop over the sheets can end.
  EXPECT_FALSE(next.GetNext().HasObject());
  EXPECT_EQ(s.book.GetWorksheets().Item(2).GetName(), "Daten");
}

// The page setup's print area: read without the sheet's name, written under the sheet's
// current name, removed by an empty text, made for a sheet that had none; a text that is no
// area is refused and changes nothing.
TEST_F(WorkbookTest, PrintAreaIsReadAndWrittenThroughThePageSetup) {
  {
    // The session lives in its own block, so it has ended before the saved copy is opened for
    // reading.
    ServerSession s(templatePath);
    const sheet::PageSetup setup = s.sheet.GetPageSetup();
    EXPECT_EQ(setup.GetPrintArea(), "$A$1:$U$40");
    // The new name holds a blank, so the reference in the file needs quotes: 'Stück
    // liste'!$A$1:$U$206. "Daten" below needs none, which covers both spellings.
    s.sheet.SetName("Stück liste");
    setup.SetPrintArea("$A$1:$U$206");
    EXPECT_EQ(setup.GetPrintArea(), "$A$1:$U$206");
    // A word, a range whose end lacks its row, and a list whose second area is only a column
    // letter. The last one shows that every area of a list has to be valid, not just the first.
    for (const char* wrong : {"Unsinn", "$A$1:$U$", "A1:B2,C"}) {
      EXPECT_THROW(setup.SetPrintArea(wrong), sheet::AutomationError) << wrong;
    }
    EXPECT_EQ(setup.GetPrintArea(), "$A$1:$U$206");
    const sheet::PageSetup other = s.sheet.GetNext().GetPageSetup();
    EXPECT_EQ(other.GetPrintArea(), "");
    other.SetPrintArea("$A$1:$C$3");
    sheet_test::SaveCopyAndQuit(s, target);
  }
  const WrittenWorkbook out(target);
  const pugi::xml_document workbook = out.Parse("xl/workbook.xml");
  // localSheetId counts sheets from 0 in workbook order, so '0' is the renamed first sheet and '1'
  // is "Daten".
  EXPECT_STREQ(workbook.select_node("//definedName[@localSheetId='0']").node().text().get(),
               "'Stück liste'!$A$1:$U$206");
  EXPECT_STREQ(workbook.select_node("//definedName[@localSheetId='1']").node().text().get(),
               "Daten!$A$1:$C$3");
  {
    // Starts from the saved copy, so the removal works on an area that was read from a file. The
    // defined name itself has to be gone afterwards; an element with empty text would still be
    // found by the query below.
    ServerSession s(target);
    s.sheet.GetPageSetup().SetPrintArea("");
    EXPECT_EQ(s.sheet.GetPageSetup().GetPrintArea(), "");
    sheet_test::SaveCopyAndQuit(s, folder.File("ohne.xlsx"));
  }
  const WrittenWorkbook without(folder.File("ohne.xlsx"));
  EXPECT_FALSE(without.Parse("xl/workbook.xml").select_node("//definedName[@localSheetId='0']"));
}

TEST_F(WorkbookTest, ActivatingAnotherSheetMakesItTheActiveTab) {
  {
    ServerSession s(templatePath);
    s.sheet.GetNext().Activate();
    EXPECT_EQ(s.book.GetActiveSheet().GetName(), "Daten");
    s.book.SaveCopyAs(target);
    s.book.Close(false);
    s.app.Quit();
  }
  const WrittenWorkbook out(target);
  const pugi::xml_document workbook = out.Parse("xl/workbook.xml");
  // activeTab counts from 0, so the second sheet is 1.
  EXPECT_EQ(workbook.select_node("//workbookView/@activeTab").attribute().as_int(), 1);
  // The flag must be cleared on the old sheet as well as set on the new one. Two sheets marked as
  // selected would open as a group, and typing into one would change both.
  EXPECT_STREQ(out.Parse("xl/worksheets/sheet1.xml")
                   .select_node("//sheetView/@tabSelected").attribute().value(), "0");
  EXPECT_STREQ(out.Parse("xl/worksheets/sheet2.xml")
                   .select_node("//sheetView/@tabSelected").attribute().value(), "1");
}

TEST_F(WorkbookTest, UntouchedPartsAreCopiedByteForByte) {
  // Writes only into the first sheet, one number and one text, so the sheet and the shared strings
  // change while parts such as the image do not.
  sheet_test::WriteAndSave(templatePath, {{"B5", "3"}, {"C5", "Welle"}}, target);
  std::vector<std::string> inOrder;
  std::vector<std::string> outOrder;
  const auto in = sheet_test::ReadZip(templatePath, &inOrder);
  const auto out = sheet_test::ReadZip(target, &outOrder);
  // Parts the save may write anew, left out of the byte comparison. The second sheet belongs here
  // although no cell of it is written, because its formulas lose their stored results.
  const std::set<std::string> rewritten = {"[Content_Types].xml", "xl/workbook.xml",
                                           "xl/_rels/workbook.xml.rels",
                                           "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                                           "xl/worksheets/sheet2.xml"};
  for (const auto& [name, entry] : in) {
    if (name == "xl/calcChain.xml" || rewritten.count(name) != 0) continue;
    ASSERT_EQ(out.count(name), 1u) << name;
    EXPECT_EQ(out.at(name).data, entry.data) << name;
    // Equal data alone could also come from unpacking and packing again; an equal compressed size
    // as well indicates that the packed bytes were taken over as they were.
    EXPECT_EQ(out.at(name).compressedSize, entry.compressedSize) << name << " not copied raw";
  }
  EXPECT_EQ(out.count("xl/calcChain.xml"), 0u);
  // The calculation chain is the one entry that goes. With it removed from the template's list,
  // both lists must match name by name, so nothing is added and the order stays.
  std::erase(inOrder, "xl/calcChain.xml");
  EXPECT_EQ(outOrder, inOrder);
}

// A list long enough that its sheet and its shared strings are written in several chunks,
// compressed apart and joined into one entry each: every cell reads back as written, every
// row of the sheet is there once and in order, and reading the entries checks their
// checksums.
TEST_F(WorkbookTest, ALongListReadsBackWholeFromItsChunkedParts) {
  constexpr int kRows = 4000;
  const std::string columns = "ABCDEFGH";
  sheet_test::Cells cells;
  for (int row = 5; row < 5 + kRows; ++row) {
    for (char col : columns) {
      const std::string address = col + std::to_string(row);
      cells.emplace_back(address, col == 'A' ? std::to_string(row) : "Teil " + address + " & Co");
    }
  }
  sheet_test::WriteAndSave(templatePath, cells, target);
  const WrittenWorkbook out(target);
  ASSERT_GT(out.Entry("xl/worksheets/sheet1.xml").size(), 2u << 19);
  ASSERT_GT(out.Entry("xl/sharedStrings.xml").size(), 1u << 19);
  const auto written = out.Cells("xl/worksheets/sheet1.xml");
  for (const auto& [address, text] : cells) {
    const auto found = written.find(address);
    ASSERT_NE(found, written.end()) << address;
    if (address[0] == 'A') {
      EXPECT_EQ(found->second.value, text) << address;
    } else {
      EXPECT_EQ(found->second.text, text) << address;
    }
  }
  const pugi::xml_document sheet = out.Parse("xl/worksheets/sheet1.xml");
  std::vector<unsigned> rows;
  for (const pugi::xml_node row : sheet.document_element().child("sheetData").children("row")) {
    rows.push_back(row.attribute("r").as_uint());
  }
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) == rows.end())
      << "rows out of order or twice";
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](unsigned r) { return r >= 5 && r < 5 + kRows; }),
            kRows);
}

// An entry that the template stores uncompressed stays stored, with the same bytes.
TEST_F(WorkbookTest, AStoredTemplateEntryIsCopiedStored) {
  // 3000 equal bytes would shrink to a few when deflated, so a compressed size of 3000 can only
  // come from a stored entry.
  const std::string picture(3000, '\x5a');
  {
    int error = 0;
    zip_t* zip = zip_open(templatePath.c_str(), 0, &error);
    ASSERT_NE(zip, nullptr);
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // picture has to outlive that call.
    zip_source_t* source = zip_source_buffer(zip, picture.data(), picture.size(), 0);
    const zip_int64_t index = zip_file_add(zip, "xl/media/stored.bin", source, 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    // Only zip_close writes the archive. It has to succeed before the template is opened for the
    // export below.
    ASSERT_EQ(zip_close(zip), 0);
  }
  sheet_test::WriteAndSave(templatePath, {{"B5", "3"}}, target);
  const auto out = sheet_test::ReadZip(target);
  const sheet_test::StoredEntry& entry = out.at("xl/media/stored.bin");
  EXPECT_EQ(entry.method, ZIP_CM_STORE);
  EXPECT_EQ(entry.compressedSize, picture.size());
  EXPECT_EQ(entry.data, picture);
}

// Rows that no write reaches keep the bytes the template stored them in, unless those bytes
// hold what the written part must not keep (a bare & or < that the reader let pass) or what
// the save changes (a formula's stored result, a row number that was missing).
TEST_F(WorkbookTest, UntouchedRowsKeepTheirStoredBytesUnlessTheyMustChange) {
  // One row as the template holds it and the text that must be found in the saved sheet. The two
  // are equal where the stored bytes have to survive.
  struct Case {
    const char* stored;
    const char* written;
  };
  // Rows 30 and 31 keep even their double blank, single quotes and empty end tag. Rows 32 and 33
  // are written anew with the bare character escaped, row 34 loses its <v>, and the row without a
  // number follows 34 and so becomes 35. A row that is written anew and has no content ends in
  // "/>".
  const Case cases[] = {
      {"<row r=\"30\" ht=\"15\"  customHeight='1'></row>",
       "<row r=\"30\" ht=\"15\"  customHeight='1'></row>"},
      {"<row r=\"31\"><c r=\"A31\" t=\"inlineStr\"><is><t>Rad &amp; Welle</t></is></c></row>",
       "<row r=\"31\"><c r=\"A31\" t=\"inlineStr\"><is><t>Rad &amp; Welle</t></is></c></row>"},
      {"<row r=\"32\" x=\"a<b\"></row>", "<row r=\"32\" x=\"a&lt;b\"/>"},
      {"<row r=\"33\"><c r=\"A33\" t=\"inlineStr\"><is><t>A & B</t></is></c></row>",
       "<row r=\"33\"><c r=\"A33\" t=\"inlineStr\"><is><t>A &amp; B</t></is></c></row>"},
      {"<row r=\"34\"><c r=\"A34\"><f>B5*2</f><v>6</v></c></row>",
       "<row r=\"34\"><c r=\"A34\"><f>B5*2</f></c></row>"},
      {"<row ht=\"15\"></row>", "<row ht=\"15\" r=\"35\"/>"},
  };
  std::string rows;
  for (const Case& c : cases) rows += c.stored;
  rows += "<row r=\"40\"/>";
  std::string sheet1 = sheet_test::ReadZip(templatePath).at("xl/worksheets/sheet1.xml").data;
  // The template's last row is 20, so rows from 30 on can be put before the end tag without
  // breaking the ascending order.
  sheet1.insert(sheet1.find("</sheetData>"), rows);
  auto entries = sheet_test::StandardTemplate();
  sheet_test::SetEntry(entries, "xl/worksheets/sheet1.xml", sheet1);
  const std::string path = folder.File("zeilen.xltx");
  sheet_test::WriteZip(path, entries);
  sheet_test::WriteAndSave(path, {{"B5", "3"}}, target);
  const WrittenWorkbook out(target);
  const std::string& written = out.Entry("xl/worksheets/sheet1.xml");
  for (const Case& c : cases) EXPECT_NE(written.find(c.written), std::string::npos) << c.stored;
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("B5").value, "3");
  EXPECT_EQ(cells.at("A34").formula, "B5*2");
}

// The cell-less rows that end a template's sheet data (formatted rows below its last line)
// are read from the stored part, not parsed: those that no line reaches keep their bytes,
// those that take a line keep their attributes and style but their column span hint, and
// rows out of order are refused as in the rest of the sheet.
TEST_F(WorkbookTest, TheCellLessRowsThatEndTheSheetTakeLinesAndKeepTheRestAsStored) {
  // Builds a template whose given sheet part has extra rows at the end of its sheet data and
  // returns its path. The standard template on disk is only read, so one test can make several
  // variants under different names.
  auto withRows = [&](const std::string& rows, const std::string& name,
                      const std::string& part = "xl/worksheets/sheet1.xml") {
    std::string sheet = sheet_test::ReadZip(templatePath).at(part).data;
    sheet.insert(sheet.find("</sheetData>"), rows);
    auto entries = sheet_test::StandardTemplate();
    sheet_test::SetEntry(entries, part, sheet);
    const std::string path = folder.File(name);
    sheet_test::WriteZip(path, entries);
    return path;
  };
  // Each row has its own spelling to give away a rewrite: single quotes and a blank before the end
  // in 31, blanks around "=" in 33, and a line break after 30. Only 31 and 32 receive a cell.
  const std::string path = withRows(
      "<row r=\"30\" ht=\"15\" customHeight=\"1\"/>\n"
      "<row r='31' s=\"2\" customFormat=\"true\" ></row>"
      "<row r=\"32\" spans=\"1:3\" ht=\"15\"/>"
      "<row r = \"33\"  ht=\"15\"/><row r=\"34\" ht=\"15\" customHeight=\"1\"/>",
      "zeilen.xltx");
  // B31 must take the row's style 2, as a new cell in a formatted row does. D32 is column 4,
  // outside the spans hint 1:3, which would be wrong if it were kept.
  sheet_test::WriteAndSave(path, {{"B31", "Welle"}, {"D32", "5"}}, target);
  const WrittenWorkbook out(target);
  const std::string& written = out.Entry("xl/worksheets/sheet1.xml");
  // The text for row 31 stops before the string index, which is not what is tested. Rows 33 and 34
  // are looked for as one piece, so nothing may come between them either.
  for (const char* row : {"<row r=\"30\" ht=\"15\" customHeight=\"1\"/>",
                          "<row r=\"31\" s=\"2\" customFormat=\"true\"><c r=\"B31\" s=\"2\" t=\"s\">",
                          "<row r=\"32\" ht=\"15\"><c r=\"D32\"><v>5</v></c></row>",
                          "<row r = \"33\"  ht=\"15\"/><row r=\"34\" ht=\"15\" customHeight=\"1\"/>"}) {
    EXPECT_NE(written.find(row), std::string::npos) << row;
  }
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("B31").text, "Welle");
  EXPECT_EQ(cells.at("D32").value, "5");
  const pugi::xml_document sheet = out.Parse("xl/worksheets/sheet1.xml");
  std::vector<int> rows;
  for (const pugi::xpath_node& row : sheet.select_nodes("//row")) {
    rows.push_back(row.node().attribute("r").as_int());
  }
  // Rows 31 and 32 appear once each: the filled row replaces the stored one. There is no row 5,
  // since nothing was written there.
  EXPECT_EQ(rows, (std::vector<int>{1, 4, 6, 7, 20, 30, 31, 32, 33, 34}));

  const std::string disordered = withRows("<row r=\"30\"/><row r=\"29\"/>", "ungeordnet.xltx");
  // Opening the disordered file succeeds; the error comes with the first write, even though B5
  // lies far above the two rows.
  ServerSession s(disordered);
  try {
    s.Put("B5", "1");
    FAIL() << "no error";
  } catch (const sheet::AutomationError& error) {
    EXPECT_NE(error.Description().find("Zeile 29 steht nicht in aufsteigender Folge"),
              std::string::npos) << error.Description();
  }
  s.app.Quit();
  // A sheet no line is written into is written as it was read, its rows unchecked.
  const std::string other = withRows("<row r=\"30\"/>\n<row r=\"29\"  ht=\"15\"/>", "daten.xltx",
                                     "xl/worksheets/sheet2.xml");
  sheet_test::WriteAndSave(other, {{"B5", "3"}}, target);
  EXPECT_NE(WrittenWorkbook(target).Entry("xl/worksheets/sheet2.xml")
                .find("<row r=\"30\"/>\n<row r=\"29\"  ht=\"15\"/></sheetData>"),
            std::string::npos);
}

TEST_F(WorkbookTest, FormulasLoseTheirStoredResultsSoThatTheyAreCalculatedAgain) {
  sheet_test::WriteAndSave(templatePath, {{"B5", "3"}}, target);
  const WrittenWorkbook out(target);
  const auto data = out.Cells("xl/worksheets/sheet2.xml");
  // This sheet was not written to, but its formula depends on the sum in the first one. A result
  // kept here would be out of date once B5 changes.
  EXPECT_EQ(data.at("A1").formula, "Vorlage!B20*2");
  EXPECT_EQ(data.at("A1").value, "");
  EXPECT_EQ(data.at("A3").type, "");
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("B20").formula, "SUM(B5:B19)");
  EXPECT_EQ(cells.at("B20").value, "");
  // Only the result of the formula next to it goes; the value in the same row stays.
  EXPECT_EQ(cells.at("A20").value, "Summe");
}

TEST_F(WorkbookTest, TheCopyIsAWorkbookThatAsksForAFullCalculation) {
  sheet_test::WriteAndSave(templatePath, {{"B5", "3"}}, target);
  const WrittenWorkbook out(target);
  const pugi::xml_document types = out.Parse("[Content_Types].xml");
  EXPECT_STREQ(types.select_node("//Override[@PartName='/xl/workbook.xml']/@ContentType")
                   .attribute().value(), kWorkbookType);
  // A removed calculation chain has to disappear from three places: the entry, its content type
  // and its relationship. A leftover in either of the last two would point to a part that is not
  // there.
  EXPECT_FALSE(types.select_node("//Override[@PartName='/xl/calcChain.xml']"));
  EXPECT_FALSE(out.Parse("xl/_rels/workbook.xml.rels")
                   .select_node("//Relationship[contains(@Type,'calcChain')]"));
  const pugi::xml_document workbook = out.Parse("xl/workbook.xml");
  EXPECT_STREQ(workbook.select_node("//calcPr/@fullCalcOnLoad").attribute().value(), "1");
  // The attribute that asks for the calculation joins the existing element, whose other attributes
  // stay.
  EXPECT_STREQ(workbook.select_node("//calcPr/@calcId").attribute().value(), "191029");
  // The template keeps what it was.
  const WrittenWorkbook original(templatePath);
  EXPECT_EQ(original.Entries().count("xl/calcChain.xml"), 1u);
}

// The sheet's used area takes in the written cells on every side, from the template's
// area or, where it names none, from the written cells alone.
TEST_F(WorkbookTest, TheUsedAreaGrowsToTheWrittenCells) {
  const struct {
    const char* stored;  // the template's <dimension ref>
    sheet_test::Cells written;
    const char* expected;
  } cases[] = {
      {"C5:D6", {{"D5", "1"}}, "C5:D6"},
      {"C5:D6", {{"B7", "1"}}, "B5:D7"},
      {"C5:D6", {{"E4", "1"}}, "C4:E6"},
      {"C5:D6", {{"G9", "1"}, {"A2", "1"}}, "A2:G9"},
      {"", {{"E4", "1"}, {"B7", "1"}}, "B4:E7"},
      {"", {{"E4", "1"}}, "E4"},
  };
  for (const auto& c : cases) {
    auto entries = sheet_test::StandardTemplate();
    std::string sheet1 = sheet_test::ReadZip(templatePath).at("xl/worksheets/sheet1.xml").data;
    const std::string stored = "<dimension ref=\"A1:F20\"/>";
    ASSERT_NE(sheet1.find(stored), std::string::npos);
    sheet1.replace(sheet1.find(stored), stored.size(),
                   "<dimension ref=\"" + std::string(c.stored) + "\"/>");
    sheet_test::SetEntry(entries, "xl/worksheets/sheet1.xml", sheet1);
    const std::string path = folder.File("bereich.xltx");
    sheet_test::WriteZip(path, entries);
    sheet_test::WriteAndSave(path, c.written, target);
    const pugi::xml_document sheet = WrittenWorkbook(target).Parse("xl/worksheets/sheet1.xml");
    EXPECT_STREQ(sheet.select_node("//dimension/@ref").attribute().value(), c.expected)
        << c.stored << " and " << c.written.size() << " cells";
  }
}

TEST_F(WorkbookTest, WrittenSheetKeepsItsOtherContent) {
  // B5 needs a new row between the existing rows 4 and 6, B30 one below the last row 20, so both
  // inserting and appending are covered.
  sheet_test::WriteAndSave(templatePath, {{"B5", "3"}, {"B30", "4"}}, target);
  const WrittenWorkbook out(target);
  const pugi::xml_document sheet = out.Parse("xl/worksheets/sheet1.xml");
  EXPECT_STREQ(sheet.select_node("//mergeCell/@ref").attribute().value(), "A1:C1");
  EXPECT_TRUE(sheet.select_node("//drawing"));
  EXPECT_TRUE(sheet.select_node("//pageMargins"));
  // The used area has to grow to row 30 with the new cell, while its column bound stays at F.
  EXPECT_STREQ(sheet.select_node("//dimension/@ref").attribute().value(), "A1:F30");
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("B20").formula, "SUM(B5:B19)");
  EXPECT_EQ(cells.at("A1").text, "Stückliste Titel");
  EXPECT_EQ(cells.at("B4").text, "Menge");
  // Rows stay in order with the new ones between them.
  std::vector<int> rows;
  for (const pugi::xpath_node& row : sheet.select_nodes("//row")) {
    rows.push_back(row.node().attribute("r").as_int());
  }
  EXPECT_EQ(rows, (std::vector<int>{1, 4, 5, 6, 7, 20, 30}));
}

TEST_F(WorkbookTest, EveryServerObjectIsReleasedWithTheLastReference) {
  {
    ServerSession s(templatePath);
    s.Put("A5", "1");
    s.book.SaveCopyAs(target);
    s.book.Close(false);
    s.app.Quit();
    // Quit alone frees nothing that is still held: the session's handles keep their objects alive
    // until the block ends and destroys them.
    EXPECT_GT(sheet::LiveServerObjects(), 0u);
  }
  EXPECT_EQ(sheet::LiveServerObjects(), 0u);
}

TEST_F(WorkbookTest, ClosedWorkbooksAndAQuitApplicationAreDisconnected) {
  ServerSession s(templatePath);
  const sheet::Range range = s.sheet.GetRange("A5");
  s.book.Close();
  EXPECT_EQ(s.app.GetWorkbooks().GetCount(), 0);
  try {
    range.SetValue(sheet::Variant("x"));
    FAIL() << "no error";
  } catch (const sheet::AutomationError& error) {
    EXPECT_EQ(static_cast<uint32_t>(error.Code()), 0x80010108u);
  }
  // The objects of a workbook still open go dead with the application.
  const sheet::Workbook open = s.app.GetWorkbooks().Open(templatePath);
  const sheet::Worksheet sheet = open.GetActiveSheet();
  const sheet::Range cell = sheet.GetRange("A5");
  s.app.Quit();
  EXPECT_THROW(s.app.GetWorkbooks(), sheet::AutomationError);
  const std::function<void()> calls[] = {[&] { cell.SetValue(sheet::Variant("x")); },
                                         [&] { sheet.GetRange("A6"); },
                                         [&] { open.GetActiveSheet(); }};
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no error after Quit";
    } catch (const sheet::AutomationError& error) {
      EXPECT_EQ(static_cast<uint32_t>(error.Code()), 0x80010108u);
    }
  }
}

TEST_F(WorkbookTest, SavesTwiceAndReplacesAnExistingTarget) {
  ServerSession s(templatePath);
  s.Put("B5", "1");
  // The first save must leave the workbook usable: the second copy goes to the same path and has
  // to hold both values.
  s.book.SaveCopyAs(target);
  s.Put("B6", "2");
  s.book.SaveCopyAs(target);
  s.book.Close(false);
  s.app.Quit();
  const auto cells = WrittenWorkbook(target).Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("B5").value, "1");
  EXPECT_EQ(cells.at("B6").value, "2");
  // Exactly two names: the second save replaced the file and neither save left a temporary one
  // behind.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"stueckliste.xlsx", "vorlage.xltx"}));
}

TEST_F(WorkbookTest, AMacroTemplateGivesAMacroWorkbook) {
  const std::string path = folder.File("makro.xltm");
  sheet_test::WriteZip(path, sheet_test::MacroTemplate());
  ServerSession s(path);
  // The ending must fit the content, so a workbook with macros is refused as .xlsx. The refusal
  // must not spoil the workbook, which the next line saves under the right ending.
  EXPECT_THROW(s.book.SaveCopyAs(folder.File("out.xlsx")), sheet::AutomationError);
  s.book.SaveCopyAs(folder.File("out.xlsm"));
  s.app.Quit();
  const WrittenWorkbook out(folder.File("out.xlsm"));
  EXPECT_NE(out.Entry("[Content_Types].xml").find("application/vnd.ms-excel.sheet.macroEnabled.main+xml"),
            std::string::npos);
  // Seven bytes, two control characters and "macro": the project has to arrive unchanged.
  EXPECT_EQ(out.Entry("xl/vbaProject.bin"), std::string("\x01\x02macro", 7));
}

TEST_F(WorkbookTest, ATemplateWithoutSharedStringsOrStylesGetsThem) {
  auto entries = sheet_test::StandardTemplate();
  std::erase_if(entries, [](const sheet_test::ZipEntry& e) {
    return e.name == "xl/sharedStrings.xml" || e.name == "xl/styles.xml";
  });
  std::string sheet1 = sheet_test::ReadZip(templatePath).at("xl/worksheets/sheet1.xml").data;
  // These three cells refer to shared strings 0 to 2 and would point into nothing once the table
  // is gone. If the template's spelling changes, find gives npos and erase throws, so the test
  // cannot silently go on with the cells in place.
  for (const char* cell : {"<c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>",
                           "<c r=\"A4\" s=\"1\" t=\"s\"><v>1</v></c>",
                           "<c r=\"B4\" s=\"1\" t=\"s\"><v>2</v></c>"}) {
    sheet1.erase(sheet1.find(cell), std::string(cell).size());
  }
  sheet_test::SetEntry(entries, "xl/worksheets/sheet1.xml", sheet1);
  const std::string path = folder.File("bare.xltx");
  sheet_test::WriteZip(path, entries);
  sheet_test::WriteAndSave(path, {{"A5", "Bolzen"}, {"B5", "01.02.2024"}}, target);
  const WrittenWorkbook out(target);
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("A5").text, "Bolzen");
  // The text is read day first: 1 February 2024 is day 45323, while 2 January would be 45293.
  EXPECT_EQ(cells.at("B5").value, "45323");
  // A date needs a number format, so the missing style sheet has to be created and the cell linked
  // to its new entry. The backslashes make the dots literal characters of the format.
  EXPECT_EQ(out.NumberFormat(cells.at("B5").style), "dd\\.mm\\.yyyy");
  const std::string& types = out.Entry("[Content_Types].xml");
  EXPECT_NE(types.find("/xl/sharedStrings.xml"), std::string::npos);
  EXPECT_NE(types.find("/xl/styles.xml"), std::string::npos);
}

}  // namespace
