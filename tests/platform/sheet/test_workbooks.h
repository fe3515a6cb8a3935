#pragma once
// Test fixtures: small workbook templates written entry by entry, and helpers that read
// the entries of a written package back.

#include "temp_folder.h"

#include <map>
#include <string>
#include <vector>

namespace sheet_test {

struct ZipEntry {
  std::string name;
  std::string data;
};

// Writes `entries` as a zip package to `path` in the given order.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

struct StoredEntry {
  std::string data;           // uncompressed
  uint64_t compressedSize = 0;
  uint32_t crc = 0;
  uint16_t method = 0;
};
// Every entry of the package at `path`, by name, in stored order in `order`.
std::map<std::string, StoredEntry> ReadZip(const std::string& path,
                                           std::vector<std::string>* order = nullptr);

// The entries of the standard template: a worksheet "Vorlage" (styles, a styled column
// and row, a merged title, a print area, a defined name over the quantity column, a
// formula summing it, an image) and a second worksheet "Daten" whose formulas refer to
// "Vorlage"; shared strings and a calculation chain.
std::vector<ZipEntry> StandardTemplate();

// Replaces the data of entry `name` in `entries` (adds it when missing).
void SetEntry(std::vector<ZipEntry>& entries, const std::string& name, std::string data);

// The test folder of every sheet test.
using ::TempFolder;

// The standard template with its sheet "Vorlage", workbook.xml, [Content_Types].xml and the
// workbook's relationships stored as UTF-16 (little-endian, byte-order mark, a declaration
// that says UTF-16), as some programs write them.
std::vector<ZipEntry> Utf16Template();

// The standard template as a macro template (its content type, a macro project
// xl/vbaProject.bin holding "\x01\x02macro").
std::vector<ZipEntry> MacroTemplate();

// UTF-8 text as UTF-16LE with a byte-order mark.
std::string Utf16(const std::string& utf8);

// The template written into `folder` as `name`.
std::string WriteStandardTemplate(const TempFolder& folder, const std::string& name = "vorlage.xltx");

}  // namespace sheet_test
