// sheet-cells WORKBOOK [TEMPLATE]
// Prints the cells of a workbook file, sheet by sheet in tab order and row by row, one line
// "Sheet!A1 = text" each (empty cells are left out). With TEMPLATE only the cells whose text
// differs from the template's are printed: the cells that were written into the copy.
// Numbers are printed as the file stores them; exit status 1 when a file cannot be read.

#include <zip.h>

#include <pugixml.hpp>

#include <cstdio>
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

using SheetCells = std::map<std::string, std::string, PositionOrder>;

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
        if (type == "s") {
          const size_t index = static_cast<size_t>(value.text().as_ullong(~0ull));
          if (index < strings.size()) text = strings[index];
        } else if (type == "inlineStr") {
          text = ItemText(cell);
        } else {
          text = value.text().get();
        }
        if (!text.empty()) cells[cell.attribute("r").value()] = text;
      }
    }
    workbook.sheets.emplace_back(sheet.attribute("name").value(), std::move(cells));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Aufruf: sheet-cells ARBEITSMAPPE [VORLAGE]\n");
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
    for (const auto& [address, text] : cells) {
      if (before) {
        const auto old = before->find(address);
        if (old != before->end() && old->second == text) continue;
      }
      std::printf("%s!%s = %s\n", name.c_str(), address.c_str(), text.c_str());
    }
  }
  return 0;
}
