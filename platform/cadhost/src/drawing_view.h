#pragma once
// The drawing view of the host's main window: draws a DrawingScene on a dark background,
// zooms with the wheel around the cursor, pans with the middle button, zooms to the
// extents on a middle double click, zooms to a window dragged with the right button, and
// while a selection prompt waits, picks entities by a click (the nearest within a few
// pixels) or by a window dragged with the left button (left to right: entities wholly
// inside; right to left: entities it meets). Picked and highlighted entities are drawn
// dashed in the highlight colour, a text inside one box round all of its letters. A
// crosshair across the whole view follows the mouse.
//
// A right click (pressed and released without moving more than kDragPixels) zooms nothing:
// it emits contextMenuRequested, for the view's context menu.
//
// The view remembers the last kHistory views that the user's zooms and pans left
// (ZoomPrevious steps back through them); a run of wheel notches counts as one.

#include <QElapsedTimer>
#include <QImage>
#include <QPolygonF>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <set>
#include <vector>

#include "drawing_scene.h"

namespace cadhost {

class DrawingView : public QWidget {
  Q_OBJECT

 public:
  explicit DrawingView(QWidget* parent = nullptr);

  // Shows `scene`; with `fit` the view zooms to its extents, else it keeps its zoom.
  void SetScene(std::shared_ptr<const DrawingScene> scene, bool fit);
  const DrawingScene& scene() const { return *scene_; }

  // Pixels per drawing unit and the drawing point at the view's centre.
  double scale() const { return scale_; }
  ScenePoint center() const { return center_; }
  void SetView(ScenePoint center, double scale);
  void ZoomExtents();
  // Zooms by `factor` (above 1: nearer) keeping the drawing point under `pixel` in place.
  void ZoomAt(QPointF pixel, double factor);
  void PanBy(QPointF pixels);

  // The zooms and pans a user asks for: each remembers the view it leaves. ZoomWindow
  // shows all of `area` as large as it fits, centred; ZoomFactor zooms about the centre.
  void ZoomExtentsStep();
  void ZoomWindow(const SceneBox& area);
  void ZoomFactor(double factor);
  void PanStep(QPointF pixels);
  // Goes back to the view before the last remembered step; false when there is none.
  bool ZoomPrevious();
  size_t historySize() const { return history_.size(); }
  static constexpr size_t kHistory = 10;

  // What a left drag does outside a selection: nothing, pan the view (PAN), hand the
  // window it spans to onWindow (a prompt that asks for a window), or hand the point of a
  // click to onPoint (a prompt that asks for a point).
  enum class LeftDrag { None, Pan, Window, Point };
  void SetLeftDrag(LeftDrag mode);
  LeftDrag leftDrag() const { return leftDrag_; }
  std::function<void(const SceneBox& area)> onWindow;
  std::function<void(ScenePoint at)> onPoint;

  ScenePoint ToDrawing(QPointF pixel) const;
  QPointF ToPixel(ScenePoint point) const;
  // The part of the drawing the view shows.
  SceneBox VisibleArea() const;

  // While true, clicks and windows pick; `onPick` receives the handles picked.
  void SetPicking(bool picking);
  bool picking() const { return picking_; }
  std::function<void(const std::vector<uint64_t>& handles)> onPick;
  // The cursor's drawing coordinates, as the mouse moves.
  std::function<void(ScenePoint at)> onCursor;

  void Highlight(uint64_t handle);
  void ClearHighlight();
  bool IsHighlighted(uint64_t handle) const;

  // Draws the view's picture into `image` (its size is the view's); what paintEvent does,
  // without the crosshair.
  void Render(QImage& image) const;
  // Draws the drawing alone, without highlights, pick window or crosshair.
  void RenderDrawing(QImage& image) const { RenderScene(image); }

  // The pixel box of a text as the view sets it (four corners, turned with the text).
  QPolygonF TextOutline(const SceneText& text) const;

  // Pick tolerance in pixels; a press moved further than kDragPixels drags a window.
  static constexpr double kPickPixels = 4.0;
  static constexpr double kDragPixels = 4.0;

 signals:
  // A right click in the view, at the global position `at`.
  void contextMenuRequested(QPoint at);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Invalidate();
  void RenderScene(QImage& image) const;
  // Draws the visible items that reach into the rows top..bottom into `strip` (those rows),
  // lines straight into its pixels, texts through `painter`.
  // `visible`: the items to draw, in order; null for every shown item.
  void DrawItems(QImage& strip, QPainter& painter, const std::vector<uint32_t>* visible, int top,
                 int bottom) const;
  void PaintOverlays(QPainter& painter) const;
  void PaintCrosshair(QPainter& painter) const;
  void Remember();
  void PickAt(QPointF pixel);
  void PickWindow(QPointF from, QPointF to);

  std::shared_ptr<const DrawingScene> scene_;
  QImage cache_;  // the drawing as last drawn, without highlights and pick window
  bool cacheValid_ = false;
  double scale_ = 1;
  ScenePoint center_;
  bool fitPending_ = true;  // zoom to extents once the view has its size
  bool picking_ = false;
  std::set<uint32_t> highlighted_;  // entity indexes
  std::vector<uint64_t> highlightedHandles_;
  // Mouse state: panning with the middle button, a pick window with the left one.
  bool panning_ = false;
  QPointF lastPan_;
  bool pressing_ = false;
  QPointF pressAt_;
  QPointF dragTo_;
  bool rightPressing_ = false;  // a right press: a zoom window once it moves
  QPointF rightAt_;
  QPointF rightTo_;
  LeftDrag leftDrag_ = LeftDrag::None;
  std::optional<QPointF> crosshair_;
  struct View {
    ScenePoint center;
    double scale;
  };
  std::deque<View> history_;
  QElapsedTimer lastWheel_;  // notches closer than this follow one another
};

}  // namespace cadhost
