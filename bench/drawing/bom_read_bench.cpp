// Benchmark of the BOM reader: read, classify, sort, number and write back all rows of a
// generated drawing, for the given row counts. Beside it, the same rows put into sorted lists
// by a linear search for the place (each insertion scans the list), which is what a reader
// without binary search costs. Prints the least wall time of three runs, the growth from the
// smallest count, the least time of asking the reader for every line in order afterwards
// (as the export does, each line made an item), and the process's peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bom_drawing.h"
#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "cad/hostui.h"
#include "drawing/bom_rows.h"
#include "drawing/host_bom_service.h"

namespace {

// A drawing whose BOM has `count` rows of the three kinds, with random sort keys.
std::string BomDrawing(int count) {
  return bench::BomDrawing(
      count, {"ITEM", "QTY", "USERID", "GUPI", "DESCR", "STANDARD", "MATERIAL"},
      [](int i, std::mt19937& random, const bench::PutValue& put) {
        put("ITEM", std::to_string(i + 1));
        put("QTY", std::to_string(1 + random() % 40));
        const std::string key = "K-" + std::to_string(random() % 1000000);
        switch (random() % 3) {
          case 0: put("USERID", key); break;
          case 1: put("STANDARD", "DIN " + key); put("DESCR", "Kaufteil"); break;
          default: put("GUPI", "{" + key + "}"); put("STANDARD", "ISO " + key); break;
        }
        put("MATERIAL", "S235JR");
      });
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The sorted insertion of the reader's three lists with a linear search for the place.
double LinearInsertion(CBomService& service) {
  const auto start = std::chrono::steady_clock::now();
  AcDbObjectId bom;
  service.FindBom(bom);
  std::vector<std::vector<std::unique_ptr<CBomItem>>> lists(3);
  for (auto rows = service.NewRowIterator(bom); rows && !rows->done(); rows->step()) {
    auto item = std::make_unique<CBomItem>();
    CBomRows::ReadBomRow(service, rows->rowId(), *item);
    const PartCategory category = CategoryOf(*item);
    if (category == PartCategory::None) continue;
    auto& list = lists[static_cast<size_t>(category) - 1];
    const std::string& key = category == PartCategory::Manufactured ? item->userId : item->standard;
    auto place = list.begin();
    for (; place != list.end(); ++place) {
      const std::string& other =
          category == PartCategory::Manufactured ? (*place)->userId : (*place)->standard;
      if (other > key) break;
    }
    list.insert(place, std::move(item));
  }
  return Seconds(start);
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10000, 100000};
  std::printf("%10s %12s %10s %14s %10s %12s %10s\n", "rows", "ReadBom s", "growth",
              "n log n growth", "lines s", "linear s", "peak MiB");
  double firstTime = 0;
  int firstCount = 0;
  constexpr int kRuns = 3;  // the least time of these counts, each on a freshly read drawing
  for (const int count : counts) {
    const std::string text = BomDrawing(count);
    double time = 0;
    double lines = 0;
    double linear = 0;
    for (int run = 0; run < kRuns; ++run) {
      dxf::ReadResult read = dxf::ReadDrawing(text, "bench.dxf");
      if (!read.drawing) {
        std::fprintf(stderr, "generated drawing unreadable: line %d: %s\n", read.line, read.reason.c_str());
        return 1;
      }
      acdbHostApplicationServices()->setWorkingDatabase(read.drawing->database());
      auto service = HostBomService();
      // BOM_BENCH_NO_PEER=1 leaves the peer out (for profiling the reader alone).
      const bool peer = run == 0 && std::getenv("BOM_BENCH_NO_PEER") == nullptr;
      if (peer) linear = LinearInsertion(*service);
      CBomRows reader;
      const auto start = std::chrono::steady_clock::now();
      reader.ReadBom(service.get(), BomLayout{}, nullptr);
      const double seconds = Seconds(start);
      if (reader.exportedCount != count) {
        std::fprintf(stderr, "only %d of %d rows read\n", reader.exportedCount, count);
        return 1;
      }
      time = run == 0 ? seconds : std::min(time, seconds);
      const auto linesStart = std::chrono::steady_clock::now();
      size_t texts = 0;
      for (size_t i = 0; i < reader.RowCount(); ++i) texts += reader.GetRow(i)->itemNumber.size();
      const double linesSeconds = Seconds(linesStart);
      if (texts == 0) {
        std::fprintf(stderr, "no line has a number\n");
        return 1;
      }
      lines = run == 0 ? linesSeconds : std::min(lines, linesSeconds);
      reader.DeleteRows();
      acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    }
    if (firstCount == 0) {
      firstTime = time;
      firstCount = count;
    }
    const double growth = time / firstTime;
    const double nlogn = (count * std::log(static_cast<double>(count))) /
                         (firstCount * std::log(static_cast<double>(firstCount)));
    std::printf("%10d %12.3f %10.2f %14.2f %10.3f %12.3f %10.1f\n", count, time, growth, nlogn,
                lines, linear, PeakMiB());
  }
  return 0;
}
