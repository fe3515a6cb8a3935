// The benchmark of the host's layer switch and plot on the large benchmark drawing of
// bench/dxf (~200,000 entities). The peer is the headless host's own work on opening the
// drawing: reading the DXF file into the drawing database. Against it, in one run:
//   layer off/on  a layer switched off (and on again) through its layer record, shown as the
//                 main window shows it: the switch applied to the scene the view has, then
//                 the view drawn at the extents; beside it the redraw that builds the scene
//                 anew, which every other change costs;
//   plot          PLOT of the extents to a PDF page (A3, fitted), file written.
// Each is measured several times; the best run counts (the machine is shared).

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench_timing.h"
#include "cad/dxf/drawing.h"
#include "drawing_scene.h"
#include "drawing_view.h"
#include "large_drawing.h"
#include "layer_commands.h"
#include "plot_writer.h"
#include "ui/platform.h"

namespace {

using bench::Best;
using bench::Milliseconds;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DRAWING.dxf MAKE_BENCH_DRAWING.py\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  if (!bench::EnsureLargeDrawing(path, argv[2])) return 1;
  int qtArgc = 1;
  ui::StartPlatform(qtArgc, argv);

  std::unique_ptr<dxf::Drawing> drawing;
  const double load = Best(3, [&] {
    auto read = dxf::ReadDrawingFile(path);
    drawing.swap(read.drawing);
  });
  if (!drawing) {
    std::fprintf(stderr, "%s cannot be read\n", path.c_str());
    return 1;
  }
  AcDbDatabase& db = *drawing->database();
  const std::vector<cadhost::LayerState> layers = cadhost::ReadLayers(db);
  if (layers.empty()) {
    std::fprintf(stderr, "%s has no layers\n", path.c_str());
    return 1;
  }
  const std::string layer = layers.front().name;  // "0": every entity of the drawing

  cadhost::DrawingView view;
  view.resize(1600, 1000);
  QImage image(view.size(), QImage::Format_RGB32);
  auto scene =
      std::make_shared<cadhost::DrawingScene>(cadhost::DrawingScene::Build(db, drawing.get()));
  view.SetScene(scene, true);
  view.Render(image);

  // What MainWindow::ShowDrawing does after a switch: the switch into the scene, a redraw.
  auto switchTo = [&](bool off) {
    const uint64_t shown = db.changeCount();
    std::string error;
    if (!cadhost::ChangeLayer(db, layer, off ? cadhost::LayerChange::Off : cadhost::LayerChange::On,
                              0, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    std::vector<std::pair<std::string, bool>> switches;
    if (!cadhost::TakeLayerSwitches(db, shown, switches)) {
      std::fprintf(stderr, "the switch was not taken as a switch\n");
      std::exit(1);
    }
    for (const auto& [name, state] : switches) scene->SetLayerOff(name, state);
    view.SetScene(scene, false);
    view.Render(image);
  };
  // Each switch is timed from the other state, which is set up outside the clock.
  double off = 1e300, onAlone = 1e300;
  for (int i = 0; i < 5; ++i) {
    off = std::min(off, Milliseconds([&] { switchTo(true); }));
    onAlone = std::min(onAlone, Milliseconds([&] { switchTo(false); }));
  }
  const double rebuild = Best(3, [&] {
    auto fresh =
        std::make_shared<cadhost::DrawingScene>(cadhost::DrawingScene::Build(db, drawing.get()));
    view.SetScene(fresh, false);
    view.Render(image);
  });
  view.SetScene(scene, false);

  const std::filesystem::path pdf =
      std::filesystem::temp_directory_path() / "cadhost_plot_bench.pdf";
  std::string error;
  const double plot = Best(3, [&] {
    cadhost::PlotSettings settings;
    settings.paper = QPageSize::A3;
    if (!cadhost::WritePlotPdf(*scene, settings, pdf.string(), error)) {
      std::fprintf(stderr, "plot: %s\n", error.c_str());
      std::exit(1);
    }
  });
  const auto pdfBytes = std::filesystem::file_size(pdf);
  std::filesystem::remove(pdf);

  std::printf("drawing: %s, %zu objects, %zu items drawn, %zu layers\n", path.c_str(),
              db.objectIds().size(), scene->items().size(), layers.size());
  std::printf("%-44s %9.1f ms\n", "peer: headless load (read DXF)", load);
  std::printf("%-44s %9.1f ms  (%.3f x load, goal < 50 ms)\n", "layer off, redraw", off,
              off / load);
  std::printf("%-44s %9.1f ms  (%.3f x load, goal < 50 ms)\n", "layer on, redraw of everything",
              onAlone, onAlone / load);
  std::printf("%-44s %9.1f ms  (%.3f x load)\n", "  for comparison: new scene and redraw", rebuild,
              rebuild / load);
  std::printf("%-44s %9.1f ms  (%.2f x load, goal < 2000 ms), %.1f MB\n",
              "PLOT of the extents to PDF (A3)", plot, plot / load, pdfBytes / 1e6);
  return 0;
}
