// Templates that nobody on the project wrote: parts in another encoding, nesting far deeper
// than any workbook needs, zip entries that lie about their size. Each is either read and
// written correctly or refused with an automation error; none crashes or exhausts memory.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "output_reader.h"
#include "server_session.h"

namespace {

using sheet_test::ServerSession;
using sheet_test::TempFolder;
using sheet_test::WrittenWorkbook;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Renames the active sheet, writes two cells, saves the copy and quits.
void ExportInto(const std::string& templatePath, const std::string& target) {
  sheet_test::ExportCopy(templatePath, "Stückliste", {{"B2", "Getriebegehäuse"}, {"A5", "1"}},
                         target);
}

TEST(HostileTemplateTest, Utf16PartsAreWrittenAsWhatTheirDeclarationSays) {
  TempFolder folder;
  const std::string path = folder.File("utf16.xltx");
  sheet_test::WriteZip(path, sheet_test::Utf16Template());
  const std::string target = folder.File("out.xlsx");
  ExportInto(path, target);

  const WrittenWorkbook out(target);
  for (const char* part : {"xl/worksheets/sheet1.xml", "xl/workbook.xml", "[Content_Types].xml",
                           "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml"}) {
    SCOPED_TRACE(part);
    const std::string& data = out.Entry(part);
    ASSERT_GE(data.size(), 2u);
    EXPECT_NE(data.substr(0, 2), "\xFF\xFE");  // no UTF-16 left
    const size_t end = data.find("?>");
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(data.substr(0, end).find("encoding=\"UTF-8\""), std::string::npos)
        << data.substr(0, end);
  }
  EXPECT_EQ(out.Parse("xl/workbook.xml").select_node("//sheet/@name").attribute().value(),
            std::string("Stückliste"));
  const auto cells = out.Cells("xl/worksheets/sheet1.xml");
  EXPECT_EQ(cells.at("B2").text, "Getriebegehäuse");
  EXPECT_EQ(cells.at("A1").text, "Stückliste Titel");  // the template's own text survives
}

// A shared strings part whose root is another element than sst (as a fuzzed template had):
// the copy's part ends with the same element it begins with, so that the copy opens again.
TEST(HostileTemplateTest, ASharedStringsPartWithAnotherRootIsWrittenWellFormed) {
  TempFolder folder;
  auto entries = sheet_test::StandardTemplate();
  for (sheet_test::ZipEntry& entry : entries) {
    if (entry.name != "xl/sharedStrings.xml") continue;
    entry.data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                 "<si><t>Pos</t></si></styleSheet>";
  }
  const std::string path = folder.File("anders.xltx");
  sheet_test::WriteZip(path, entries);
  const std::string target = folder.File("out.xlsx");
  ExportInto(path, target);
  const WrittenWorkbook out(target);
  EXPECT_NO_THROW(out.Parse("xl/sharedStrings.xml"));
  EXPECT_NO_THROW(ExportInto(target, folder.File("nochmal.xlsx")));
}

// A sheet whose extension list nests `depth` elements, with a formula on "Vorlage" in the
// innermost one, as one of the 1.8 KB templates that crashed the rename.
std::string DeeplyNestedSheet(int depth) {
  std::string sheet = sheet_test::StandardTemplate()[6].data;
  std::string nest = "<extLst><ext uri=\"{00000000-0000-0000-0000-000000000001}\">";
  for (int i = 0; i < depth; ++i) nest += "<x>";
  nest += "<f>Vorlage!B5</f>";
  for (int i = 0; i < depth; ++i) nest += "</x>";
  nest += "</ext></extLst>";
  sheet.insert(sheet.rfind("</worksheet>"), nest);
  return sheet;
}

TEST(HostileTemplateTest, DeepNestingIsWalkedWithoutRecursion) {
  constexpr int kDepth = 1'000'000;
  TempFolder folder;
  auto entries = sheet_test::StandardTemplate();
  ASSERT_EQ(entries[6].name, "xl/worksheets/sheet1.xml");
  entries[6].data = DeeplyNestedSheet(kDepth);
  const std::string path = folder.File("tief.xltx");
  sheet_test::WriteZip(path, entries);
  const std::string target = folder.File("out.xlsx");
  ExportInto(path, target);

  // The rename reached the innermost formula, and the nesting was written back whole.
  const std::string sheet = WrittenWorkbook(target).Entry("xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f>'Stückliste'!B5</f>"), std::string::npos);
  size_t opened = 0;
  for (size_t at = sheet.find("<x>"); at != std::string::npos; at = sheet.find("<x>", at + 3)) ++opened;
  EXPECT_EQ(opened, static_cast<size_t>(kDepth));
}

TEST(HostileTemplateTest, CellsOfASheetWithALongNamespacePrefixCarryThePrefix) {
  const std::string p = "tabellenkalkulationsnamensraumpraefix:";  // longer than 32 characters
  TempFolder folder;
  auto entries = sheet_test::StandardTemplate();
  ASSERT_EQ(entries[6].name, "xl/worksheets/sheet1.xml");
  entries[6].data = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p +
                    "worksheet xmlns:" + p.substr(0, p.size() - 1) +
                    "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><" + p +
                    "sheetData/></" + p + "worksheet>";
  const std::string path = folder.File("praefix.xltx");
  sheet_test::WriteZip(path, entries);
  const std::string target = folder.File("out.xlsx");
  sheet_test::WriteAndSave(path, {{"B5", "4.15"}, {"C5", "-0,05"}, {"D5", "42"}, {"E5", "Welle"}},
                           target);

  const std::string sheet = WrittenWorkbook(target).Entry("xl/worksheets/sheet1.xml");
  for (const std::string& cell :
       {"<" + p + "c r=\"B5\"><" + p + "v>4.15</" + p + "v></" + p + "c>",
        "<" + p + "c r=\"C5\"><" + p + "v>-0.05</" + p + "v></" + p + "c>",
        "<" + p + "c r=\"D5\"><" + p + "v>42</" + p + "v></" + p + "c>",
        "<" + p + "c r=\"E5\" t=\"s\"><" + p + "v>"}) {
    EXPECT_NE(sheet.find(cell), std::string::npos) << cell << " in " << sheet;
  }
}

// Sets the uncompressed size that the local header and the central directory of `entry`
// claim, leaving the data as it is.
void ClaimSize(std::string& zip, const std::string& entry, uint32_t size) {
  auto put = [&zip](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  int patched = 0;
  for (size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; at += 2) {
    if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, entry.size(), entry) == 0) {
      put(at + 22, size);
      ++patched;
    } else if (zip.compare(at, 4, "PK\x01\x02") == 0 &&
               zip.compare(at + 46, entry.size(), entry) == 0) {
      put(at + 24, size);
      ++patched;
    }
  }
  ASSERT_EQ(patched, 2);
}

// Runs `open` in a child process; returns the child's peak resident memory in MiB and sets
// `refused` to whether it ended with an automation error.
long PeakMemoryOf(const std::function<void()>& open, bool& refused) {
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 2;
    try {
      open();
    } catch (const sheet::AutomationError&) {
      status = 0;
    } catch (...) {
      status = 3;
    }
    ::_exit(status);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  refused = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return usage.ru_maxrss / 1024;
}

TEST(HostileTemplateTest, ZipEntriesThatLieAboutTheirSizeAreRefusedWithoutTheMemory) {
  struct Case {
    const char* name;
    const char* entry;
    uint32_t claimed;
    const char* cause;
  } cases[] = {
      {"2 GiB, over the limit", "xl/worksheets/sheet1.xml", 0x80000000u, "unplausibel groß"},
      {"900 MiB, under the limit", "xl/worksheets/sheet1.xml", 900u << 20, "beschädigt"},
      {"900 MiB picture", "xl/media/image1.png", 900u << 20, "beschädigt"},
      {"less than it holds", "xl/workbook.xml", 100, "beschädigt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = sheet_test::WriteStandardTemplate(folder);
    std::string bytes = ReadFile(path);
    ClaimSize(bytes, c.entry, c.claimed);
    WriteFile(path, bytes);
    ASSERT_LT(bytes.size(), 8000u);

    std::string description;
    try {
      ServerSession s(path);
      ADD_FAILURE() << "opened";
    } catch (const sheet::AutomationError& error) {
      description = error.Description();
    }
    EXPECT_NE(description.find(c.cause), std::string::npos) << description;
    EXPECT_NE(description.find(c.entry), std::string::npos) << description;

    bool refused = false;
    const long peak = PeakMemoryOf([&] { ServerSession s(path); }, refused);
    EXPECT_TRUE(refused);
    EXPECT_LT(peak, 300) << "MiB";
  }
}

}  // namespace
