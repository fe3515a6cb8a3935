#include "drawing_view.h"

#include "line_raster.h"
#include "text_layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <map>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <thread>
#include <cmath>
#include <numbers>

namespace cadhost {
namespace {

const QColor kBackground(33, 40, 48);
const QColor kHighlight(120, 190, 255);
constexpr double kWheelStep = 1.25;     // zoom factor of one wheel notch
constexpr double kMarginPart = 0.05;    // room around the extents when zooming to them
constexpr int kWheelRunMs = 600;        // notches closer than this are one step back
const QColor kCrosshair(200, 205, 210);
constexpr double kMinTextPixels = 4.0;  // smaller texts are drawn as a line of their size

// Lines a strip holds before drawing them: without a bound the whole drawing's lines would be
// held at once at the extents (tens of MB for a large drawing).
constexpr size_t kHeldLines = 8192;

// The view's mapping of drawing points to pixels, its offsets worked out once for the
// drawing loops (the same as DrawingView::ToPixel).
struct PixelMap {
  double s, cx, cy;
  QPointF operator()(const ScenePoint& p) const { return QPointF(p.x * s + cx, cy - p.y * s); }
};

PixelMap PixelMapOf(ScenePoint center, double scale, int width, int height) {
  return {scale, width / 2.0 - center.x * scale, height / 2.0 + center.y * scale};
}

// Adds the pixel lines of a polyline or arc item; returns true for a text item, which the
// caller draws. Items smaller than a pixel become a dot.
template <typename ToPixel>
bool AddItemLines(const SceneItem& item, const DrawingScene& scene, const ToPixel& pixel,
                  double scale, std::vector<QLineF>& lines) {
  const std::vector<ScenePoint>& points = scene.points();
  const QPointF low = pixel({item.box.minX, item.box.minY});
  const QPointF high = pixel({item.box.maxX, item.box.maxY});
  const double w = std::abs(high.x() - low.x()), h = std::abs(high.y() - low.y());
  if (w < 1 && h < 1) {  // a dot
    lines.emplace_back(low, low + QPointF(0.5, 0));
    return false;
  }
  if (w < 2.5 && h < 2.5 && item.kind != SceneItem::Text) {  // a small square shows as much
    lines.emplace_back(low.x(), low.y(), high.x(), low.y());
    lines.emplace_back(high.x(), low.y(), high.x(), high.y());
    lines.emplace_back(high.x(), high.y(), low.x(), high.y());
    lines.emplace_back(low.x(), high.y(), low.x(), low.y());
    return false;
  }
  if (item.kind == SceneItem::Polyline) {
    QPointF last = pixel(points[item.first]);
    const uint32_t end = item.first + item.count;
    for (uint32_t i = item.first + 1; i < end; ++i) {
      const QPointF next = pixel(points[i]);
      // Runs of points within a pixel of each other are drawn as one step.
      if (std::abs(next.x() - last.x()) < 0.5 && std::abs(next.y() - last.y()) < 0.5 && i + 1 < end) {
        continue;
      }
      lines.emplace_back(last, next);
      last = next;
    }
    if (item.closed) lines.emplace_back(last, pixel(points[item.first]));
  } else if (item.kind == SceneItem::Arc) {
    const SceneArc& arc = scene.arcs()[item.first];
    const double radiusPixels = arc.radius * scale;
    // Chords that stray at most about a third of a pixel from the arc; a tiny circle is
    // a diamond.
    const double perTurn = radiusPixels < 1.5
                               ? 4.0
                               : std::clamp(std::ceil(std::numbers::pi * std::sqrt(1.7 * radiusPixels)), 6.0, 720.0);
    const int steps = std::max(2, static_cast<int>(std::ceil(perTurn * arc.sweep / (2 * std::numbers::pi))));
    QPointF last = pixel({arc.center.x + arc.radius * std::cos(arc.start),
                          arc.center.y + arc.radius * std::sin(arc.start)});
    for (int i = 1; i <= steps; ++i) {
      const double angle = arc.start + arc.sweep * i / steps;
      const QPointF next = pixel({arc.center.x + arc.radius * std::cos(angle),
                                  arc.center.y + arc.radius * std::sin(angle)});
      lines.emplace_back(last, next);
      last = next;
    }
  }
  return item.kind == SceneItem::Text;
}

// The whole pixel size of the view's font that gives a text of `heightPixels` its cap height.
int TextPixelSize(double heightPixels) {
  return std::max(1, static_cast<int>(std::lround(FontPixelsForCapHeight(heightPixels))));
}

QRawFont TextFont(int pixelSize) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixelSize);
  return QRawFont::fromFont(font);
}

QString Shown(std::string_view line) { return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())); }

double LineAdvance(const QRawFont& raw, std::string_view line) {
  double advance = 0;
  for (const QPointF& step : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(Shown(line)))) {
    advance += step.x();
  }
  return advance;
}

}  // namespace

DrawingView::DrawingView(QWidget* parent)
    : QWidget(parent), scene_(std::make_shared<DrawingScene>()) {
  setMouseTracking(true);
  // The crosshair across the view stands in for the mouse pointer.
  setCursor(Qt::BlankCursor);
  // The context menu comes on a right click released in place (contextMenuRequested), not
  // on the press, which may start a zoom window.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
}

void DrawingView::SetScene(std::shared_ptr<const DrawingScene> scene, bool fit) {
  scene_ = scene ? std::move(scene) : std::make_shared<DrawingScene>();
  // Highlights follow their handles into the new scene.
  highlighted_.clear();
  for (const uint64_t handle : highlightedHandles_) {
    if (auto entity = scene_->EntityOfHandle(handle)) highlighted_.insert(*entity);
  }
  if (fit) {
    fitPending_ = true;
    history_.clear();  // another drawing: the views of the last one mean nothing here
    ZoomExtents();
  }
  Invalidate();
}

void DrawingView::SetView(ScenePoint center, double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  center_ = center;
  scale_ = scale;
  fitPending_ = false;
  Invalidate();
}

void DrawingView::ZoomExtents() {
  const SceneBox& extents = scene_->extents();
  if (width() <= 1 || height() <= 1) return;  // done once the view has its size
  fitPending_ = false;
  if (extents.IsEmpty()) {
    SetView({0, 0}, 1);
    return;
  }
  const double w = std::max(extents.Width(), 1e-6);
  const double h = std::max(extents.Height(), 1e-6);
  const double fit = std::min(width() / w, height() / h) * (1 - 2 * kMarginPart);
  SetView({(extents.minX + extents.maxX) / 2, (extents.minY + extents.maxY) / 2}, fit);
}

void DrawingView::ZoomAt(QPointF pixel, double factor) {
  const ScenePoint before = ToDrawing(pixel);
  const double scale = std::clamp(scale_ * factor, 1e-9, 1e9);
  // The drawing point under the cursor stays there: centre moves along with the zoom.
  const double dx = pixel.x() - width() / 2.0, dy = pixel.y() - height() / 2.0;
  SetView({before.x - dx / scale, before.y + dy / scale}, scale);
}

void DrawingView::PanBy(QPointF pixels) {
  SetView({center_.x - pixels.x() / scale_, center_.y + pixels.y() / scale_}, scale_);
}

void DrawingView::Remember() {
  history_.push_back({center_, scale_});
  while (history_.size() > kHistory) history_.pop_front();
}

void DrawingView::ZoomExtentsStep() {
  Remember();
  ZoomExtents();
}

void DrawingView::ZoomWindow(const SceneBox& area) {
  if (area.IsEmpty() || width() <= 1 || height() <= 1) return;
  const double w = std::max(area.Width(), 1e-9), h = std::max(area.Height(), 1e-9);
  const double scale = std::clamp(std::min(width() / w, height() / h), 1e-9, 1e9);
  Remember();
  SetView({(area.minX + area.maxX) / 2, (area.minY + area.maxY) / 2}, scale);
}

void DrawingView::ZoomFactor(double factor) {
  if (!(factor > 0) || !std::isfinite(factor)) return;
  Remember();
  ZoomAt({width() / 2.0, height() / 2.0}, factor);
}

void DrawingView::PanStep(QPointF pixels) {
  Remember();
  PanBy(pixels);
}

bool DrawingView::ZoomPrevious() {
  if (history_.empty()) return false;
  const View previous = history_.back();
  history_.pop_back();
  SetView(previous.center, previous.scale);
  return true;
}

void DrawingView::SetLeftDrag(LeftDrag mode) {
  leftDrag_ = mode;
  pressing_ = false;
  update();
}

ScenePoint DrawingView::ToDrawing(QPointF pixel) const {
  return {center_.x + (pixel.x() - width() / 2.0) / scale_,
          center_.y - (pixel.y() - height() / 2.0) / scale_};
}

QPointF DrawingView::ToPixel(ScenePoint point) const {
  return {(point.x - center_.x) * scale_ + width() / 2.0,
          height() / 2.0 - (point.y - center_.y) * scale_};
}

SceneBox DrawingView::VisibleArea() const {
  SceneBox area;
  area.Add(ToDrawing({0, 0}));
  area.Add(ToDrawing({static_cast<double>(width()), static_cast<double>(height())}));
  return area;
}

void DrawingView::SetPicking(bool picking) {
  picking_ = picking;
  pressing_ = false;
  update();
}

void DrawingView::Highlight(uint64_t handle) {
  if (auto entity = scene_->EntityOfHandle(handle)) highlighted_.insert(*entity);
  highlightedHandles_.push_back(handle);
  update();
}

void DrawingView::ClearHighlight() {
  highlighted_.clear();
  highlightedHandles_.clear();
  update();
}

bool DrawingView::IsHighlighted(uint64_t handle) const {
  auto entity = scene_->EntityOfHandle(handle);
  return entity && highlighted_.count(*entity) != 0;
}

// ---- Painting

void DrawingView::Render(QImage& image) const {
  RenderScene(image);
  QPainter painter(&image);
  PaintOverlays(painter);
}

void DrawingView::paintEvent(QPaintEvent*) {
  // The drawing is drawn again only when it or the view changed; highlights and the pick
  // window are drawn over the kept picture.
  if (!cacheValid_ || cache_.size() != size()) {
    cache_ = QImage(size(), QImage::Format_RGB32);
    RenderScene(cache_);
    cacheValid_ = true;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, cache_);
  PaintOverlays(painter);
  PaintCrosshair(painter);
}

// Lines across the whole view through the mouse, with the pick box at their crossing
// while a selection waits.
void DrawingView::PaintCrosshair(QPainter& painter) const {
  if (!crosshair_) return;
  const QPointF at(std::floor(crosshair_->x()) + 0.5, std::floor(crosshair_->y()) + 0.5);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kCrosshair, 1));
  painter.drawLine(QPointF(0, at.y()), QPointF(width(), at.y()));
  painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), height()));
  if (picking_) {
    painter.drawRect(QRectF(at.x() - kPickPixels, at.y() - kPickPixels, 2 * kPickPixels, 2 * kPickPixels));
  }
}

void DrawingView::Invalidate() {
  cacheValid_ = false;
  update();
}

// The picture is drawn in horizontal strips, one thread each: on a large drawing most of
// the time goes into turning items into pixels, which the strips share out.
void DrawingView::RenderScene(QImage& image) const {
  image.fill(kBackground);
  // A view of everything draws every shown item: no list of them is made (a large
  // drawing's would be a MB more at the moment the picture is drawn).
  const SceneBox area = VisibleArea();
  const bool everything = scene_->ShowsAllOf(area);
  const std::vector<uint32_t> listed = everything ? std::vector<uint32_t>{} : scene_->ItemsIn(area);
  const std::vector<uint32_t>* visible = everything ? nullptr : &listed;
  const size_t shown = everything ? scene_->ShownItemCount() : listed.size();
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  const int strips = shown < 500 ? 1 : threads;
  const int stripHeight = (image.height() + strips - 1) / strips;
  auto drawStrip = [&](int index) {
    const int top = index * stripHeight;
    const int height = std::min(stripHeight, image.height() - top);
    if (height <= 0) return;
    QImage strip(image.scanLine(top), image.width(), height, image.bytesPerLine(), image.format());
    QPainter painter(&strip);
    painter.translate(0, -top);
    DrawItems(strip, painter, visible, top, top + height);
  };
  std::vector<std::thread> workers;
  for (int i = 1; i < strips; ++i) workers.emplace_back(drawStrip, i);
  drawStrip(0);
  for (std::thread& worker : workers) worker.join();
}

void DrawingView::DrawItems(QImage& strip, QPainter& painter, const std::vector<uint32_t>* visible,
                            int top, int bottom) const {
  const DrawingScene& scene = *scene_;
  const PixelMap pixel = PixelMapOf(center_, scale_, width(), height());
  const double s = pixel.s;
  const double cy = pixel.cy;

  std::vector<uint32_t> texts;
  {
    LineBatches batches(strip, top, kHeldLines);
    auto add = [&](uint32_t index) {
      const SceneItem& item = scene.items()[index];
      // Items of other strips are left to them.
      if (cy - item.box.maxY * s > bottom + 1 || cy - item.box.minY * s < top - 1) return;
      if (AddItemLines(item, scene, pixel, s, batches.For(item.rgb))) texts.push_back(index);
    };
    if (visible != nullptr) {
      for (const uint32_t index : *visible) add(index);
    } else {
      for (uint32_t index = 0; index < scene.items().size(); ++index) {
        if (scene.IsShown(scene.items()[index])) add(index);
      }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    batches.Draw();
  }  // its ranks are freed before the texts' lines are gathered

  // Texts: as letters when large enough, else a line along their box's middle. The lines
  // come over all letters: gathered once the letters are drawn, they can be drawn in rounds.
  auto greekedText = [&](const SceneText& text) { return text.height * s < kMinTextPixels; };
  std::map<int, QRawFont> rawFonts;  // by pixel size
  for (const uint32_t index : texts) {
    const SceneItem& item = scene.items()[index];
    const SceneText& text = scene.texts()[item.first];
    const double heightPixels = text.height * s;
    if (greekedText(text)) continue;
    const int pixelSize = TextPixelSize(heightPixels);
    auto found = rawFonts.find(pixelSize);
    if (found == rawFonts.end()) found = rawFonts.emplace(pixelSize, TextFont(pixelSize)).first;
    const QRawFont& raw = found->second;
    painter.setPen(QColor::fromRgb(item.rgb));
    const double lineStep = TextLineStep(heightPixels);
    double baseline = FirstBaseline(text, heightPixels);
    const TextFrame frame(painter, pixel(text.at), text.rotation);
    for (uint32_t k = 0; k < text.lineCount; ++k) {
      // Glyphs set one after another by their advances: CAD texts need no shaping, and
      // this is several times quicker than laying out each text.
      const QList<quint32> glyphs = raw.glyphIndexesForString(Shown(scene.Line(text, k)));
      const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
      QList<QPointF> positions;
      positions.reserve(glyphs.size());
      double advance = 0;
      for (const QPointF& step : advances) {
        positions.append(QPointF(advance, 0));
        advance += step.x();
      }
      const double x = LineStart(text, advance);
      QGlyphRun run;
      run.setRawFont(raw);
      run.setGlyphIndexes(glyphs);
      run.setPositions(positions);
      painter.drawGlyphRun(frame.At(x, baseline), run);
      baseline += lineStep;
    }
  }
  LineBatches greeked(strip, top, kHeldLines);
  for (const uint32_t index : texts) {
    const SceneItem& item = scene.items()[index];
    if (!greekedText(scene.texts()[item.first])) continue;
    const QPointF a = pixel({item.box.minX, (item.box.minY + item.box.maxY) / 2});
    const QPointF b = pixel({item.box.maxX, (item.box.minY + item.box.maxY) / 2});
    greeked.For(item.rgb).emplace_back(a, b);
  }
  greeked.Draw();
}

QPolygonF DrawingView::TextOutline(const SceneText& text) const {
  const double heightPixels = std::max(text.height * scale_, 1.0);
  const QRawFont raw = TextFont(TextPixelSize(heightPixels));
  const double lineStep = TextLineStep(heightPixels);
  double baseline = FirstBaseline(text, heightPixels);
  // In the text's own pixels: x along the baseline, y down, the anchor at the origin.
  double left = 0, right = 0, top = 0, bottom = 0;
  bool first = true;
  for (uint32_t k = 0; k < text.lineCount; ++k) {
    const double advance = LineAdvance(raw, scene_->Line(text, k));
    const double x = LineStart(text, advance);
    const double lineTop = baseline - heightPixels * 1.2;  // room for accents
    const double lineBottom = baseline + heightPixels * 0.3;  // and descenders
    left = first ? x : std::min(left, x);
    right = first ? x + advance : std::max(right, x + advance);
    top = first ? lineTop : std::min(top, lineTop);
    bottom = first ? lineBottom : std::max(bottom, lineBottom);
    first = false;
    baseline += lineStep;
  }
  constexpr double kMargin = 2;
  const QPointF anchor = ToPixel(text.at);
  const double angle = -text.rotation;  // pixels run down: turn the other way
  const double c = std::cos(angle), sn = std::sin(angle);
  QPolygonF outline;
  for (const QPointF& corner : {QPointF(left - kMargin, top - kMargin), QPointF(right + kMargin, top - kMargin),
                                QPointF(right + kMargin, bottom + kMargin), QPointF(left - kMargin, bottom + kMargin)}) {
    outline << anchor + QPointF(corner.x() * c - corner.y() * sn, corner.x() * sn + corner.y() * c);
  }
  return outline;
}

void DrawingView::PaintOverlays(QPainter& painter) const {
  const DrawingScene& scene = *scene_;
  const PixelMap pixel = PixelMapOf(center_, scale_, width(), height());
  const double s = pixel.s;
  if (!highlighted_.empty()) {
    std::vector<QLineF> lines;
    for (const uint32_t entity : highlighted_) {
      const SceneEntity& e = scene.entities()[entity];
      for (uint32_t i = e.firstItem; i < e.firstItem + e.itemCount; ++i) {
        const SceneItem& item = scene.items()[i];
        if (item.kind == SceneItem::Text) {
          // One box round all the letters, measured with the font they are drawn in.
          const QPolygonF outline = TextOutline(scene.texts()[item.first]);
          for (int k = 0; k < outline.size(); ++k) {
            lines.emplace_back(outline[k], outline[(k + 1) % outline.size()]);
          }
        } else {
          AddItemLines(item, scene, pixel, s, lines);
        }
      }
    }
    QPen pen(kHighlight, 2, Qt::DashLine);
    painter.setPen(pen);
    for (const QLineF& line : lines) painter.drawLine(line);
  }

  if (rightPressing_ && QLineF(rightAt_, rightTo_).length() > kDragPixels) {
    painter.setPen(QPen(QColor(255, 220, 120), 1, Qt::DashLine));
    painter.setBrush(QColor(255, 220, 120, 30));
    painter.drawRect(QRectF(rightAt_, rightTo_).normalized());
  }
  if (pressing_ && !picking_ && leftDrag_ == LeftDrag::Window &&
      QLineF(pressAt_, dragTo_).length() > kDragPixels) {
    painter.setPen(QPen(QColor(120, 160, 255), 1, Qt::SolidLine));
    painter.setBrush(QColor(80, 120, 255, 40));
    painter.drawRect(QRectF(pressAt_, dragTo_).normalized());
  }
  if (pressing_ && picking_ && QLineF(pressAt_, dragTo_).length() > kDragPixels) {
    const bool crossing = dragTo_.x() < pressAt_.x();
    const QRectF band = QRectF(pressAt_, dragTo_).normalized();
    painter.setPen(QPen(crossing ? QColor(120, 220, 120) : QColor(120, 160, 255), 1,
                        crossing ? Qt::DashLine : Qt::SolidLine));
    painter.setBrush(crossing ? QColor(80, 200, 80, 40) : QColor(80, 120, 255, 40));
    painter.drawRect(band);
  }
}

// ---- Mouse

void DrawingView::resizeEvent(QResizeEvent*) {
  cacheValid_ = false;
  if (fitPending_) ZoomExtents();
}

void DrawingView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  if (!lastWheel_.isValid() || lastWheel_.elapsed() > kWheelRunMs) Remember();
  lastWheel_.start();
  ZoomAt(event->position(), std::pow(kWheelStep, notches));
  event->accept();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && !picking_ &&
                                              leftDrag_ == LeftDrag::Pan)) {
    panning_ = true;
    lastPan_ = event->position();
    Remember();
    setCursor(Qt::ClosedHandCursor);
  } else if (event->button() == Qt::LeftButton &&
             (picking_ || leftDrag_ == LeftDrag::Window || leftDrag_ == LeftDrag::Point)) {
    pressing_ = true;
    pressAt_ = dragTo_ = event->position();
  } else if (event->button() == Qt::RightButton) {
    rightPressing_ = true;
    rightAt_ = rightTo_ = event->position();
  }
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
  if (onCursor) onCursor(ToDrawing(event->position()));
  crosshair_ = event->position();
  if (panning_) {
    PanBy(event->position() - lastPan_);
    lastPan_ = event->position();
    return;
  }
  if (pressing_) dragTo_ = event->position();
  if (rightPressing_) rightTo_ = event->position();
  update();
}

void DrawingView::leaveEvent(QEvent*) {
  crosshair_.reset();
  update();
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
  if (panning_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
    panning_ = false;
    setCursor(Qt::BlankCursor);
    return;
  }
  if (event->button() == Qt::RightButton && rightPressing_) {
    rightPressing_ = false;
    rightTo_ = event->position();
    update();
    if (QLineF(rightAt_, rightTo_).length() > kDragPixels) {
      SceneBox area;
      area.Add(ToDrawing(rightAt_));
      area.Add(ToDrawing(rightTo_));
      ZoomWindow(area);
    } else {
      emit contextMenuRequested(mapToGlobal(event->position()).toPoint());
    }
    return;
  }
  if (event->button() != Qt::LeftButton || !pressing_) return;
  pressing_ = false;
  dragTo_ = event->position();
  update();
  const bool dragged = QLineF(pressAt_, dragTo_).length() > kDragPixels;
  if (!picking_) {
    if (leftDrag_ == LeftDrag::Window && dragged && onWindow) {
      SceneBox area;
      area.Add(ToDrawing(pressAt_));
      area.Add(ToDrawing(dragTo_));
      onWindow(area);
    } else if (leftDrag_ == LeftDrag::Point && !dragged && onPoint) {
      onPoint(ToDrawing(pressAt_));
    }
    return;
  }
  if (dragged) {
    PickWindow(pressAt_, dragTo_);
  } else {
    PickAt(event->position());
  }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    ZoomExtentsStep();
    return;
  }
  mousePressEvent(event);
}

void DrawingView::PickAt(QPointF pixel) {
  const auto entity = scene_->EntityAt(ToDrawing(pixel), kPickPixels / scale_);
  if (entity && onPick) onPick({scene_->entities()[*entity].handle});
}

void DrawingView::PickWindow(QPointF from, QPointF to) {
  SceneBox area;
  area.Add(ToDrawing(from));
  area.Add(ToDrawing(to));
  const bool crossing = to.x() < from.x();
  std::vector<uint64_t> handles;
  for (const uint32_t entity : scene_->EntitiesIn(area, crossing)) {
    handles.push_back(scene_->entities()[entity].handle);
  }
  if (!handles.empty() && onPick) onPick(handles);
}

}  // namespace cadhost
