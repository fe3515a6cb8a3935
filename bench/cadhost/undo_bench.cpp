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
#include "bench_timing.h"
#include "bom_drawing.h"
#include "cad/undo.h"
#include "drawing/bom_rows.h"
#include "drawing/host_bom_service.h"

namespace {

// A drawing whose BOM has `count` rows of manufactured parts in random order of their
// numbers, so that the reader's numbering changes nearly every row.
std::string BomDrawing(int count) {
  return bench::BomDrawing(count, {"ITEM", "QTY", "USERID", "DESCR", "MATERIAL"},
                           [](int i, std::mt19937& random, const bench::PutValue& put) {
                             put("ITEM", std::to_string(i + 1));
                             put("QTY", std::to_string(1 + random() % 40));
                             put("USERID", "W-" + std::to_string(random() % 1000000));
                             put("DESCR", "Welle");
                             put("MATERIAL", "S235JR");
                           });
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
    const double load = bench::MillisecondsSince(start);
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
      unrecorded = bench::MillisecondsSince(began);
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
    const double writeBack = bench::MillisecondsSince(start);
    reader.DeleteRows();
    if (!step || step->changedCount() < static_cast<size_t>(count) / 2) {
      std::fprintf(stderr, "the write-back changed %zu of %d rows\n", step ? step->changedCount() : 0,
                   count);
      return 1;
    }
    start = std::chrono::steady_clock::now();
    const bool undone = step->Exchange() == Acad::eOk;
    const double undo = bench::MillisecondsSince(start);
    const bool same = Written(*read.drawing) == before;
    start = std::chrono::steady_clock::now();
    const bool redone = step->Exchange() == Acad::eOk;
    const double redo = bench::MillisecondsSince(start);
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
