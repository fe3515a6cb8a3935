#pragma once
// DXF text for the BOM benchmarks, written group by group: the groups themselves, and a
// drawing whose BOM has many rows (the BOM dictionary with its column keys and one XRECORD a
// row, as the host stores a BOM).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cad/dxf/text_format.h"

namespace bench {

inline void Group(std::string& out, int code, const std::string& value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}

inline void Groups(std::string& out, const std::vector<std::pair<int, std::string>>& groups) {
  for (const auto& [code, value] : groups) Group(out, code, value);
}

// Gives a row its value under a column key.
using PutValue = std::function<void(const char* key, const std::string& value)>;

// A drawing whose BOM has `count` rows with the column keys `keys`; `fillRow(i, random, put)`
// gives row i (from 0) its values. `random` is seeded alike on every call, so that each call
// with the same arguments gives the same text.
inline std::string BomDrawing(int count, std::initializer_list<const char*> keys,
                              const std::function<void(int, std::mt19937&, const PutValue&)>& fillRow) {
  std::mt19937 random(4711);
  std::string out;
  const uint64_t rowsDictionary = 0x20, firstRow = 0x100;
  const std::string seed = dxf::FormatHandle(firstRow + static_cast<uint64_t>(count) + 1);
  Groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {9, "$DWGCODEPAGE"},
               {3, "ANSI_1252"}, {9, "$HANDSEED"}, {5, seed}, {0, "ENDSEC"}, {0, "SECTION"},
               {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
               {3, "CADHOST_BOM"}, {350, "D"}, {0, "DICTIONARY"}, {5, "D"}, {330, "C"},
               {100, "AcDbDictionary"}, {3, "KEYS"}, {350, "E"}, {3, "ROWS"},
               {350, dxf::FormatHandle(rowsDictionary)}, {0, "XRECORD"}, {5, "E"}, {330, "D"},
               {100, "AcDbXrecord"}});
  for (const char* key : keys) Group(out, 3, key);
  Groups(out, {{0, "DICTIONARY"}, {5, dxf::FormatHandle(rowsDictionary)}, {330, "D"},
               {100, "AcDbDictionary"}});
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i + 1);
    Group(out, 3, name);
    Group(out, 350, dxf::FormatHandle(firstRow + static_cast<uint64_t>(i)));
  }
  const PutValue put = [&out](const char* key, const std::string& value) {
    Group(out, 3, key);
    Group(out, 1, value);
  };
  for (int i = 0; i < count; ++i) {
    Groups(out, {{0, "XRECORD"}, {5, dxf::FormatHandle(firstRow + static_cast<uint64_t>(i))},
                 {330, dxf::FormatHandle(rowsDictionary)}, {100, "AcDbXrecord"}});
    fillRow(i, random, put);
  }
  Groups(out, {{0, "ENDSEC"}, {0, "EOF"}});
  return out;
}

}  // namespace bench
