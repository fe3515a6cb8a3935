// Each failure the export can meet gives its automation error, with a description that
// names what failed and why, and leaves no file behind.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "device_node.h"
#include "os/file_calls.h"
#include "output_reader.h"
#include "server_session.h"

namespace {

using sheet_test::ServerSession;
using sheet_test::TempFolder;

// Drives the export into failures while it opens a template, addresses and writes cells, saves,
// closes, and activates or renames a sheet, and checks the error that comes back. ErrorOf turns
// the thrown error into a value and ExpectSheetFailure checks its code, source and description, so
// most checks are one nested call of the two. The inputs are altered standard templates or files
// that are no workbook, made in a temporary folder. Where a failure could leave files behind, the
// folder's names are listed before the attempt and compared afterwards.
void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Runs `call` and returns the error it raised; fails the test when it raised none.
template <typename Call>
sheet::AutomationError ErrorOf(Call&& call) {
  // Only automation errors are caught; an exception of another type passes through and fails the
  // test by itself.
  try {
    call();
  } catch (const sheet::AutomationError& error) {
    return error;
  }
  // ADD_FAILURE records the failure and goes on, which a function with a return value needs: the
  // ASSERT macros return without one. The kOk error then fails the caller's check of the code as
  // well.
  ADD_FAILURE() << "no automation error";
  return sheet::AutomationError(sheet::hr::kOk);
}

// Each of `mentions` has to occur somewhere in the description; their order does not matter.
void ExpectSheetFailure(const sheet::AutomationError& error,
                        std::initializer_list<std::string> mentions) {
  EXPECT_EQ(static_cast<uint32_t>(error.Code()), 0x800A03ECu);
  EXPECT_TRUE(error.HasErrorInfo());
  EXPECT_EQ(error.Source(), sheet::kServerSource);
  for (const std::string& text : mentions) {
    EXPECT_NE(error.Description().find(text), std::string::npos)
        << "\"" << error.Description() << "\" does not mention \"" << text << "\"";
  }
}

// `make` is a plain function pointer, so the lambdas in the table must not capture anything; what
// they need comes in through `folder`.
struct OpenCase {
  const char* name;
  const char* cause;  // part of the description
  // Makes the file to open in `folder`; returns its path.
  std::string (*make)(const TempFolder& folder);
};

// The file name is the same on each call, so a second template made in the same folder replaces
// the first.
std::string WithEntry(const TempFolder& folder, const std::string& entry, std::string data) {
  auto entries = sheet_test::StandardTemplate();
  sheet_test::SetEntry(entries, entry, std::move(data));
  const std::string path = folder.File("vorlage.xltx");
  sheet_test::WriteZip(path, entries);
  return path;
}

// A template whose sheet entry is stored with a byte flipped in its compressed data.
std::string WithBadChecksum(const TempFolder& folder) {
  const std::string path = sheet_test::WriteStandardTemplate(folder);
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The first match is the name in the entry's local header, which comes before the central
  // directory that repeats it. The name is 24 bytes long, so the changed byte lies 40 bytes behind
  // its end. XOR with a nonzero value is sure to change it.
  const size_t at = bytes.find("xl/worksheets/sheet1.xml");
  bytes[at + 24 + 40] ^= 0x55;  // inside the entry's compressed data after its local header
  WriteFile(path, bytes);
  return path;
}

const OpenCase kOpenCases[] = {
    {"Missing", "wurde nicht gefunden",
     [](const TempFolder& f) { return f.File("fehlt.xltx"); }},
    {"Folder", "ist ein Ordner", [](const TempFolder& f) {
       ::mkdir(f.File("ordner.xltx").c_str(), 0755);
       return f.File("ordner.xltx");
     }},
    {"TextFile", "keine Arbeitsmappe", [](const TempFolder& f) {
       WriteFile(f.File("text.xltx"), "Pos;Menge\n1;2\n");
       return f.File("text.xltx");
     }},
    {"EmptyFile", "keine Arbeitsmappe", [](const TempFolder& f) {
       WriteFile(f.File("leer.xltx"), "");
       return f.File("leer.xltx");
     }},
    {"LegacyBinary", "alten Binärformat", [](const TempFolder& f) {
       // The length 8 is passed along with the bytes, and 504 zeros fill the file up to 512 bytes.
       WriteFile(f.File("alt.xlt"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                        std::string(504, '\0'));
       return f.File("alt.xlt");
     }},
    {"Truncated", "beschädigt", [](const TempFolder& f) {
       // A zip keeps its central directory at the end, so cutting the file takes away the list of
       // its entries while the start still looks like a zip.
       const std::string path = sheet_test::WriteStandardTemplate(f);
       ::truncate(path.c_str(), 1500);
       return path;
     }},
    {"BadChecksum", "beschädigt", WithBadChecksum},
    {"NoContentTypes", "[Content_Types].xml fehlt", [](const TempFolder& f) {
       auto entries = sheet_test::StandardTemplate();
       // Relies on the content types being the first entry of the standard template.
       entries.erase(entries.begin());
       sheet_test::WriteZip(f.File("ohne.xltx"), entries);
       return f.File("ohne.xltx");
     }},
    {"TextDocument", "keine Arbeitsmappe", [](const TempFolder& f) {
       // A well-formed package whose main part is a text document: it has to be refused for its
       // content type, not for a damaged zip.
       sheet_test::WriteZip(
           f.File("brief.xltx"),
           {{"[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
            {"_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
             "org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"word/document.xml\"/></Relationships>"},
            {"word/document.xml", "<document/>"}});
       return f.File("brief.xltx");
     }},
    {"BrokenSheetXml", "sheet1.xml ist kein gültiges XML", [](const TempFolder& f) {
       return WithEntry(f, "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>");
     }},
    {"MissingSheetPart", "fehlt im Paket", [](const TempFolder& f) {
       auto entries = sheet_test::StandardTemplate();
       // Only the part goes; the workbook part still lists the sheet, so the reference leads
       // nowhere.
       std::erase_if(entries, [](const auto& e) { return e.name == "xl/worksheets/sheet2.xml"; });
       sheet_test::WriteZip(f.File("vorlage.xltx"), entries);
       return f.File("vorlage.xltx");
     }},
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenFailureTest : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenFailureTest, NamesTheFileAndTheCause) {
  TempFolder folder;
  const std::string path = GetParam().make(folder);
  // Listed after `make`, so that the prepared file belongs to the expected names and only what
  // Open adds or removes shows up.
  const std::vector<std::string> before = folder.Names();
  sheet::Application app;
  ASSERT_EQ(app.Create(sheet::kProgramId), sheet::hr::kOk);
  const sheet::Workbooks books = app.GetWorkbooks();
  ExpectSheetFailure(ErrorOf([&] { books.Open(path); }), {path, GetParam().cause});
  // A workbook that failed to open must not stay behind in the collection.
  EXPECT_EQ(books.GetCount(), 0);
  EXPECT_EQ(folder.Names(), before);
  app.Quit();
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest, testing::ValuesIn(kOpenCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain TEST can share this name because the parameterised tests are registered under
// "Cases/OpenFailureTest", so the two fixtures do not meet in one suite.
TEST(OpenFailureTest, AnEmptyFileNameIsNoTemplate) {
  sheet::Application app;
  app.Create(sheet::kProgramId);
  ExpectSheetFailure(ErrorOf([&] { app.GetWorkbooks().Open(""); }), {"keine Vorlagendatei"});
  app.Quit();
}

class WorkbookFailureTest : public testing::Test {
 protected:
  TempFolder folder;
  // Needs `folder` to be initialised first, so the order of the two members matters.
  std::string templatePath = sheet_test::WriteStandardTemplate(folder);
};

TEST_F(WorkbookFailureTest, RangeTakesOnlyOneCellAddresses) {
  ServerSession s(templatePath);
  // Lower case and dollar signs are accepted in any combination; XFD1048576 is the last cell a
  // sheet can have.
  for (const char* good : {"A1", "$B$5", "b5", "$A1", "A$1", "XFD1048576", "AA10"}) {
    EXPECT_NO_THROW(s.sheet.GetRange(good)) << good;
  }
  // XFE1 and A1048577 lie one column and one row past the last cell. Blanks around an address are
  // not trimmed, and a row with a leading zero is refused.
  for (const char* bad : {"", "A0", "A01", "XFE1", "A1048577", "A1:B2", "1A", "A", "5", " A1",
                          "A1 ", "R1C1x", "Menge", "AAAA1", "$$A1", "A1$", "B-5", "Ä5"}) {
    ExpectSheetFailure(ErrorOf([&] { s.sheet.GetRange(bad); }),
                       {"\"" + std::string(bad) + "\"", "ungültig"});
  }
  s.app.Quit();
}

TEST_F(WorkbookFailureTest, ACellThatAnchorsASharedFormulaIsNotWrittenAlone) {
  auto entries = sheet_test::StandardTemplate();
  std::string sheet1 = sheet_test::ReadZip(templatePath).at("xl/worksheets/sheet1.xml").data;
  const std::string sum = "<c r=\"B20\"><f>SUM(B5:B19)</f><v>0</v></c>";
  // Goes right behind B20, which keeps the cells of the row in column order. C20 holds the formula
  // and its range, while D20 only points to it by si 0.
  sheet1.insert(sheet1.find(sum) + sum.size(),
                "<c r=\"C20\"><f t=\"shared\" ref=\"C20:D20\" si=\"0\">B20*2</f><v>0</v></c>"
                "<c r=\"D20\"><f t=\"shared\" si=\"0\"/><v>0</v></c>");
  sheet_test::SetEntry(entries, "xl/worksheets/sheet1.xml", sheet1);
  const std::string path = folder.File("geteilt.xltx");
  sheet_test::WriteZip(path, entries);
  ServerSession s(path);
  ExpectSheetFailure(ErrorOf([&] { s.Put("C20", "1"); }), {"C20", "C20:D20"});
  // D20 merely uses the shared formula, so overwriting it takes nothing from another cell;
  // overwriting C20 would leave D20 without its formula.
  EXPECT_NO_THROW(s.Put("D20", "1"));
  s.app.Quit();
}

TEST_F(WorkbookFailureTest, SaveCopyAsRefusesTargetsItCannotWrite) {
  ServerSession s(templatePath);
  s.Put("B5", "1");
  ::mkdir(folder.File("ordner.xlsx").c_str(), 0755);
  // A regular file that stands where the target "datei/liste.xlsx" needs a folder.
  WriteFile(folder.File("datei"), "x");
  // Only regular files are replaced, and rights are judged by the mode bits, also as root.
  ASSERT_EQ(::mkfifo(folder.File("rohr.xlsx").c_str(), 0644), 0);
  const std::string device = TestDevice(folder.Path());
  // The target is a link, so the save has to judge what the link leads to and not the link itself.
  ASSERT_EQ(::symlink(device.c_str(), folder.File("null.xlsx").c_str()), 0);
  WriteFile(folder.File("nurlesen.xlsx"), "die alte Liste");
  ::chmod(folder.File("nurlesen.xlsx").c_str(), 0444);
  ::mkdir(folder.File("gesperrt").c_str(), 0555);
  const struct {
    std::string target;
    const char* cause;
  } cases[] = {
      {folder.File("liste.xls"), "Dateiendung muss .xlsx"},
      {folder.File("liste.xltx"), "Dateiendung muss .xlsx"},
      {folder.File("liste"), "Dateiendung muss .xlsx"},
      {folder.File("fehlt/liste.xlsx"), "existiert nicht"},
      {folder.File("datei/liste.xlsx"), "existiert nicht"},
      {folder.File("ordner.xlsx"), "Ordner dieses Namens"},
      {folder.File("rohr.xlsx"), "Zugriff verweigert"},
      {folder.File("null.xlsx"), "Zugriff verweigert"},
      {folder.File("nurlesen.xlsx"), "schreibgeschützt"},
      {folder.File("gesperrt/liste.xlsx"), "darf nicht geschrieben werden"},
  };
  // Taken once all obstacles exist. Every refused save is compared with this one list, so a
  // leftover temporary file shows at the target that caused it.
  const std::vector<std::string> before = folder.Names();
  for (const auto& c : cases) {
    ExpectSheetFailure(ErrorOf([&] { s.book.SaveCopyAs(c.target); }), {c.target, c.cause});
    EXPECT_EQ(folder.Names(), before) << c.target;
  }
  struct stat info {};
  // A save that renames a new file over the target would turn the pipe into a regular file, which
  // the names alone do not show.
  EXPECT_TRUE(::stat(folder.File("rohr.xlsx").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  EXPECT_TRUE(::stat(device.c_str(), &info) == 0 && S_ISCHR(info.st_mode));
  // 07777 masks out the file type, leaving the permission bits to compare.
  EXPECT_TRUE(::stat(folder.File("nurlesen.xlsx").c_str(), &info) == 0 && (info.st_mode & 07777) == 0444);
  EXPECT_TRUE(std::filesystem::is_empty(folder.File("gesperrt")));
  // The workbook stays usable after a failed save.
  s.book.SaveCopyAs(folder.File("liste.xlsx"));
  s.app.Quit();
  // The refused saves must not have lost the value put in before them.
  EXPECT_EQ(sheet_test::WrittenWorkbook(folder.File("liste.xlsx"))
                .Cells("xl/worksheets/sheet1.xml").at("B5").value, "1");
}

// A copy that is replaced keeps its permissions: a private list stays private.
TEST_F(WorkbookFailureTest, AReplacedCopyKeepsItsPermissions) {
  const std::string target = folder.File("liste.xlsx");
  WriteFile(target, "die alte Liste");
  ::chmod(target.c_str(), 0600);
  ServerSession s(templatePath);
  s.Put("B5", "1");
  s.book.SaveCopyAs(target);
  s.app.Quit();
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // A save that renames a new file into place brings that file's mode along, so the old 0600 has
  // to be carried over.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  // Shows that the file was really replaced; an untouched old list would pass the check of the
  // mode as well.
  EXPECT_EQ(sheet_test::WrittenWorkbook(target).Cells("xl/worksheets/sheet1.xml").at("B5").value, "1");
}

// A write that fails midway (here: the file size limit, as a full disk would) keeps the
// file that had the target's name and leaves no temporary file.
TEST_F(WorkbookFailureTest, AFailedWriteKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  const std::string target = folder.File("liste.xlsx");
  WriteFile(target, "die alte Liste");
  const std::vector<std::string> before = folder.Names();
  ServerSession s(templatePath);
  // Fills C5 to C5004 with different texts ("Teil 0", "Teil 7919", "Teil 15838" and so on), so
  // that neither shared strings nor compression shrink the copy below the limit of 16 KiB.
  for (int i = 0; i < 5000; ++i) s.Put("C" + std::to_string(5 + i), "Teil " + std::to_string(i * 7919));
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // By default SIGXFSZ ends the process at the limit; ignored, it lets the write return an error
  // that the save can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
  // again without special rights.
  small.rlim_cur = 16 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The error is kept and checked only after limit and handler are restored, since both apply to
  // the whole process and would also hit the test's own output.
  const sheet::AutomationError error = ErrorOf([&] { s.book.SaveCopyAs(target); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  ExpectSheetFailure(error, {target, "kann nicht gespeichert werden"});
  EXPECT_EQ(folder.Names(), before);
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "die alte Liste");
  s.app.Quit();
}

// Each file call of the save failing in turn, at every occurrence: the automation error
// names the target, the old target is whole and no temporary file is left.
TEST_F(WorkbookFailureTest, EveryFailingFileCallKeepsTheOldTarget) {
  using os::file::Call;
  const std::string target = folder.File("liste.xlsx");
  ServerSession s(templatePath);
  s.Put("B5", "1");
  for (Call call : {Call::Open, Call::Write, Call::Sync, Call::Close, Call::Rename}) {
    int failures = 0;
    // The loop has no upper bound: `n` grows until the save makes fewer than `n` calls of this
    // kind. With two writes per save, n = 1 and n = 2 fail and n = 3 succeeds and leaves the loop.
    for (int n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(call) << ", " << n);
      // Written anew each round, because the successful save that ended the previous kind of call
      // has put a workbook here.
      WriteFile(target, "die alte Liste");
      const std::vector<std::string> before = folder.Names();
      os::file::ScopedFileFault fault(call, n, ENOSPC);
      try {
        s.book.SaveCopyAs(target);
      } catch (const sheet::AutomationError& error) {
        // An error without the fault having fired would come back for every `n` and the loop would
        // not end, so this has to be an ASSERT.
        ASSERT_TRUE(fault.Fired()) << error.Description();
        ++failures;
        ExpectSheetFailure(error, {target, "kann nicht gespeichert werden"});
        EXPECT_EQ(folder.Names(), before);
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "die alte Liste");
        continue;
      }
      // A save that succeeds although its call failed has swallowed the error.
      EXPECT_FALSE(fault.Fired());
      EXPECT_EQ(sheet_test::WrittenWorkbook(target).Cells("xl/worksheets/sheet1.xml").at("B5").value,
                "1");
      break;
    }
    // Without a single failure the save does not use this call at all, and the rounds above would
    // have proved nothing.
    EXPECT_GT(failures, 0);
  }
  s.app.Quit();
}

TEST_F(WorkbookFailureTest, SaveCopyAsNeverOverwritesTheTemplate) {
  // The template is an .xlsx here, since a target ending in .xltx is already refused for its
  // extension and would not reach this check.
  const std::string xlsx = folder.File("vorlage.xlsx");
  sheet_test::WriteZip(xlsx, sheet_test::StandardTemplate());
  const auto original = sheet_test::ReadZip(xlsx);
  ServerSession s(xlsx);
  s.Put("B5", "1");
  ExpectSheetFailure(ErrorOf([&] { s.book.SaveCopyAs(xlsx); }), {"Vorlage überschreiben"});
  s.app.Quit();
  EXPECT_EQ(sheet_test::ReadZip(xlsx).at("xl/worksheets/sheet1.xml").data,
            original.at("xl/worksheets/sheet1.xml").data);
}

TEST_F(WorkbookFailureTest, SaveCopyAsIntoAReadOnlyFolderFails) {
  const std::string locked = folder.File("gesperrt");
  ::mkdir(locked.c_str(), 0555);
  ServerSession s(templatePath);
  ExpectSheetFailure(ErrorOf([&] { s.book.SaveCopyAs(locked + "/liste.xlsx"); }),
                     {"darf nicht geschrieben werden"});
  s.app.Quit();
}

TEST_F(WorkbookFailureTest, CloseWithSaveChangesNeedsAFileName) {
  ServerSession s(templatePath);
  ExpectSheetFailure(ErrorOf([&] { s.book.Close(true); }), {"keinen Dateinamen"});
  // The refused close has left the workbook open, so it can still be closed without saving.
  EXPECT_NO_THROW(s.book.Close(false));
  s.app.Quit();
}

TEST_F(WorkbookFailureTest, AHiddenSheetCannotBeActivated) {
  auto entries = sheet_test::StandardTemplate();
  std::string& workbook = entries[2].data;
  // 11 is the length of sheetId="2"; the attribute is put back with the hidden state behind it.
  workbook.replace(workbook.find("sheetId=\"2\""), 11, "sheetId=\"2\" state=\"hidden\"");
  const std::string path = folder.File("versteckt.xltx");
  sheet_test::WriteZip(path, entries);
  ServerSession s(path);
  ExpectSheetFailure(ErrorOf([&] { s.sheet.GetNext().Activate(); }), {"Daten", "ausgeblendet"});
  s.app.Quit();
}

// The standard template with a cell format 5 that unlocks its cells, column G and row 8 in
// that format, a cell C9 in it, and `protection` after the sheet data of "Vorlage".
std::string ProtectedTemplate(const TempFolder& folder, const std::string& protection) {
  auto entries = sheet_test::StandardTemplate();
  // The return type is spelled out because the callers change the entry in place; a deduced one
  // would return a copy and lose the edits.
  const auto data = [&](const std::string& name) -> std::string& {
    for (auto& entry : entries) {
      if (entry.name == name) return entry.data;
    }
    throw std::runtime_error(name);
  };
  std::string& styles = data("xl/styles.xml");
  // The standard template has the formats 0 to 4, so the one appended at the end of the list gets
  // index 5, and the count has to follow.
  styles.replace(styles.find("cellXfs count=\"5\""), 17, "cellXfs count=\"6\"");
  styles.insert(styles.find("</cellXfs>"),
                "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                "applyProtection=\"1\"><protection locked=\"0\"/></xf>");
  std::string& sheet = data("xl/worksheets/sheet1.xml");
  sheet.insert(sheet.find("</cols>"), "<col min=\"7\" max=\"7\" style=\"5\"/>");
  // Rows have to ascend, so 8 and 9 go in before row 20.
  sheet.insert(sheet.find("<row r=\"20\">"),
               "<row r=\"8\" s=\"5\" customFormat=\"1\"/><row r=\"9\"><c r=\"C9\" s=\"5\"/></row>");
  // 12 is the length of "</sheetData>": the protection element has its place directly behind it.
  sheet.insert(sheet.find("</sheetData>") + 12, protection);
  const std::string path = folder.File("geschuetzt.xltx");
  sheet_test::WriteZip(path, entries);
  return path;
}

TEST_F(WorkbookFailureTest, LockedCellsOfAProtectedSheetAreNotWritten) {
  const std::string path =
      ProtectedTemplate(folder, "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"/>");
  const std::string target = folder.File("liste.xlsx");
  {
    ServerSession s(path);
    // A new cell, an existing one, a date-formatted one: locked by default.
    for (const char* address : {"B5", "A1", "F7"}) {
      ExpectSheetFailure(ErrorOf([&] { s.Put(address, "1"); }),
                         {address, "\"Vorlage\"", "gesperrt", "geschützt"});
    }
    // Cells in an unlocking format: in the column, the row, or their own.
    for (const char* address : {"G5", "H8", "C9"}) EXPECT_NO_THROW(s.Put(address, "7")) << address;
    // Another sheet is not protected.
    EXPECT_NO_THROW(s.sheet.GetNext().GetRange("B5").SetValue(sheet::Variant(std::string("2"))));
    sheet_test::SaveCopyAndQuit(s, target);
  }
  const auto cells = sheet_test::WrittenWorkbook(target).Cells("xl/worksheets/sheet1.xml");
  // B5 is not in the template, so a refused write must not leave even an empty cell there.
  EXPECT_EQ(cells.count("B5"), 0u);
  EXPECT_EQ(cells.at("A1").text, "Stückliste Titel");
  for (const char* address : {"G5", "H8", "C9"}) EXPECT_EQ(cells.at(address).value, "7");
}

TEST_F(WorkbookFailureTest, AProtectionThatDoesNotLockTheSheetLeavesItsCellsWritable) {
  for (const char* protection : {"<sheetProtection/>", "<sheetProtection sheet=\"0\"/>"}) {
    // Both rounds write the same file name, so each session ends before the next template is made.
    ServerSession s(ProtectedTemplate(folder, protection));
    EXPECT_NO_THROW(s.Put("B5", "1")) << protection;
    s.app.Quit();
  }
}

TEST_F(WorkbookFailureTest, ASheetOfALockedStructureKeepsItsName) {
  // "1" and "true" are both valid XML booleans and have to lock alike. A protection element
  // without lockStructure, or one that locks only the windows, leaves the names free.
  const struct {
    const char* protection;
    bool locked;
  } cases[] = {
      {"<workbookProtection lockStructure=\"1\"/>", true},
      {"<workbookProtection workbookPassword=\"CC3D\" lockStructure=\"true\"/>", true},
      {"<workbookProtection/>", false},
      {"<workbookProtection lockStructure=\"0\" lockWindows=\"1\"/>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protection);
    auto entries = sheet_test::StandardTemplate();
    std::string& workbook = entries[2].data;
    // Placed before the views, where the order of elements in a workbook part expects the
    // protection.
    workbook.insert(workbook.find("<bookViews>"), c.protection);
    const std::string path = folder.File("struktur.xltx");
    sheet_test::WriteZip(path, entries);
    ServerSession s(path);
    // The name it has already is no change.
    EXPECT_NO_THROW(s.sheet.SetName("Vorlage"));
    if (c.locked) {
      ExpectSheetFailure(ErrorOf([&] { s.sheet.SetName("Stückliste"); }),
                         {"\"Vorlage\"", "Struktur", "geschützt"});
      // The refused name must not have been taken over in part.
      EXPECT_EQ(s.sheet.GetName(), "Vorlage");
    } else {
      EXPECT_NO_THROW(s.sheet.SetName("Stückliste"));
    }
    // Cells stay writable: the structure is not the sheet.
    EXPECT_NO_THROW(s.Put("B5", "1"));
    s.app.Quit();
  }
}

}  // namespace
