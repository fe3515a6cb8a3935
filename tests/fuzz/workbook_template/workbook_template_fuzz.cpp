// libFuzzer target for the workbook template reader and the engine behind the spreadsheet
// server. An input that starts like a zip ("PK") is the template file itself, so that real
// templates are mutated as they are; any other input is cut at its NUL bytes into the parts
// of a template (content types, package relationships, workbook, workbook relationships,
// first sheet, shared strings, styles), zipped here, so that the fuzzer reaches the XML
// behind a valid package. Missing parts come from a small valid template.
//
// Besides the sanitizers' checks: every failure is an automation error, never anything else;
// a template that opens is exported as the BOM export does it (sheet renamed, title cells
// and lines written, copy saved), and the copy it writes must open again; no server object
// outlives the run.

#include <unistd.h>
#include <zip.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/excel.h"
#include "sheet/server.h"

namespace {

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kSml[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
constexpr char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct Part {
  const char* name;
  std::string fallback;
};

std::vector<Part> Parts() {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rels = "http://schemas.openxmlformats.org/package/2006/relationships";
  return {
      {"[Content_Types].xml",
       std::string(kDecl) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/"
           "vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + kSml +
           "template.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
           "ContentType=\"" + kSml + "worksheet+xml\"/></Types>"},
      {"_rels/.rels", std::string(kDecl) + "<Relationships xmlns=\"" + rels +
                          "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string(kDecl) + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                              kRel + "\"><sheets><sheet name=\"Vorlage\" sheetId=\"1\" "
                              "r:id=\"rId1\"/></sheets><definedNames><definedName "
                              "name=\"Menge\">Vorlage!$B$5:$B$9</definedName></definedNames>"
                              "</workbook>"},
      {"xl/_rels/workbook.xml.rels",
       std::string(kDecl) + "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"rId1\" "
           "Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" + kRel + "/sharedStrings\" "
           "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + kRel +
           "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       std::string(kDecl) + "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"4\">"
           "<c r=\"A4\" t=\"s\"><v>0</v></c></row><row r=\"10\"><c r=\"B10\"><f>SUM(Vorlage!"
           "B5:B9)</f><v>0</v></c></row></sheetData></worksheet>"},
      {"xl/sharedStrings.xml", std::string(kDecl) + "<sst xmlns=\"" + main +
                                   "\" count=\"1\" uniqueCount=\"1\"><si><t>Pos</t></si></sst>"},
      {"xl/styles.xml", std::string(kDecl) + "<styleSheet xmlns=\"" + main +
                            "\"><cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs>"
                            "</styleSheet>"},
  };
}

// Zips `input` cut at its NUL bytes into the template's parts.
std::string ZipOfParts(std::string_view input) {
  std::vector<Part> parts = Parts();
  for (Part& part : parts) {
    if (input.empty()) break;
    const size_t end = input.find('\0');
    part.fallback = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (zip == nullptr) std::abort();
  zip_source_keep(buffer);
  for (const Part& part : parts) {
    zip_source_t* data = zip_source_buffer(zip, part.fallback.data(), part.fallback.size(), 0);
    if (data == nullptr || zip_file_add(zip, part.name, data, ZIP_FL_ENC_UTF_8) < 0) std::abort();
  }
  if (zip_close(zip) != 0) std::abort();
  std::string bytes;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0) std::abort();
  bytes.resize(st.size);
  if (st.size > 0 && zip_source_read(buffer, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
    std::abort();
  }
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// A folder of this process for the template and the copy (memory-backed when possible).
const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/workbook-fuzz.XXXXXX"
                                                         : "/tmp/workbook-fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return folder;
}

void WriteFile(const std::string& path, const std::string& data) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file) != data.size()) std::abort();
  std::fclose(file);
}

// The export's calls on the template; true when the copy was saved.
bool Export(const std::string& templatePath, const std::string& target) {
  sheet::Application app;
  if (sheet::Failed(app.Create(sheet::kProgramId))) std::abort();
  bool saved = false;
  try {
    const sheet::Workbook book = app.GetWorkbooks().Open(templatePath);
    try {
      book.Activate();
      const int32_t count = book.GetWorksheets().GetCount();
      sheet::Worksheet sheet = book.GetActiveSheet();
      sheet.Activate();
      sheet.SetName("Stückliste");
      for (const auto& [cell, text] : std::array<std::pair<const char*, const char*>, 5>{
               {{"B2", "4711-01"}, {"F2", "05.03.2003"}, {"A5", "1"}, {"C5", "0815"},
                {"D5", "Welle & Co <gehärtet>"}}}) {
        sheet.GetRange(cell).SetValue(sheet::Variant(text));
      }
      for (int32_t i = 1; i < count && sheet.HasObject(); ++i) sheet = sheet.GetNext();
      book.SaveCopyAs(target);
      saved = true;
      book.Close(false);
    } catch (const sheet::AutomationError&) {
      try {
        book.Close(false);
      } catch (const sheet::AutomationError&) {
      }
    }
  } catch (const sheet::AutomationError&) {
  }
  app.Quit();
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string templatePath = Folder() + "/vorlage.xltx";
  const std::string target = Folder() + "/kopie.xlsx";
  const std::string again = Folder() + "/nochmal.xlsx";
  WriteFile(templatePath, input.substr(0, 2) == "PK" ? std::string(input) : ZipOfParts(input));
  std::remove(target.c_str());
  if (Export(templatePath, target)) {
    // What the engine wrote, it must read and write again.
    if (!Export(target, again)) std::abort();
    std::remove(again.c_str());
  }
  std::remove(target.c_str());
  if (sheet::LiveServerObjects() != 0) std::abort();
  return 0;
}
