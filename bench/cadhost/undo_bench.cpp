// Undo of the export's write-back: a drawing whose BOM has 10,000 rows (or the counts
// given) is read, the BOM reader renumbers and writes back every row as one recorded
// command, and the step is undone and redone. Beside it, the headless load of the same
// drawing (reading the DXF text into the database), which is what the host does anyway on
// OPEN, and the same write-back on a second copy without recording (what recording costs).
// Prints the times, their ratio, and whether undo stays under 100 ms; the drawing written
// after undo must be the one written before, byte for byte.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "cad/hostui.h"
#include "cad/undo.h"
#include "drawing/bom_rows.h"
#include "drawing/host_bom_service.h"

namespace {

void Group(std::string& out, int code, const std::string& value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}

// A drawing whose BOM has `count` rows of manufactured parts in random order of their
// numbers, so that the reader's numbering changes nearly every row.
std::string BomDrawing(int count) {
  std::mt19937 random(4711);
  std::string out;
  const uint64_t rowsDictionary = 0x20, firstRow = 0x100;
  const std::string seed = dxf::FormatHandle(firstRow + static_cast<uint64_t>(count) + 1);
  for (auto [code, value] : std::vector<std::pair<int, std::string>>{
           {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1032"}, {9, "$HANDSEED"},
           {5, seed}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"},
           {330, "0"}, {100, "AcDbDictionary"}, {3, "CADHOST_BOM"}, {350, "D"}, {0, "DICTIONARY"},
           {5, "D"}, {330, "C"}, {100, "AcDbDictionary"}, {3, "KEYS"}, {350, "E"}, {3, "ROWS"},
           {350, dxf::FormatHandle(rowsDictionary)}, {0, "XRECORD"}, {5, "E"}, {330, "D"},
           {100, "AcDbXrecord"}}) {
    Group(out, code, value);
  }
  for (const char* key : {"ITEM", "QTY", "USERID", "DESCR", "MATERIAL"}) Group(out, 3, key);
  Group(out, 0, "DICTIONARY");
  Group(out, 5, dxf::FormatHandle(rowsDictionary));
  Group(out, 330, "D");
  Group(out, 100, "AcDbDictionary");
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%06d", i + 1);
    Group(out, 3, name);
    Group(out, 350, dxf::FormatHandle(firstRow + static_cast<uint64_t>(i)));
  }
  for (int i = 0; i < count; ++i) {
    Group(out, 0, "XRECORD");
    Group(out, 5, dxf::FormatHandle(firstRow + static_cast<uint64_t>(i)));
    Group(out, 330, dxf::FormatHandle(rowsDictionary));
    Group(out, 100, "AcDbXrecord");
    auto pair = [&](const char* key, const std::string& value) {
      Group(out, 3, key);
      Group(out, 1, value);
    };
    pair("ITEM", std::to_string(i + 1));
    pair("QTY", std::to_string(1 + random() % 40));
    pair("USERID", "W-" + std::to_string(random() % 1000000));
    pair("DESCR", "Welle");
    pair("MATERIAL", "S235JR");
  }
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  return out;
}

double Milliseconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Written(const dxf::Drawing& drawing) {
  dxf::StringOutput out;
  drawing.Write(out);
  return out.text;
}

}  // namespace

int main(int argc, char** argv) {
  cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000};
  std::printf("%8s %10s %14s %14s %10s %10s %12s %10s\n", "rows", "load ms", "unrecorded ms",
              "write-back ms", "undo ms", "redo ms", "undo / load", "< 100 ms");
  bool allFast = true;
  for (const int count : counts) {
    const std::string text = BomDrawing(count);
    auto start = std::chrono::steady_clock::now();
    dxf::ReadResult read = dxf::ReadDrawing(text, "bench.dxf");
    const double load = Milliseconds(start);
    if (!read.drawing) {
      std::fprintf(stderr, "generated drawing unreadable: line %d: %s\n", read.line, read.reason.c_str());
      return 1;
    }
    double unrecorded = 0;
    {  // the same write-back on a copy, nothing recorded
      dxf::ReadResult copy = dxf::ReadDrawing(text, "copy.dxf");
      acdbHostApplicationServices()->setWorkingDatabase(copy.drawing->database());
      auto service = HostBomService();
      CBomRows reader;
      const auto began = std::chrono::steady_clock::now();
      reader.ReadBom(service.get(), BomLayout{}, nullptr);
      unrecorded = Milliseconds(began);
      reader.DeleteRows();
    }
    AcDbDatabase* database = read.drawing->database();
    acdbHostApplicationServices()->setWorkingDatabase(database);
    const std::string before = Written(*read.drawing);

    auto service = HostBomService();
    CBomRows reader;
    start = std::chrono::steady_clock::now();
    cadhost::BeginUndoRecording(database);
    reader.ReadBom(service.get(), BomLayout{}, nullptr);
    std::unique_ptr<cadhost::UndoStep> step = cadhost::EndUndoRecording();
    const double writeBack = Milliseconds(start);
    reader.DeleteRows();
    if (!step || step->changedCount() < static_cast<size_t>(count) / 2) {
      std::fprintf(stderr, "the write-back changed %zu of %d rows\n", step ? step->changedCount() : 0,
                   count);
      return 1;
    }
    start = std::chrono::steady_clock::now();
    const bool undone = step->Exchange() == Acad::eOk;
    const double undo = Milliseconds(start);
    const bool same = Written(*read.drawing) == before;
    start = std::chrono::steady_clock::now();
    const bool redone = step->Exchange() == Acad::eOk;
    const double redo = Milliseconds(start);
    if (!undone || !redone || !same) {
      std::fprintf(stderr, "undo %s, redo %s, drawing after undo %s\n", undone ? "ok" : "failed",
                   redone ? "ok" : "failed", same ? "as before" : "differs");
      return 1;
    }
    allFast = allFast && undo < 100.0;
    std::printf("%8d %10.1f %14.1f %14.1f %10.2f %10.2f %12.4f %10s\n", count, load, unrecorded,
                writeBack, undo, redo,
                undo / load, undo < 100.0 ? "ja" : "NEIN");
    step.reset();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  return allFast ? 0 : 1;
}
