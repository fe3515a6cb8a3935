// sheet-cells [--types] WORKBOOK [TEMPLATE]
// Prints the cells of a workbook file, sheet by sheet in tab order and row by row, one line
// "Sheet!A1 = text" each (empty cells are left out). With TEMPLATE only the cells whose text
// differs from the template's are printed: the cells that were written into the copy.
// Numbers are printed as the file stores them, except numbers in a date format, which are
// printed as dd.mm.yyyy; with --types each line ends with the cell's kind, "(Zahl)",
// "(Datum)" or "(Text)". Exit status 1 when a file cannot be read.

#include <zip.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;

// Bounds what one entry may take in memory.
constexpr zip_uint64_t kMaxEntrySize = 256u << 20;

bool ReadEntry(zip_t* archive, const std::string& name, std::string& text) {
  zip_stat_t stat;
  if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || stat.size > kMaxEntrySize) return false;
  zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
  if (file == nullptr) return false;
  text.assign(stat.size, '\0');
  const zip_int64_t got = zip_fread(file, text.data(), stat.size);
  zip_fclose(file);
  return got == static_cast<zip_int64_t>(stat.size);
}

bool ParseEntry(zip_t* archive, const std::string& name, pugi::xml_document& doc) {
  std::string text;
  return ReadEntry(archive, name, text) && doc.load_buffer(text.data(), text.size());
}

// The text of a shared string item or an inline string: its t elements, runs included.
std::string ItemText(const pugi::xml_node& item) {
  std::string text;
  for (const pugi::xpath_node& t : item.select_nodes(".//*[local-name()='t']")) {
    text += t.node().text().get();
  }
  return text;
}

// Column letters and row number of an address, for ordering ("AB12" -> {12, 28}).
std::pair<long, long> Position(const std::string& address) {
  long col = 0;
  size_t i = 0;
  for (; i < address.size() && address[i] >= 'A' && address[i] <= 'Z'; ++i) col = col * 26 + (address[i] - 'A' + 1);
  return {std::strtol(address.c_str() + i, nullptr, 10), col};
}

struct PositionOrder {
  bool operator()(const std::string& a, const std::string& b) const { return Position(a) < Position(b); }
};

struct CellText {
  std::string text;
  const char* kind = "Text";
  bool operator==(const CellText& other) const { return text == other.text; }
};
using SheetCells = std::map<std::string, CellText, PositionOrder>;

// Whether a number format shows a date: the built-in date formats, or a code with a day,
// month or year part outside quotes and brackets.
bool IsDateFormat(unsigned id, const std::string& code) {
  if ((id >= 14 && id <= 17) || id == 22) return true;
  bool quoted = false, bracket = false;
  for (const char c : code) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '[') bracket = true;
    else if (!quoted && c == ']') bracket = false;
    else if (!quoted && !bracket && (c == 'd' || c == 'D' || c == 'y' || c == 'Y')) return true;
  }
  return false;
}

// The cell formats (by their index, the cells' s attribute) that show dates.
std::vector<bool> DateStyles(zip_t* archive) {
  std::vector<bool> dates;
  pugi::xml_document styles;
  if (!ParseEntry(archive, "xl/styles.xml", styles)) return dates;
  std::map<unsigned, std::string> codes;
  for (const pugi::xpath_node& f : styles.select_nodes("//*[local-name()='numFmt']")) {
    codes[f.node().attribute("numFmtId").as_uint()] = f.node().attribute("formatCode").value();
  }
  const pugi::xpath_node xfs = styles.select_node("//*[local-name()='cellXfs']");
  for (const pugi::xml_node& xf : xfs.node().children()) {
    const unsigned id = xf.attribute("numFmtId").as_uint();
    dates.push_back(IsDateFormat(id, codes.count(id) ? codes[id] : ""));
  }
  return dates;
}

// A day number of the 1900 date system as dd.mm.yyyy (from 1 March 1900 on).
std::string DateText(const std::string& serial) {
  const long days = std::strtol(serial.c_str(), nullptr, 10);
  if (days < 61 || days > 2958465) return serial;  // before March 1900 or after 9999
  // Days since 1 January 1970, then the civil date (the proleptic Gregorian calendar).
  long z = days - 25569 + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long day = doy - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", static_cast<int>(day), static_cast<int>(month),
                static_cast<int>(year));
  return text;
}

struct Workbook {
  std::vector<std::pair<std::string, SheetCells>> sheets;  // tab order
};

std::string EntryOfTarget(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

bool ReadWorkbook(const std::string& path, Workbook& workbook) {
  int error = 0;
  ZipArchive archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!archive) return false;
  std::vector<std::string> strings;
  pugi::xml_document shared;
  if (ParseEntry(archive.get(), "xl/sharedStrings.xml", shared)) {
    for (const pugi::xml_node& si : shared.document_element().children()) {
      if (std::string(si.name()).ends_with("si")) strings.push_back(ItemText(si));
    }
  }
  const std::vector<bool> dateStyles = DateStyles(archive.get());
  pugi::xml_document book, relations;
  if (!ParseEntry(archive.get(), "xl/workbook.xml", book) ||
      !ParseEntry(archive.get(), "xl/_rels/workbook.xml.rels", relations)) {
    return false;
  }
  std::map<std::string, std::string> targets;
  for (const pugi::xml_node& rel : relations.document_element().children()) {
    targets[rel.attribute("Id").value()] = rel.attribute("Target").value();
  }
  for (const pugi::xpath_node& node : book.select_nodes("//*[local-name()='sheet']")) {
    const pugi::xml_node sheet = node.node();
    SheetCells cells;
    pugi::xml_document part;
    const auto target = targets.find(sheet.attribute("r:id").value());
    if (target != targets.end() && ParseEntry(archive.get(), EntryOfTarget(target->second), part)) {
      for (const pugi::xpath_node& c : part.select_nodes("//*[local-name()='c']")) {
        const pugi::xml_node cell = c.node();
        const std::string type = cell.attribute("t").value();
        const pugi::xml_node value = cell.find_child([](const pugi::xml_node& n) {
          return std::string(n.name()).ends_with("v");
        });
        std::string text;
        const char* kind = "Text";
        if (type == "s") {
          const size_t index = static_cast<size_t>(value.text().as_ullong(~0ull));
          if (index < strings.size()) text = strings[index];
        } else if (type == "inlineStr") {
          text = ItemText(cell);
        } else {
          text = value.text().get();
          const size_t style = cell.attribute("s").as_uint();
          if (type.empty() || type == "n") kind = "Zahl";
          if (type.empty() && !text.empty() && style < dateStyles.size() && dateStyles[style]) {
            text = DateText(text);
            kind = "Datum";
          }
        }
        if (!text.empty()) cells[cell.attribute("r").value()] = CellText{text, kind};
      }
    }
    workbook.sheets.emplace_back(sheet.attribute("name").value(), std::move(cells));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool types = argc > 1 && std::string(argv[1]) == "--types";
  if (types) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Aufruf: sheet-cells [--types] ARBEITSMAPPE [VORLAGE]\n");
    return 2;
  }
  Workbook workbook, templateBook;
  if (!ReadWorkbook(argv[1], workbook)) {
    std::fprintf(stderr, "sheet-cells: %s ist keine lesbare Arbeitsmappe.\n", argv[1]);
    return 1;
  }
  if (argc == 3 && !ReadWorkbook(argv[2], templateBook)) {
    std::fprintf(stderr, "sheet-cells: %s ist keine lesbare Arbeitsmappe.\n", argv[2]);
    return 1;
  }
  for (size_t s = 0; s < workbook.sheets.size(); ++s) {
    const auto& [name, cells] = workbook.sheets[s];
    const SheetCells* before = s < templateBook.sheets.size() ? &templateBook.sheets[s].second : nullptr;
    for (const auto& [address, cell] : cells) {
      if (before) {
        const auto old = before->find(address);
        if (old != before->end() && old->second == cell) continue;
      }
      if (types) {
        std::printf("%s!%s = %s (%s)\n", name.c_str(), address.c_str(), cell.text.c_str(), cell.kind);
      } else {
        std::printf("%s!%s = %s\n", name.c_str(), address.c_str(), cell.text.c_str());
      }
    }
  }
  return 0;
}
