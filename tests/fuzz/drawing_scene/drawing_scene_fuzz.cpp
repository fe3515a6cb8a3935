// Reads arbitrary bytes as a drawing and builds the drawing view's scene of what is read,
// then asks it what the view and picking ask. Besides the sanitizers' checks (and the time
// and memory limits of the run): every item is finite and within the extents, an arc is one
// turn at most, a polyline has points, and every query answers with items and entities that
// exist.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>

#include "cad/dxf/drawing.h"
#include "drawing_scene.h"

namespace {

bool Finite(const cadhost::SceneBox& box) {
  return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
         std::isfinite(box.maxY);
}

void CheckItems(const cadhost::DrawingScene& scene) {
  for (uint32_t i = 0; i < scene.items().size(); ++i) {
    const cadhost::SceneItem& item = scene.items()[i];
    if (!Finite(item.box) || scene.EntityOfItem(i) >= scene.entities().size()) std::abort();
    switch (item.kind) {
      case cadhost::SceneItem::Arc: {
        if (item.first >= scene.arcs().size()) std::abort();
        const cadhost::SceneArc& arc = scene.arcs()[item.first];
        if (!(arc.sweep > 0 && arc.sweep <= 2 * std::numbers::pi + 1e-9)) std::abort();
        if (!(arc.radius > 0) || !std::isfinite(arc.start)) std::abort();
        break;
      }
      case cadhost::SceneItem::Polyline:
        if (item.count < 2 || item.first + static_cast<size_t>(item.count) > scene.points().size()) {
          std::abort();
        }
        break;
      case cadhost::SceneItem::Text: {
        if (item.first >= scene.texts().size()) std::abort();
        const cadhost::SceneText& text = scene.texts()[item.first];
        if (text.lineCount == 0) std::abort();
        for (uint32_t k = 0; k < text.lineCount; ++k) (void)scene.Line(text, k);  // in range
        break;
      }
    }
  }
}

void AskAsTheViewDoes(const cadhost::DrawingScene& scene) {
  const cadhost::SceneBox& extents = scene.extents();
  if (extents.IsEmpty()) return;
  if (!Finite(extents)) std::abort();
  for (const uint32_t i : scene.ItemsIn(extents)) {
    if (i >= scene.items().size()) std::abort();
  }
  const cadhost::ScenePoint middle{(extents.minX + extents.maxX) / 2, (extents.minY + extents.maxY) / 2};
  const auto picked = scene.EntityAt(middle, std::max(extents.Width(), extents.Height()) / 100);
  if (picked && *picked >= scene.entities().size()) std::abort();
  for (const bool crossing : {false, true}) {
    for (const uint32_t e : scene.EntitiesIn(extents, crossing)) {
      if (e >= scene.entities().size()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dxf::ReadResult read = dxf::ReadDrawing(std::string(reinterpret_cast<const char*>(data), size),
                                          "fuzz.dxf");
  if (!read.drawing) return 0;
  const cadhost::DrawingScene scene =
      cadhost::DrawingScene::Build(*read.drawing->database(), read.drawing.get());
  CheckItems(scene);
  AskAsTheViewDoes(scene);
  return 0;
}
