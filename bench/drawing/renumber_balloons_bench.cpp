// Benchmark of the renumbering with part references: the BOM reader reads, sorts and numbers
// the rows of a generated drawing and writes the new numbers back, once into a drawing whose
// every row has a balloon (an INSERT linked to it, whose POSNR attribute the BOM manager then
// renumbers too) and once into the same drawing without balloons. Each figure is the least of
// nine runs (taken in turns) on a freshly read drawing; the ratio is with / without.
// With a second argument `with` or `without`, one renumbering of that drawing only, for
// counting instructions under callgrind (--toggle-collect='CBomRows::ReadBom*').
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bom_drawing.h"
#include "cad/acmbom.h"
#include "cad/dbopened.h"
#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "cad/hostui.h"
#include "drawing/bom_rows.h"
#include "drawing/host_bom_service.h"

namespace {

using bench::Group;
using bench::Groups;

std::string Handle(uint64_t handle) { return dxf::FormatHandle(handle); }

// `count` rows of the three kinds with random sort keys (so that the renumbering changes
// nearly every number) and, with `balloons`, one part reference per row.
std::string Drawing(int count, bool balloons) {
  std::mt19937 random(4711);
  const uint64_t rowsDictionary = 0x20, firstRow = 0x100;
  const uint64_t firstBalloon = firstRow + static_cast<uint64_t>(count) + 1;
  std::string out;
  Groups(out, {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {9, "$DWGCODEPAGE"},
               {3, "ANSI_1252"}, {9, "$HANDSEED"}, {5, Handle(firstBalloon + 3 * static_cast<uint64_t>(count))},
               {0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "APPID"}, {5, "2"},
               {330, "0"}, {100, "AcDbSymbolTable"}, {0, "APPID"}, {5, "3"}, {330, "2"},
               {2, "CADHOST_BOM"}, {70, "0"}, {0, "ENDTAB"}, {0, "TABLE"}, {2, "BLOCK_RECORD"},
               {5, "1"}, {330, "0"}, {100, "AcDbSymbolTable"}, {0, "BLOCK_RECORD"}, {5, "1F"},
               {330, "1"}, {2, "*Model_Space"}, {0, "BLOCK_RECORD"}, {5, "2F"}, {330, "1"},
               {2, "POSNUMMER"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"},
               {0, "BLOCK"}, {5, "30"}, {330, "2F"}, {8, "0"}, {2, "POSNUMMER"}, {70, "2"},
               {10, "0"}, {20, "0"}, {30, "0"}, {0, "ATTDEF"}, {5, "31"}, {8, "0"}, {10, "0"},
               {20, "0"}, {30, "0"}, {40, "5"}, {1, ""}, {3, "Position"}, {2, "POSNR"},
               {70, "0"}, {0, "ENDBLK"}, {5, "32"}, {330, "2F"}, {8, "0"}, {0, "ENDSEC"},
               {0, "SECTION"}, {2, "ENTITIES"}});
  for (int i = 0; balloons && i < count; ++i) {
    const uint64_t handle = firstBalloon + 3 * static_cast<uint64_t>(i);
    Groups(out, {{0, "INSERT"}, {5, Handle(handle)}, {8, "0"}, {66, "1"}, {2, "POSNUMMER"},
                 {10, std::to_string(i % 400)}, {20, std::to_string(i / 400)}, {30, "0"},
                 {1001, "CADHOST_BOM"}, {1005, Handle(firstRow + static_cast<uint64_t>(i))},
                 {0, "ATTRIB"}, {5, Handle(handle + 1)}, {8, "0"}, {10, "0"}, {20, "0"},
                 {30, "0"}, {40, "5"}, {1, std::to_string(i + 1)}, {2, "POSNR"}, {0, "SEQEND"},
                 {5, Handle(handle + 2)}, {8, "0"}});
  }
  Groups(out, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"},
               {330, "0"}, {100, "AcDbDictionary"}, {3, "CADHOST_BOM"}, {350, "D"},
               {0, "DICTIONARY"}, {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "KEYS"},
               {350, "E"}, {3, "ROWS"}, {350, Handle(rowsDictionary)}, {0, "XRECORD"}, {5, "E"},
               {330, "D"}, {100, "AcDbXrecord"}});
  for (const char* key : {"ITEM", "QTY", "USERID", "GUPI", "DESCR", "STANDARD", "MATERIAL"}) Group(out, 3, key);
  Groups(out, {{0, "DICTIONARY"}, {5, Handle(rowsDictionary)}, {330, "D"}, {100, "AcDbDictionary"}});
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i + 1);
    Groups(out, {{3, name}, {350, Handle(firstRow + static_cast<uint64_t>(i))}});
  }
  for (int i = 0; i < count; ++i) {
    Groups(out, {{0, "XRECORD"}, {5, Handle(firstRow + static_cast<uint64_t>(i))},
                 {330, Handle(rowsDictionary)}, {100, "AcDbXrecord"}, {3, "ITEM"},
                 {1, std::to_string(i + 1)}, {3, "QTY"}, {1, std::to_string(1 + random() % 40)}});
    const std::string key = "K-" + std::to_string(random() % 1000000);
    switch (random() % 3) {
      case 0: Groups(out, {{3, "USERID"}, {1, key}}); break;
      case 1: Groups(out, {{3, "STANDARD"}, {1, "DIN " + key}, {3, "DESCR"}, {1, "Kaufteil"}}); break;
      default: Groups(out, {{3, "GUPI"}, {1, "{" + key + "}"}, {3, "STANDARD"}, {1, "ISO " + key}}); break;
    }
    Groups(out, {{3, "MATERIAL"}, {1, "S235JR"}});
  }
  Groups(out, {{0, "ENDSEC"}, {0, "EOF"}});
  return out;
}

// The renumbering of a freshly read drawing, in seconds; checks that every balloon reads its
// row's new number afterwards.
double Renumber(const std::string& text, int count, bool balloons) {
  dxf::ReadResult read = dxf::ReadDrawing(text, "bench.dxf");
  if (!read.drawing) {
    std::fprintf(stderr, "generated drawing unreadable: line %d: %s\n", read.line, read.reason.c_str());
    std::exit(1);
  }
  AcDbDatabase* database = read.drawing->database();
  acdbHostApplicationServices()->setWorkingDatabase(database);
  auto service = HostBomService();
  CBomRows reader;
  const auto start = std::chrono::steady_clock::now();
  reader.ReadBom(service.get(), BomLayout{}, nullptr);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (reader.exportedCount != count) {
    std::fprintf(stderr, "only %d of %d rows read\n", reader.exportedCount, count);
    std::exit(1);
  }
  if (balloons) {
    auto* manager = AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
    for (size_t i = 0; i < reader.RowCount(); ++i) {
      const CBomItem& item = *reader.GetRow(i);
      if (item.IsGapLine()) continue;
      AcDbObjectIdArray references;
      manager->GetPartReferences(item.rowId, references);
      AcDbOpened<AcDbBlockReference> reference(references.at(0), AcDb::kForRead);
      AcDbOpened<AcDbAttribute> number(reference->attributeIds().at(0), AcDb::kForRead);
      if (number->text() != item.itemNumber) {
        std::fprintf(stderr, "balloon shows %s, its row is %s\n", number->text().c_str(), item.itemNumber.c_str());
        std::exit(1);
      }
    }
  }
  reader.DeleteRows();
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (argc > 2) {
    const bool balloons = std::string(argv[2]) == "with";
    const double seconds = Renumber(Drawing(count, balloons), count, balloons);
    std::printf("%d rows %s balloons: renumbering %.3f s\n", count, balloons ? "with" : "without", seconds);
    return 0;
  }
  const std::string without = Drawing(count, false), with = Drawing(count, true);
  double plain = 1e9, linked = 1e9;
  for (int run = 0; run < 9; ++run) {
    plain = std::min(plain, Renumber(without, count, false));
    linked = std::min(linked, Renumber(with, count, true));
  }
  std::printf("%d rows: renumbering without balloons %.2f ms, with %d balloons %.2f ms, ratio %.3f\n",
              count, plain * 1e3, count, linked * 1e3, linked / plain);
  return 0;
}
