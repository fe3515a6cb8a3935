#pragma once
// What the drawing view shows of a drawing's model space, flattened into primitives in
// drawing coordinates: polylines, circles and arcs, and texts, each with its colour and
// box, grouped by the model-space entity they belong to (an INSERT owns everything its
// block and attributes draw). Built once per drawing (and again after a command), then
// queried by rectangle for drawing and by point or window for picking.
//
// Promises: layers that are frozen are left out, and so is everything inside an INSERT on a
// frozen layer; items on layers that are off are kept but neither drawn, found nor counted
// in the extents, so that switching a layer on or off needs no new scene (SetLayerOff); colour 256 takes the layer's colour, 0 the inserting block's,
// and entities on layer "0" inside a block take the INSERT's layer; invisible attributes
// are left out. Colours, INSERT scale and rotation, text rotation and alignment and layer
// states come from the database; block base points and R12 POLYLINEs, which it does not
// model, from the DXF records the drawing was read from.
//
// Bounds: an arc is at most one turn, whatever turns its angles name; what INSERTs expand
// is paid from a budget per drawing (a few tens of MB of scene, more for a larger file):
// an INSERT whose block does not fit is drawn as the outline of its block's box, so that a
// small file whose blocks insert each other many times over costs seconds and bounded
// memory, never more.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AcDbDatabase;

namespace dxf {
class Drawing;
}

namespace cadhost {

struct ScenePoint {
  double x = 0;
  double y = 0;
};

struct SceneBox {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  bool IsEmpty() const { return minX > maxX || minY > maxY; }
  void Add(const ScenePoint& p);
  void Add(const SceneBox& box);
  bool Intersects(const SceneBox& other) const;
  bool Contains(const SceneBox& other) const;
  double Width() const { return IsEmpty() ? 0 : maxX - minX; }
  double Height() const { return IsEmpty() ? 0 : maxY - minY; }
};

// One text set: anchor, height, rotation (radians) and alignment as in DXF: horizontal 0
// left, 1 centre, 2 right; vertical 0 baseline, 1 bottom, 2 middle, 3 top. Its lines (plain
// text, UTF-8; more than one for MTEXT) are DrawingScene::Line(text, 0 .. lineCount - 1).
struct SceneText {
  ScenePoint at;
  double height = 2.5;
  double rotation = 0;
  uint32_t firstLine = 0;       // into the scene's lines
  uint32_t lineCount : 28 = 0;  // a text has fewer lines than a scene can hold letters
  uint32_t hAlign : 2 = 0;
  uint32_t vAlign : 2 = 0;
};

// An arc: centre, radius, start angle and sweep (radians, counter-clockwise; 2 pi: circle).
struct SceneArc {
  ScenePoint center;
  double radius = 0;
  double start = 0;
  double sweep = 0;
};

// What is drawn: 48 bytes each, for there are as many as the drawing has entities and more.
struct SceneItem {
  enum Kind : uint8_t { Polyline, Arc, Text };
  uint32_t rgb : 24 = 0xFFFFFF;  // 0xRRGGBB
  Kind kind : 2 = Polyline;
  bool closed : 1 = false;  // Polyline: last point joins the first
  uint32_t first = 0;       // Polyline: into points(); Arc: into arcs(); Text: into texts()
  uint32_t count = 0;       // Polyline: number of points
  uint32_t layer = 0;       // index into layers(): the layer it is drawn on
  SceneBox box;
};

// A model-space entity: its handle, the range of its items and the box of those shown.
struct SceneEntity {
  uint64_t handle = 0;
  uint32_t firstItem = 0;
  uint32_t itemCount = 0;
  SceneBox box;
};

class DrawingScene;

// The scene's entities, as a sequence of SceneEntity values made when asked (the scene
// keeps only handles and where their items begin).
class SceneEntities {
 public:
  explicit SceneEntities(const DrawingScene& scene) : scene_(&scene) {}
  size_t size() const;
  bool empty() const { return size() == 0; }
  SceneEntity operator[](size_t index) const;

 private:
  const DrawingScene* scene_;
};

class DrawingScene {
 public:
  DrawingScene() = default;
  // Flattens the model space of `db`; `source` is the file it was read from, or null.
  static DrawingScene Build(AcDbDatabase& db, const dxf::Drawing* source);

  const std::vector<SceneItem>& items() const { return items_; }
  const std::vector<ScenePoint>& points() const { return points_; }
  const std::vector<SceneArc>& arcs() const { return arcs_; }
  const std::vector<SceneText>& texts() const { return texts_; }
  SceneEntities entities() const { return SceneEntities(*this); }
  // Line `index` (below text.lineCount) of a text.
  std::string_view Line(const SceneText& text, uint32_t index) const {
    const uint32_t line = text.firstLine + index;
    return std::string_view(characters_).substr(lineStarts_[line], lineStarts_[line + 1] - lineStarts_[line]);
  }
  // The entity item `item` belongs to.
  uint32_t EntityOfItem(uint32_t item) const;
  // Box of everything drawn; empty for an empty drawing.
  const SceneBox& extents() const { return extents_; }

  // The layers the items are drawn on, with the on/off state the scene shows.
  struct Layer {
    std::string name;
    bool off = false;
  };
  const std::vector<Layer>& layers() const { return layers_; }
  // Shows or hides the items on layer `name` (case ignored) and brings the extents up to
  // date; false for a layer no item is on (then nothing changes).
  bool SetLayerOff(const std::string& name, bool off);
  bool IsShown(const SceneItem& item) const { return !layers_[item.layer].off; }

  // Indexes of the items whose boxes meet `area`, in drawing order.
  std::vector<uint32_t> ItemsIn(const SceneBox& area) const;
  // True when ItemsIn(area) is every shown item (`area` holds every item's box).
  bool ShowsAllOf(const SceneBox& area) const { return !items_.empty() && area.Contains(gridBox_); }
  size_t ShownItemCount() const;

  // The entity drawn nearest to `at` within `tolerance` (drawing units): for texts, inside
  // their box grown by the tolerance. Among equally near ones the one drawn last wins.
  std::optional<uint32_t> EntityAt(const ScenePoint& at, double tolerance) const;
  // Entities wholly inside `area` (`crossing` false) or meeting it (`crossing` true).
  std::vector<uint32_t> EntitiesIn(const SceneBox& area, bool crossing) const;

  // Index of the entity with this handle, if it is drawn.
  std::optional<uint32_t> EntityOfHandle(uint64_t handle) const;

  // INSERTs drawn as their block's box, and entities inside blocks left out, because the
  // drawing's blocks expand to more than the budget; both 0 for a scene drawn whole.
  size_t boxedInserts() const { return boxedInserts_; }
  size_t entitiesBeyondBudget() const { return beyondBudget_; }

 private:
  friend class SceneBuilder;
  void BuildIndex();
  // The cells an item's box covers, or false when it spans so many that it is kept apart.
  bool CellRange(const SceneBox& box, int& x0, int& x1, int& y0, int& y1) const;
  double Distance(const SceneItem& item, const ScenePoint& at) const;
  bool Meets(const SceneItem& item, const SceneBox& area) const;

  friend class SceneEntities;
  SceneBox ShownBox(uint32_t entity) const;
  void AddHandle(uint64_t handle);
  uint64_t HandleOf(uint32_t entity) const;

  std::vector<SceneItem> items_;
  std::vector<ScenePoint> points_;
  std::vector<SceneArc> arcs_;
  std::vector<SceneText> texts_;
  std::string characters_;             // the lines of all texts, one after another
  std::vector<uint32_t> lineStarts_{0};  // where each line begins, and the end of the last
  // Per entity its handle and its first item; the items of entity e end where those of
  // e + 1 begin (the last's at the end of items_).
  // Handles in two halves: the high ones only once a handle needs them (most drawings' all
  // fit in 32 bits).
  std::vector<uint32_t> handleLows_;
  std::vector<uint32_t> handleHighs_;
  std::vector<uint32_t> firstItems_;
  std::vector<Layer> layers_;
  SceneBox extents_;
  size_t boxedInserts_ = 0;
  size_t beyondBudget_ = 0;
  SceneBox gridBox_;  // the box of every item, shown or not: the index's area
  // The extents from the items that are shown.
  void UpdateShownBoxes();
  // A uniform grid of cells over the extents, each listing the items that meet it; items
  // that span many cells are kept apart and always tested.
  int columns_ = 0;
  int rows_ = 0;
  double cellWidth_ = 1;
  double cellHeight_ = 1;
  std::vector<uint32_t> cellStart_;  // per cell, where its items begin in cellItems_
  std::vector<uint32_t> cellItems_;
  std::vector<uint32_t> wide_;
  mutable std::vector<uint32_t> stamps_;
  mutable uint32_t stamp_ = 0;
};

// The plain text of MTEXT contents: paragraphs split at "\P", formatting codes and braces
// removed, "\~" a blank, stacked fractions as "a/b", and the %%c, %%d, %%p codes as their
// signs (Ø, °, ±), which TEXT uses too.
std::vector<std::string> PlainMTextLines(const std::string& contents);
std::string PlainText(const std::string& text);

// The box a text set with these lines covers, estimated for the view's font (0.6 of the
// height a letter).
SceneBox EstimatedTextBox(const SceneText& text, const std::vector<std::string>& lines);

}  // namespace cadhost
