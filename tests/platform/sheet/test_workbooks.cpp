/*
 * Builds small .xltx packages from XML strings and moves them to and from disk with libzip.
 * StandardTemplate assembles the parts made by the helper functions; Utf16Template and
 * MacroTemplate start from its result and alter some entries. The parts depend on each other
 * through relationship ids, style indexes and shared string indexes, so a change in one often
 * needs a matching change in another. WriteZip stores such a list as a file, and ReadZip loads any
 * package back while checking that its entries can be read completely.
 */
#include "test_workbooks.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace sheet_test {
namespace {

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used twice: as the namespace of the r: prefix inside the parts and as the stem of the
// relationship types that Rel builds.
constexpr char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kPkgRel[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// Wraps finished Relationship elements, as made by Rel, into a complete .rels part.
std::string Rels(const std::string& body) {
  return std::string(kDecl) + "<Relationships xmlns=\"" + kPkgRel + "\">" + body +
         "</Relationships>";
}

// `type` is just the last piece of the type address, for example "styles". `target` is relative to
// the folder of the part that owns the relationships: "worksheets/sheet1.xml" in the workbook's
// list means xl/worksheets/sheet1.xml. The values are inserted without XML escaping.
std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + "/" + type + "\" Target=\"" +
         target + "\"/>";
}

// The type of the workbook part, template.main+xml, is what makes the package a template rather
// than a plain workbook. MacroTemplate searches for exactly this string. Part names in an Override
// start with a slash, unlike the names of the zip entries.
std::string ContentTypes() {
  const std::string sml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  auto over = [](const std::string& part, const std::string& type) {
    return "<Override PartName=\"" + part + "\" ContentType=\"" + type + "\"/>";
  };
  return std::string(kDecl) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/"
         "vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
         over("/xl/workbook.xml", sml + "template.main+xml") +
         over("/xl/worksheets/sheet1.xml", sml + "worksheet+xml") +
         over("/xl/worksheets/sheet2.xml", sml + "worksheet+xml") +
         over("/xl/styles.xml", sml + "styles+xml") +
         over("/xl/sharedStrings.xml", sml + "sharedStrings+xml") +
         over("/xl/calcChain.xml", sml + "calcChain+xml") +
         over("/xl/drawings/drawing1.xml",
              "application/vnd.openxmlformats-officedocument.drawing+xml") +
         "</Types>";
}

// The r:id values must match the ids in WorkbookRels. activeTab 0 makes "Vorlage" the active
// sheet, the one a ServerSession works on. localSheetId also counts positions from 0, so the print
// area belongs to "Vorlage", whose sheetId is 1.
std::string Workbook() {
  return std::string(kDecl) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" +
         "<workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews>"
         "<sheets><sheet name=\"Vorlage\" sheetId=\"1\" r:id=\"rId1\"/>"
         "<sheet name=\"Daten\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
         "<definedNames>"
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Vorlage!$A$1:$U$40"
         "</definedName>"
         "<definedName name=\"Menge\">Vorlage!$B$5:$B$19</definedName>"
         "</definedNames><calcPr calcId=\"191029\"/></workbook>";
}

// rId1 and rId2 are the ids that Workbook uses for its two sheets; the remaining parts are found
// by their relationship type.
std::string WorkbookRels() {
  return Rels(Rel("rId1", "worksheet", "worksheets/sheet1.xml") +
              Rel("rId2", "worksheet", "worksheets/sheet2.xml") +
              Rel("rId3", "styles", "styles.xml") +
              Rel("rId4", "sharedStrings", "sharedStrings.xml") +
              Rel("rId5", "calcChain", "calcChain.xml"));
}

// Cell formats: 0 default, 1 bold, 2 text, 3 date, 4 custom number.
std::string Styles() {
  // Cells, rows and columns refer to the cellXfs by position, so a new format belongs at the end
  // and the count has to grow with it. Formats 14 (date) and 49 (text) are built in and need no
  // numFmt entry; custom ids start at 164. Font 1 is the bold one. The fills "none" and "gray125"
  // stand first because spreadsheet programs reserve these two places.
  return std::string(kDecl) + "<styleSheet xmlns=\"" + kMain + "\">" +
         "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
         "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
         "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
         "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
         "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"5\">"
         "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
         "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
         "applyFont=\"1\"/>"
         "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
         "applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
         "applyNumberFormat=\"1\"/>"
         "<xf numFmtId=\"164\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
         "applyNumberFormat=\"1\"/>"
         "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
         "builtinId=\"0\"/></cellStyles></styleSheet>";
}

std::string SharedStrings() {
  // Sheet1 refers to these by position: 0 is the title in A1, 1 is A4 and 2 is B4. The last string
  // is split into two formatted runs, so a reader has to join "Men" and "ge" to get "Menge".
  return std::string(kDecl) + "<sst xmlns=\"" + kMain + "\" count=\"3\" uniqueCount=\"3\">" +
         "<si><t>Stückliste Titel</t></si><si><t>Pos</t></si>"
         "<si><r><rPr><b/></rPr><t>Men</t></r><r><t>ge</t></r></si></sst>";
}

// "Vorlage": title A1 merged over A1:C1, header row 4, column C formatted as text,
// column E bold, row 6 bold, F7 formatted as date, the sum of B5:B19 in B20.
std::string Sheet1() {
  // The order of the elements is fixed by the schema: cols before sheetData, then mergeCells,
  // pageMargins and drawing. Rows 2, 3 and 5 do not exist, so writing B2 or A5 has to create them
  // in the right place. Row 6 has a format but no cells, its s attribute counting because of
  // customFormat, and F7 has a format but no value. The result stored for B20 is 0 and becomes
  // outdated as soon as B5:B19 is filled.
  return std::string(kDecl) + "<worksheet xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel + "\">" +
         "<dimension ref=\"A1:F20\"/>"
         "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
         "<sheetFormatPr defaultRowHeight=\"15\"/>"
         "<cols><col min=\"3\" max=\"3\" width=\"12\" style=\"2\" customWidth=\"1\"/>"
         "<col min=\"5\" max=\"5\" width=\"9\" style=\"1\"/></cols>"
         "<sheetData>"
         "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row>"
         "<row r=\"4\"><c r=\"A4\" s=\"1\" t=\"s\"><v>1</v></c><c r=\"B4\" s=\"1\" t=\"s\">"
         "<v>2</v></c><c r=\"D4\" s=\"4\"><v>12.5</v></c></row>"
         "<row r=\"6\" s=\"1\" customFormat=\"1\"/>"
         "<row r=\"7\"><c r=\"F7\" s=\"3\"/></row>"
         "<row r=\"20\"><c r=\"A20\" t=\"str\"><v>Summe</v></c>"
         "<c r=\"B20\"><f>SUM(B5:B19)</f><v>0</v></c></row>"
         "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>"
         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/><drawing r:id=\"rId1\"/></worksheet>";
}

// "Daten": formulas over "Vorlage", one of them inside a text that must stay.
std::string Sheet2() {
  // The references use three spellings, plain, quoted and in lower case, which all mean the same
  // sheet. Vorlage2 is not a sheet of this workbook; it is there because its name begins like the
  // real one. The & of the formula has to be written as &amp; in XML.
  return std::string(kDecl) + "<worksheet xmlns=\"" + kMain + "\">" +
         "<sheetData>"
         "<row r=\"1\"><c r=\"A1\"><f>Vorlage!B20*2</f><v>0</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f>'Vorlage'!B5+vorlage!B6</f><v>0</v></c></row>"
         "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"Vorlage!B5\"&amp;Vorlage2!A1</f>"
         "<v>Vorlage!B5</v></c></row>"
         "</sheetData></worksheet>";
}

std::string Drawing() {
  // Columns and rows count from 0 here, so the picture starts at H1. Its size is given in EMU: at
  // 9525 to a pixel, 952500 is 100 pixels. The rId1 of the picture is resolved by the drawing's
  // own .rels part, not by the sheet's.
  return std::string(kDecl) +
         "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
         "spreadsheetDrawing\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
         "xmlns:r=\"" + kRel + "\"><xdr:oneCellAnchor><xdr:from><xdr:col>7</xdr:col>"
         "<xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
         "<xdr:ext cx=\"952500\" cy=\"952500\"/><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1\" "
         "name=\"Logo\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId1\"/>"
         "<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm><a:off x=\"0\" "
         "y=\"0\"/><a:ext cx=\"952500\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\">"
         "<a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>"
         "</xdr:wsDr>";
}

// A 1x1 red PNG.
std::string Png() {
  static const unsigned char kBytes[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
      0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08,
      0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D,
      0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is passed explicitly because the data contains zero bytes; a string built from the
  // pointer alone would end at the first one.
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

}  // namespace

// Builds a new list at each call, so callers may change their copy freely. [Content_Types].xml has
// to stay first: MacroTemplate edits entries[0] without looking at its name.
std::vector<ZipEntry> StandardTemplate() {
  return {
      {"[Content_Types].xml", ContentTypes()},
      {"_rels/.rels", Rels(Rel("rId1", "officeDocument", "xl/workbook.xml"))},
      {"xl/workbook.xml", Workbook()},
      {"xl/_rels/workbook.xml.rels", WorkbookRels()},
      {"xl/styles.xml", Styles()},
      {"xl/sharedStrings.xml", SharedStrings()},
      {"xl/worksheets/sheet1.xml", Sheet1()},
      {"xl/worksheets/_rels/sheet1.xml.rels", Rels(Rel("rId1", "drawing",
                                                       "../drawings/drawing1.xml"))},
      {"xl/worksheets/sheet2.xml", Sheet2()},
      {"xl/drawings/drawing1.xml", Drawing()},
      {"xl/drawings/_rels/drawing1.xml.rels", Rels(Rel("rId1", "image", "../media/image1.png"))},
      {"xl/media/image1.png", Png()},
      {"xl/calcChain.xml", std::string(kDecl) + "<calcChain xmlns=\"" + kMain +
                               "\"><c r=\"B20\" i=\"1\"/><c r=\"A1\" i=\"2\"/></calcChain>"},
  };
}

// Replaces the data of the first entry called `name` and keeps its place in the package, or
// appends a new entry if there is none.
void SetEntry(std::vector<ZipEntry>& entries, const std::string& name, std::string data) {
  for (ZipEntry& entry : entries) {
    if (entry.name == name) {
      entry.data = std::move(data);
      return;
    }
  }
  entries.push_back({name, std::move(data)});
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  // ZIP_TRUNCATE discards the content of an existing file, so writing to the same path again
  // replaces the package instead of adding to it.
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) throw std::runtime_error("zip_open " + path);
  for (const ZipEntry& entry : entries) {
    // With 0 as the last argument libzip neither copies nor frees the buffer. It is read as late
    // as zip_close, so `entries` must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
    if (source == nullptr || zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_discard(zip);
      throw std::runtime_error("zip_file_add " + entry.name);
    }
  }
  // This is where the file is really written, so errors such as a full disk appear here. A failed
  // zip_close leaves the archive open, and zip_discard has to release it.
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("zip_close " + path);
  }
}

// The map sorts entries by name; `order`, if given, receives the names as they are stored in the
// archive.
std::map<std::string, StoredEntry> ReadZip(const std::string& path,
                                           std::vector<std::string>* order) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) throw std::runtime_error("cannot open " + path);
  std::map<std::string, StoredEntry> entries;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_index(zip, i, 0, &st);
    StoredEntry entry;
    entry.compressedSize = st.comp_size;
    entry.crc = st.crc;
    entry.method = st.comp_method;
    // Read until libzip reports the end: that is when it checks the entry's checksum, and
    // a damaged entry fails the reading test.
    entry.data.resize(st.size + 1);
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    // An entry that cannot be opened starts at -1, which skips the loop and counts as damaged like
    // a failed read.
    zip_int64_t got = file == nullptr ? -1 : 0;
    // The buffer has one byte more than the stated size. For an entry of 10 bytes, the loop still
    // asks for one byte after the tenth: a result of 0 is the proper end, an error sets -1, and an
    // eleventh byte makes `got` 11 and ends the loop. In the last two cases `got` differs from the
    // stated size.
    while (got >= 0 && static_cast<zip_uint64_t>(got) <= st.size) {
      const zip_int64_t n = zip_fread(file, entry.data.data() + got, st.size + 1 - got);
      if (n <= 0) {
        if (n < 0) got = -1;
        break;
      }
      got += n;
    }
    if (file != nullptr) zip_fclose(file);
    if (got != static_cast<zip_int64_t>(st.size)) {
      zip_discard(zip);
      throw std::runtime_error("damaged entry " + std::string(st.name) + " in " + path);
    }
    // Cuts off the spare byte that was needed to reach the end.
    entry.data.resize(st.size);
    if (order != nullptr) order->push_back(st.name);
    entries[st.name] = std::move(entry);
  }
  // Nothing was changed, so the archive is released without writing.
  zip_discard(zip);
  return entries;
}

// Converts UTF-8 to little-endian UTF-16 with a byte order mark in front, by which an XML parser
// recognizes the byte order. The input must be valid UTF-8; the bytes are not checked.
std::string Utf16(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  auto unit = [&out](uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the length of the sequence, and the mask removes its length bits. For
    // "ü", C3 BC, the length is 2: C3 & 1F is 3, and 3 << 6 combined with 3C gives FC, written as
    // the bytes FC 00.
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(length);
    if (code < 0x10000) {
      unit(code);
    } else {
      // Characters above FFFF need a surrogate pair of 10 bits each. U+1F600 becomes F600 after
      // the subtraction, then D83D from the upper and DE00 from the lower bits.
      code -= 0x10000;
      unit(0xD800 | (code >> 10));
      unit(0xDC00 | (code & 0x3FF));
    }
  }
  return out;
}

std::vector<ZipEntry> Utf16Template() {
  std::vector<ZipEntry> entries = StandardTemplate();
  for (ZipEntry& entry : entries) {
    // Only these four parts are converted; styles, shared strings, the second sheet and the rest
    // stay in UTF-8.
    if (entry.name != "xl/worksheets/sheet1.xml" && entry.name != "xl/workbook.xml" &&
        entry.name != "[Content_Types].xml" && entry.name != "xl/_rels/workbook.xml.rels") {
      continue;
    }
    std::string text = entry.data;
    const size_t at = text.find("encoding=\"UTF-8\"");
    // The declaration has to agree with the new encoding. 16 is the length of encoding="UTF-8"
    // including its quotes.
    if (at != std::string::npos) text.replace(at, 16, "encoding=\"UTF-16\"");
    entry.data = Utf16(text);
  }
  return entries;
}

std::vector<ZipEntry> MacroTemplate() {
  auto entries = StandardTemplate();
  std::string& types = entries[0].data;
  const std::string from = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
  // Works only as long as ContentTypes contains this exact type: if it is not found, replace
  // throws std::out_of_range, so a mismatch does not go unnoticed.
  types.replace(types.find(from), from.size(), "application/vnd.ms-excel.template.macroEnabled.main+xml");
  entries.push_back({"xl/vbaProject.bin", std::string("\x01\x02macro", 7)});
  return entries;
}

// Returns the full path of the written file, so that a test can create the template and pass it on
// in one expression.
std::string WriteStandardTemplate(const TempFolder& folder, const std::string& name) {
  const std::string path = folder.File(name);
  WriteZip(path, StandardTemplate());
  return path;
}

}  // namespace sheet_test
