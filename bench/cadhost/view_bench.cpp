// The drawing view's benchmark. The peer is the headless host's own work on opening a
// drawing: reading the DXF file into the drawing database. Against it, in one run:
//   first frame  reading the file, building the view's scene and drawing the whole drawing
//                at its extents, as the main window does when it opens a drawing;
//   redraws      drawing again after a zoom of one wheel notch, after zooming into a tenth
//                of the drawing, and after a pan there.
// Each is measured several times; the best run counts (the machine is shared).

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench_timing.h"
#include "cad/dxf/drawing.h"
#include "drawing_scene.h"
#include "drawing_view.h"
#include "large_drawing.h"
#include "ui/platform.h"

namespace {

using bench::Best;
using bench::Milliseconds;

// Opens the drawing `runs` times and keeps the best time; each opened drawing is freed
// after its clock stopped, so that freeing the last one is not counted against the next.
double BestOpen(int runs, const std::string& path,
                const std::function<void(std::unique_ptr<dxf::Drawing>&)>& then,
                std::unique_ptr<dxf::Drawing>& kept) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    std::unique_ptr<dxf::Drawing> opened;
    const double time = Milliseconds([&] {
      opened = dxf::ReadDrawingFile(path).drawing;
      if (opened) then(opened);
    });
    best = std::min(best, time);
    kept.swap(opened);  // the previous one is freed here, outside the clock
  }
  return best;
}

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
  const double load = BestOpen(3, path, [](std::unique_ptr<dxf::Drawing>&) {}, drawing);
  if (!drawing) {
    std::fprintf(stderr, "%s cannot be read\n", path.c_str());
    return 1;
  }

  cadhost::DrawingView view;
  view.resize(1600, 1000);
  QImage image(view.size(), QImage::Format_RGB32);
  size_t items = 0;
  std::shared_ptr<cadhost::DrawingScene> shown;
  const double firstFrame = BestOpen(3, path, [&](std::unique_ptr<dxf::Drawing>& opened) {
    auto scene = std::make_shared<cadhost::DrawingScene>(
        cadhost::DrawingScene::Build(*opened->database(), opened.get()));
    items = scene->items().size();
    view.SetScene(scene, true);
    view.Render(image);
    shown.swap(scene);  // the previous scene is freed when the lambda returns
  }, drawing);
  const double scene = Best(3, [&] {
    cadhost::DrawingScene::Build(*drawing->database(), drawing.get());
  });
  const double extents = Best(5, [&] { view.Render(image); });

  const QPointF middle(view.width() / 2.0, view.height() / 2.0);
  const double notch = Best(10, [&] {
    view.ZoomExtents();
    view.ZoomAt(middle, 1.25);
    view.Render(image);
  });
  const double tenth = Best(10, [&] {
    view.ZoomExtents();
    view.ZoomAt(middle, 10);
    view.Render(image);
  });
  const double pan = Best(10, [&] {
    view.PanBy({40, 25});
    view.Render(image);
  });

  std::printf("drawing: %s, %zu objects, %zu items drawn\n", path.c_str(),
              drawing->database()->objectIds().size(), items);
  std::printf("%-44s %9.1f ms\n", "peer: headless load (read DXF)", load);
  std::printf("%-44s %9.1f ms  (%.2f x load, goal <= 1.5)\n", "open to first full frame", firstFrame,
              firstFrame / load);
  std::printf("%-44s %9.1f ms\n", "  of it: building the scene", scene);
  std::printf("%-44s %9.1f ms\n", "  of it: drawing at the extents", extents);
  std::printf("%-44s %9.1f ms  (goal < 50)\n", "redraw after one wheel notch", notch);
  std::printf("%-44s %9.1f ms  (goal < 50)\n", "redraw after zooming into a tenth", tenth);
  std::printf("%-44s %9.1f ms  (goal < 50)\n", "redraw after a pan there", pan);
  return 0;
}
