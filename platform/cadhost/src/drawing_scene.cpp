#include "drawing_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "aci_colors.h"
#include "cad/dbentities.h"
#include "cad/dblayer.h"
#include "cad/dbopened.h"
#include "cad/dxf/drawing.h"
#include "cad/dxf/text_format.h"
#include "os/text.h"

namespace cadhost {

void SceneBox::Add(const ScenePoint& p) {
  minX = std::min(minX, p.x);
  minY = std::min(minY, p.y);
  maxX = std::max(maxX, p.x);
  maxY = std::max(maxY, p.y);
}

void SceneBox::Add(const SceneBox& box) {
  if (box.IsEmpty()) return;
  Add(ScenePoint{box.minX, box.minY});
  Add(ScenePoint{box.maxX, box.maxY});
}

bool SceneBox::Intersects(const SceneBox& other) const {
  return !IsEmpty() && !other.IsEmpty() && minX <= other.maxX && other.minX <= maxX &&
         minY <= other.maxY && other.minY <= maxY;
}

bool SceneBox::Contains(const SceneBox& other) const {
  return !IsEmpty() && !other.IsEmpty() && minX <= other.minX && other.maxX <= maxX &&
         minY <= other.minY && other.maxY <= maxY;
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTextAdvance = 0.6;  // width of a letter as a part of the text height

// ---- Display properties

// What the database holds of how an entity shows, gathered for the builder; defaults for
// objects made since the drawing was read.
struct Extras {
  double scaleX = 1, scaleY = 1;
  double rotation = 0;    // radians
  ScenePoint alignPoint;  // TEXT and attributes: 11/21
  int color = kColorByLayer;
  int flags = 0;       // texts: group 70
  int attachment = 1;  // MTEXT 71
  int hAlign = 0;      // 72
  int vAlign = 0;      // 73 (TEXT) or 74 (ATTRIB)
  bool hasAlignPoint = false;
};

Extras ExtrasOf(const AcDbEntity& entity) {
  Extras extras;
  extras.color = entity.colorIndex();
  if (const auto* text = AcDbText::cast(&entity)) {
    const AcDbTextPlacement& placement = text->placement();
    extras.rotation = placement.rotation;
    extras.alignPoint = {placement.alignX, placement.alignY};
    extras.hasAlignPoint = placement.hasAlignPoint;
    extras.flags = placement.flags;
    extras.hAlign = placement.hAlign;
    extras.vAlign = placement.vAlign;
  } else if (const auto* mtext = AcDbMText::cast(&entity)) {
    extras.rotation = mtext->placement().rotation;
    extras.attachment = mtext->placement().attachment;
  } else if (const auto* reference = AcDbBlockReference::cast(&entity)) {
    const AcDbInsertPlacement& placement = reference->placement();
    extras.scaleX = placement.scaleX;
    extras.scaleY = placement.scaleY;
    extras.rotation = placement.rotation;
  }
  return extras;
}

struct Layer {
  int color = 7;
  bool off = false;
  bool frozen = false;
};

std::optional<double> Real(std::string_view text) { return dxf::ParseReal(text); }

// Values beyond the range of int are held at its ends.
int Integer(std::string_view text, int fallback) {
  const std::optional<int64_t> value = dxf::ParseInteger(text);
  if (!value) return fallback;
  return static_cast<int>(std::clamp<int64_t>(*value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// The size of a colour index whose sign says something else (a layer that is off). The
// most negative int has no positive counterpart: it is taken as the largest, which no
// colour table has, so it draws in the default colour.
int ColorMagnitude(int color) {
  return color == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                  : std::abs(color);
}

// Visits the groups of a record up to its extended data or embedded object. The reader
// has checked every record it took; this only splits lines, which is what makes the scene
// quick to build on a large drawing.
template <typename Visit>
void ForEachGroup(const dxf::Document& document, const dxf::Record& record, Visit visit) {
  const std::string_view text = document.RecordText(record);
  size_t pos = 0;
  auto nextLine = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    return true;
  };
  std::string_view codeLine, value;
  bool first = true;
  while (nextLine(codeLine) && nextLine(value)) {
    int code = 0;
    bool digits = false;
    for (const char c : codeLine) {
      if (c >= '0' && c <= '9') {
        code = code * 10 + (c - '0');
        digits = true;
      } else if (c != ' ' && c != '\t') {
        return;  // not a group code: nothing more is read
      }
    }
    if (!digits) return;
    if (first) {
      first = false;
      continue;  // the 0 group
    }
    if (code == 101 || code >= 1000) return;
    if (!visit(code, dxf::TrimBlanks(value))) return;
  }
}

// A POLYLINE of two dimensions (R12's polyline, which the database does not model): the
// VERTEX records after it, up to its SEQEND.
struct OldPolyline {
  std::vector<AcDbPolyline::Vertex> vertices;
  bool closed = false;
};

// The records the scene needs that the database does not model, indexed: block base
// points by folded name, the vertices of POLYLINEs by object id; and the layers.
struct SourceIndex {
  std::unordered_map<std::string, Layer> layers;
  std::unordered_map<std::string, ScenePoint> basePoints;
  std::unordered_map<uint32_t, OldPolyline> polylines;

  const OldPolyline* PolylineOf(const AcDbEntity& entity) const {
    if (polylines.empty() || AcDbUnmodeledEntity::cast(&entity) == nullptr) return nullptr;
    const auto found = polylines.find(entity.objectId().asOldId());
    return found == polylines.end() ? nullptr : &found->second;
  }

  void Read(const dxf::Drawing& drawing) {
    const dxf::Document& document = drawing.document();
    for (const dxf::Record& record : document.records()) {
      if (record.section == dxf::Section::Blocks && record.type() == "BLOCK") {
        ReadBlock(document, record);
      }
    }
    ReadPolylines(document);
  }

  // The layer states as the database holds them now.
  void ReadLayers(const AcDbDatabase& db) {
    for (const AcDbObjectId id : LayerIdsOf(db)) {
      AcDbOpened<AcDbLayerTableRecord> record(id, AcDb::kForRead);
      if (record.status() != Acad::eOk) continue;
      layers[os::FoldCase(record->name())] = Layer{record->color(), record->isOff(), record->isFrozen()};
    }
  }

  // Each 2D POLYLINE with the points and bulges of its vertices (a spline's frame points
  // left out); meshes and polyface meshes are not drawn.
  void ReadPolylines(const dxf::Document& document) {
    const std::vector<dxf::Record>& records = document.records();
    for (size_t i = 0; i < records.size(); ++i) {
      const dxf::Record& record = records[i];
      if (record.objectId == 0 || record.type() != "POLYLINE" ||
          (record.section != dxf::Section::Entities && record.section != dxf::Section::Blocks)) {
        continue;
      }
      int64_t flags = 0;
      ForEachGroup(document, record, [&](int code, std::string_view value) {
        if (code == 70) flags = Integer(value, 0);
        return true;
      });
      if ((flags & (16 | 64)) != 0) continue;
      OldPolyline polyline;
      polyline.closed = (flags & 1) != 0;
      for (; i + 1 < records.size() && records[i + 1].type() == "VERTEX"; ++i) {
        AcDbPolyline::Vertex vertex;
        int64_t vertexFlags = 0;
        ForEachGroup(document, records[i + 1], [&](int code, std::string_view value) {
          if (code == 10) vertex.x = Real(value).value_or(0);
          if (code == 20) vertex.y = Real(value).value_or(0);
          if (code == 42) vertex.bulge = Real(value).value_or(0);
          if (code == 70) vertexFlags = Integer(value, 0);
          return true;
        });
        if ((vertexFlags & 16) == 0) polyline.vertices.push_back(vertex);
      }
      polylines.emplace(record.objectId, std::move(polyline));
    }
  }

  void ReadBlock(const dxf::Document& document, const dxf::Record& record) {
    std::string name;
    ScenePoint base;
    ForEachGroup(document, record, [&](int code, std::string_view value) {
      if (code == 2) name = os::FoldCase(value);
      if (code == 10) base.x = Real(value).value_or(0);
      if (code == 20) base.y = Real(value).value_or(0);
      return true;
    });
    basePoints[name] = base;
  }
};

// ---- Flattening

struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty

  ScenePoint Apply(const ScenePoint& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  Affine Then(const Affine& outer) const {  // this first, then outer
    Affine r;
    r.a = outer.a * a + outer.c * b;
    r.b = outer.b * a + outer.d * b;
    r.c = outer.a * c + outer.c * d;
    r.d = outer.b * c + outer.d * d;
    r.tx = outer.a * tx + outer.c * ty + outer.tx;
    r.ty = outer.b * tx + outer.d * ty + outer.ty;
    return r;
  }
  double Rotation() const { return std::atan2(b, a); }
  double LengthScale() const { return std::sqrt(std::abs(a * d - b * c)); }
  bool Uniform() const {
    return std::abs(a - d) < 1e-9 * (std::abs(a) + 1) && std::abs(b + c) < 1e-9 * (std::abs(b) + 1);
  }
};

// What an INSERT passes on to the entities of its block.
struct Context {
  Affine transform;
  std::string layer = "0";  // the INSERT's layer, for entities on "0"
  int color = 7;            // the INSERT's resolved colour, for colour 0
  int depth = 0;
};

constexpr uint32_t kMaxTextLines = (uint32_t{1} << 28) - 1;  // what SceneText::lineCount holds

constexpr int kMaxInsertDepth = 32;  // the reader refuses cycles; this bounds odd nesting

// ---- What expanding blocks costs

// Blocks that insert blocks multiply: a small file can name more geometry than any memory
// holds. What INSERTs expand is paid from a budget per drawing, in bytes of the scene: at
// least kMinimumBudget, more for a larger file. An INSERT whose block does not fit is drawn
// as the box of its block.
constexpr size_t kMinimumBudget = size_t{32} << 20;
constexpr size_t kBudgetPerFileByte = 16;
constexpr size_t kArcPoints = 73;  // at most, for an arc drawn as points (AppendArcPoints)
constexpr size_t kBoxCost = sizeof(SceneItem) + 4 * sizeof(ScenePoint);

size_t SaturatingAdd(size_t a, size_t b) {
  return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b;
}

// What drawing an entity costs the scene at most: its item, its points and its text. An
// INSERT costs its box here; what its block draws is counted entity by entity.
size_t VerticesCost(const std::vector<AcDbPolyline::Vertex>& vertices) {
  size_t points = 0;
  for (const auto& vertex : vertices) points += vertex.bulge != 0 ? kArcPoints : 1;
  return sizeof(SceneItem) + points * sizeof(ScenePoint);
}

size_t EntityCost(const AcDbEntity& entity, const SourceIndex& source) {
  constexpr size_t kItem = sizeof(SceneItem);
  constexpr size_t kPoint = sizeof(ScenePoint);
  if (AcDbBlockReference::cast(&entity) != nullptr) return kBoxCost;
  if (const auto* polyline = AcDbPolyline::cast(&entity)) return VerticesCost(polyline->vertices());
  if (const OldPolyline* old = source.PolylineOf(entity)) return VerticesCost(old->vertices);
  if (AcDbCircle::cast(&entity) != nullptr) return kItem + kArcPoints * kPoint;
  if (const auto* mtext = AcDbMText::cast(&entity)) {
    return kItem + sizeof(SceneText) + mtext->contents().size();
  }
  if (const auto* text = AcDbText::cast(&entity)) {
    return kItem + sizeof(SceneText) + text->text().size();
  }
  return kItem + 2 * kPoint;
}

// The cost of expanding a block once: `direct` for its own entities (INSERTs as boxes, with
// their attributes), `total` with everything its INSERTs expand too.
struct BlockCost {
  size_t direct = 0;
  size_t total = 0;
};

// Costs and boxes of blocks, worked out once per block and drawing.
struct BlockMemo {
  std::unordered_map<uint32_t, BlockCost> costs;
  std::unordered_map<uint32_t, SceneBox> boxes;  // in the block's own coordinates
  std::unordered_map<uint32_t, bool> busy;       // being worked out: a cycle adds nothing
};

// An arc's start in [0, 2 pi) and its counter-clockwise sweep in (0, 2 pi], whatever turns
// its angles name (equal angles make a full circle). False for angles that are no numbers.
bool ArcSweep(double startAngle, double endAngle, double& start, double& sweep) {
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) return false;
  start = std::fmod(startAngle, 2 * kPi);
  if (start < 0) start += 2 * kPi;
  double end = std::fmod(endAngle, 2 * kPi);
  if (end < 0) end += 2 * kPi;
  sweep = end - start;
  if (sweep <= 0) sweep += 2 * kPi;
  return true;
}

// True when the angle lies on the arc from `start` over `sweep`.
bool OnSweep(double angle, double start, double sweep) {
  if (sweep >= 2 * kPi - 1e-12) return true;
  double delta = std::fmod(angle - start, 2 * kPi);
  if (delta < 0) delta += 2 * kPi;
  return delta <= sweep;
}

}  // namespace

class SceneBuilder {
 public:
  // `budget`: the bytes that what INSERTs expand may add to the scene.
  SceneBuilder(DrawingScene& scene, const SourceIndex& source, BlockMemo& memo, size_t budget)
      : scene_(scene), source_(source), memo_(memo), budget_(budget) {}

  void AddModelSpace(AcDbDatabase& db) {
    AcDbOpened<AcDbBlockTableRecord> space(db.modelSpaceId(), AcDb::kForRead);
    if (space.status() != Acad::eOk) return;
    const std::vector<AcDbObjectId>& ids = space->entityIds();  // the space stays open
    const std::vector<std::pair<size_t, size_t>> reserved = ReserveWholeInserts(ids);
    auto next = reserved.begin();
    for (size_t i = 0; i < ids.size(); ++i) {
      AcDbOpened<AcDbEntity> entity(ids[i], AcDb::kForRead);
      if (entity.status() != Acad::eOk) continue;
      const auto firstItem = static_cast<uint32_t>(scene_.items_.size());
      while (next != reserved.end() && next->first < i) ++next;
      // What is left of an INSERT's part goes back to the common part.
      if (next != reserved.end() && next->first == i) budget_ += next->second;
      AddEntity(*entity, Context{});
      if (scene_.items_.size() == firstItem) continue;
      for (uint32_t item = firstItem; item < scene_.items_.size(); ++item) {
        scene_.gridBox_.Add(scene_.items_[item].box);
      }
      scene_.AddHandle(entity->handle());
      scene_.firstItems_.push_back(firstItem);
    }
  }

 private:
  // The budget goes first to the INSERTs of model space that fit whole, the cheapest
  // first, so that a few huge ones leave the ordinary ones whole. Returns the part kept
  // for each of those INSERTs (index into `ids`, part), by index, and leaves the rest in
  // budget_ for all others.
  std::vector<std::pair<size_t, size_t>> ReserveWholeInserts(const std::vector<AcDbObjectId>& ids) {
    std::vector<std::pair<size_t, size_t>> inserts;  // cost, index
    for (size_t i = 0; i < ids.size(); ++i) {
      AcDbOpened<AcDbBlockReference> reference(ids[i], AcDb::kForRead);
      if (reference.status() != Acad::eOk) continue;
      inserts.emplace_back(CostOf(reference->blockTableRecord(), 1).total, i);
    }
    std::sort(inserts.begin(), inserts.end());
    std::vector<std::pair<size_t, size_t>> reserved;  // index, part
    for (const auto& [cost, index] : inserts) {
      if (cost > budget_) break;
      budget_ -= cost;
      reserved.emplace_back(index, cost);
    }
    std::sort(reserved.begin(), reserved.end());
    return reserved;
  }

  // Drawings use few layers, mostly one after another: the last one is kept at hand.
  const Layer& LayerOf(const std::string& name) const {
    static const Layer kDefault;
    if (lastLayer_ != nullptr && name == lastLayerName_) return *lastLayer_;
    const auto found = source_.layers.find(os::FoldCase(name));
    lastLayerName_ = name;
    lastLayer_ = found == source_.layers.end() ? &kDefault : &found->second;
    return *lastLayer_;
  }

  // The scene's index of a layer, added on first use with its state.
  uint32_t LayerIndex(const std::string& name, const Layer& state) {
    if (name == lastIndexName_) return lastIndex_;
    const std::string folded = os::FoldCase(name);
    auto found = layerIndexes_.find(folded);
    if (found == layerIndexes_.end()) {
      found = layerIndexes_.emplace(folded, static_cast<uint32_t>(scene_.layers_.size())).first;
      scene_.layers_.push_back(DrawingScene::Layer{name, state.off});
    }
    lastIndexName_ = name;
    lastIndex_ = found->second;
    return lastIndex_;
  }

  const std::string& EffectiveLayer(const AcDbEntity& entity, const Context& context) const {
    return context.depth > 0 && entity.layer() == "0" ? context.layer : entity.layer();
  }

  int ResolveColor(int color, const std::string& layer, const Context& context) const {
    if (color == kColorByLayer) return LayerOf(layer).color;
    if (color == kColorByBlock) return context.depth > 0 ? context.color : 7;
    return ColorMagnitude(color);
  }

  void AddEntity(const AcDbEntity& entity, const Context& context) {
    if (context.depth > 0) {
      // Inside a block the budget pays for every entity, drawn or not, so that the time
      // spent is bounded too. What the check at the INSERT let through fits; this holds
      // whatever slipped past it.
      const size_t cost = EntityCost(entity, source_);
      if (cost > budget_) {
        ++scene_.beyondBudget_;
        return;
      }
      budget_ -= cost;
    }
    const Extras extras = ExtrasOf(entity);
    const std::string& layer = EffectiveLayer(entity, context);
    const Layer& layerState = LayerOf(layer);
    if (layerState.frozen) return;  // nothing of a frozen INSERT shows either
    const int color = ResolveColor(extras.color, layer, context);
    if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      AddInsert(*reference, extras, layer, color, context);
      return;
    }
    layer_ = LayerIndex(layer, layerState);
    rgb_ = AciToRgb(color);
    if (const auto* line = AcDbLine::cast(&entity)) {
      const ScenePoint ends[2] = {{line->startPoint().x, line->startPoint().y},
                                  {line->endPoint().x, line->endPoint().y}};
      AddPoints(ends, 2, false, context.transform);
    } else if (const auto* arc = AcDbArc::cast(&entity)) {
      double start = 0, sweep = 0;
      if (!ArcSweep(arc->startAngle(), arc->endAngle(), start, sweep)) return;
      AddArc({arc->center().x, arc->center().y}, arc->radius(), start, sweep, context.transform);
    } else if (const auto* circle = AcDbCircle::cast(&entity)) {
      AddArc({circle->center().x, circle->center().y}, circle->radius(), 0, 2 * kPi,
             context.transform);
    } else if (const auto* polyline = AcDbPolyline::cast(&entity)) {
      AddVertices(polyline->vertices(), polyline->isClosed(), context.transform);
    } else if (const OldPolyline* old = source_.PolylineOf(entity)) {
      AddVertices(old->vertices, old->closed, context.transform);
    } else if (const auto* mtext = AcDbMText::cast(&entity)) {
      AddMText(*mtext, extras, context.transform);
    } else if (AcDbAttributeDefinition::cast(&entity) != nullptr) {
      // Attribute definitions show in their block's INSERTs through the attributes.
      if (context.depth == 0) AddText(entity, extras, context.transform);
    } else if (AcDbText::cast(&entity) != nullptr) {
      if (AcDbAttribute::cast(&entity) && (extras.flags & 1) != 0) return;  // invisible
      AddText(entity, extras, context.transform);
    }
  }

  void AddInsert(const AcDbBlockReference& reference, const Extras& extras,
                 const std::string& layer, int color, const Context& outer) {
    if (outer.depth >= kMaxInsertDepth) return;
    // The block is closed again before its entities open (nested INSERTs open blocks).
    std::vector<AcDbObjectId> ids;
    ScenePoint base;
    {
      AcDbOpened<AcDbBlockTableRecord> block(reference.blockTableRecord(), AcDb::kForRead);
      if (block.status() != Acad::eOk) return;
      ids = block->entityIds();
      const auto found = source_.basePoints.find(os::FoldCase(block->name()));
      if (found != source_.basePoints.end()) base = found->second;
    }

    const double cosR = std::cos(extras.rotation), sinR = std::sin(extras.rotation);
    Affine local;
    local.a = cosR * extras.scaleX;
    local.b = sinR * extras.scaleX;
    local.c = -sinR * extras.scaleY;
    local.d = cosR * extras.scaleY;
    local.tx = reference.position[0] - (local.a * base.x + local.c * base.y);
    local.ty = reference.position[1] - (local.b * base.x + local.d * base.y);

    Context inner;
    inner.transform = local.Then(outer.transform);
    inner.layer = layer;
    inner.color = color;
    inner.depth = outer.depth + 1;
    // The whole block when it fits; else its own entities, each INSERT among them deciding
    // for itself; else its box.
    const BlockCost cost = CostOf(reference.blockTableRecord(), inner.depth);
    if (cost.total <= budget_) {
      for (const AcDbObjectId id : ids) {
        AcDbOpened<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.status() == Acad::eOk) AddEntity(*entity, inner);
      }
    } else if (cost.direct <= budget_) {
      // The block's own entities are held back first, so that INSERTs early in the block
      // cannot leave later ones without even their boxes.
      budget_ -= cost.direct;
      for (const AcDbObjectId id : ids) {
        AcDbOpened<AcDbEntity> entity(id, AcDb::kForRead);
        if (entity.status() != Acad::eOk) continue;
        budget_ += DirectCost(*entity);
        AddEntity(*entity, inner);
      }
    } else {
      AddBox(BoxOf(reference.blockTableRecord(), inner.depth), layer, color, inner.transform);
    }
    // Attributes are placed in the coordinates of the INSERT's owner.
    for (const AcDbObjectId id : reference.attributeIds()) {
      AcDbOpened<AcDbAttribute> attribute(id, AcDb::kForRead);
      if (attribute.status() == Acad::eOk) AddEntity(*attribute, outer);
    }
  }

  // What expanding a block costs; worked out once per block, as deep as INSERTs expand
  // (`depth`: the depth of the block's entities).
  BlockCost CostOf(AcDbObjectId blockId, int depth) {
    const uint32_t key = blockId.asOldId();
    if (const auto found = memo_.costs.find(key); found != memo_.costs.end()) return found->second;
    if (depth > kMaxInsertDepth || memo_.busy[key]) return {};
    memo_.busy[key] = true;
    std::vector<AcDbObjectId> ids;
    {
      AcDbOpened<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
      if (block.status() == Acad::eOk) ids = block->entityIds();
    }
    BlockCost cost;
    std::vector<AcDbObjectId> nested;
    for (const AcDbObjectId id : ids) {
      AcDbOpened<AcDbEntity> entity(id, AcDb::kForRead);
      if (entity.status() != Acad::eOk) continue;
      cost.direct = SaturatingAdd(cost.direct, DirectCost(*entity));
      if (const auto* reference = AcDbBlockReference::cast(entity.get())) {
        nested.push_back(reference->blockTableRecord());
      }
    }
    cost.total = cost.direct;
    for (const AcDbObjectId inner : nested) {
      cost.total = SaturatingAdd(cost.total, CostOf(inner, depth + 1).total);
    }
    memo_.busy[key] = false;
    memo_.costs[key] = cost;
    return cost;
  }

  // What an entity of a block costs by itself: an INSERT its box and its attributes.
  size_t DirectCost(const AcDbEntity& entity) const {
    size_t cost = EntityCost(entity, source_);
    if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      for (const AcDbObjectId id : reference->attributeIds()) {
        AcDbOpened<AcDbAttribute> attribute(id, AcDb::kForRead);
        if (attribute.status() == Acad::eOk) cost = SaturatingAdd(cost, EntityCost(*attribute, source_));
      }
    }
    return cost;
  }

  // The box of what a block draws, in its own coordinates, with the INSERTs inside it
  // taken by their boxes: worked out once per block.
  SceneBox BoxOf(AcDbObjectId blockId, int depth) {
    const uint32_t key = blockId.asOldId();
    if (const auto found = memo_.boxes.find(key); found != memo_.boxes.end()) return found->second;
    if (depth > kMaxInsertDepth || memo_.busy[key]) return {};
    memo_.busy[key] = true;
    std::vector<AcDbObjectId> ids;
    {
      AcDbOpened<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
      if (block.status() == Acad::eOk) ids = block->entityIds();
    }
    // The block drawn on its own, with no budget: every INSERT in it becomes a box.
    DrawingScene alone;
    SceneBuilder builder(alone, source_, memo_, 0);
    Context context;
    context.depth = depth;
    for (const AcDbObjectId id : ids) {
      AcDbOpened<AcDbEntity> entity(id, AcDb::kForRead);
      if (entity.status() == Acad::eOk) builder.AddBoxedEntity(*entity, context);
    }
    SceneBox box;
    for (const SceneItem& item : alone.items_) box.Add(item.box);
    memo_.busy[key] = false;
    memo_.boxes[key] = box;
    return box;
  }

  // An entity of a block whose box is worked out: drawn whatever the budget.
  void AddBoxedEntity(const AcDbEntity& entity, const Context& context) {
    budget_ = std::numeric_limits<size_t>::max();
    if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      budget_ = 0;  // nested blocks count by their boxes
      const Extras extras = ExtrasOf(entity);
      const std::string& layer = EffectiveLayer(entity, context);
      AddInsert(*reference, extras, layer, 7, context);
      return;
    }
    AddEntity(entity, context);
  }

  // The box of a block that was not expanded, as a closed outline on the INSERT's layer
  // in its colour.
  void AddBox(const SceneBox& box, const std::string& layer, int color, const Affine& transform) {
    if (box.IsEmpty()) return;
    ++scene_.boxedInserts_;
    layer_ = LayerIndex(layer, LayerOf(layer));
    rgb_ = AciToRgb(color);
    const ScenePoint corners[4] = {{box.minX, box.minY}, {box.maxX, box.minY},
                                   {box.maxX, box.maxY}, {box.minX, box.maxY}};
    AddPoints(corners, 4, true, transform);
  }

  SceneItem& NewItem(SceneItem::Kind kind) {
    SceneItem& item = scene_.items_.emplace_back();
    item.kind = kind;
    item.rgb = rgb_;
    item.layer = layer_;
    return item;
  }

  void AddPolyline(const std::vector<ScenePoint>& local, bool closed, const Affine& transform) {
    AddPoints(local.data(), local.size(), closed, transform);
  }

  // Points that overflow (a huge INSERT scale of huge coordinates) cannot be drawn: such an
  // item is left out rather than spoiling the extents and the index.
  static bool Finite(const ScenePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

  void AddPoints(const ScenePoint* local, size_t count, bool closed, const Affine& transform) {
    if (count < 2) return;
    for (size_t i = 0; i < count; ++i) {
      if (!Finite(transform.Apply(local[i]))) return;
    }
    SceneItem& item = NewItem(SceneItem::Polyline);
    item.closed = closed;
    item.first = static_cast<uint32_t>(scene_.points_.size());
    item.count = static_cast<uint32_t>(count);
    for (size_t i = 0; i < count; ++i) {
      const ScenePoint world = transform.Apply(local[i]);
      scene_.points_.push_back(world);
      item.box.Add(world);
    }
  }

  // Points along an arc in local coordinates, at most 5 degrees apart: 73 for a full turn
  // at most, which is all an arc can show (more turns draw the same points again).
  static void AppendArcPoints(std::vector<ScenePoint>& out, const ScenePoint& center,
                              double radius, double start, double sweep) {
    if (!std::isfinite(sweep)) return;
    sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
    const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 36))));
    for (int i = 0; i <= steps; ++i) {
      const double angle = start + sweep * i / steps;
      out.push_back({center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)});
    }
  }

  void AddArc(const ScenePoint& center, double radius, double start, double sweep,
              const Affine& transform) {
    if (!(radius > 0) || !Finite(transform.Apply(center)) ||
        !std::isfinite(radius * transform.LengthScale() + std::abs(center.x) + std::abs(center.y))) {
      return;
    }
    if (!transform.Uniform()) {  // an ellipse in the drawing: kept as points
      std::vector<ScenePoint> local;
      AppendArcPoints(local, center, radius, start, sweep);
      AddPolyline(local, false, transform);
      return;
    }
    SceneArc arc;
    arc.center = transform.Apply(center);
    arc.radius = radius * transform.LengthScale();
    const bool mirrored = transform.a * transform.d - transform.b * transform.c < 0;
    arc.start = mirrored ? transform.Rotation() - start - sweep : start + transform.Rotation();
    arc.sweep = sweep;
    SceneItem& item = NewItem(SceneItem::Arc);
    item.first = static_cast<uint32_t>(scene_.arcs_.size());
    if (sweep >= 2 * kPi - 1e-12) {
      item.box.Add(ScenePoint{arc.center.x - arc.radius, arc.center.y - arc.radius});
      item.box.Add(ScenePoint{arc.center.x + arc.radius, arc.center.y + arc.radius});
    } else {
      // The end points, and the quadrant points the arc passes.
      auto at = [&](double angle) {
        return ScenePoint{arc.center.x + arc.radius * std::cos(angle),
                          arc.center.y + arc.radius * std::sin(angle)};
      };
      item.box.Add(at(arc.start));
      item.box.Add(at(arc.start + arc.sweep));
      for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const double angle = quadrant * kPi / 2;
        if (OnSweep(angle, arc.start, arc.sweep)) item.box.Add(at(angle));
      }
    }
    scene_.arcs_.push_back(arc);
  }

  // The segments of an LWPOLYLINE or 2D POLYLINE, arcs where a vertex has a bulge.
  void AddVertices(const std::vector<AcDbPolyline::Vertex>& vertices, bool closed, const Affine& transform) {
    if (vertices.size() < 2) return;
    std::vector<ScenePoint> local;
    const size_t segments = closed ? vertices.size() : vertices.size() - 1;
    local.push_back({vertices[0].x, vertices[0].y});
    for (size_t i = 0; i < segments; ++i) {
      const auto& from = vertices[i];
      const auto& to = vertices[(i + 1) % vertices.size()];
      if (from.bulge != 0) AppendBulge(local, from, to);
      local.push_back({to.x, to.y});
    }
    AddPolyline(local, false, transform);
  }

  // The inner points of the arc a bulge makes between two vertices.
  static void AppendBulge(std::vector<ScenePoint>& out, const AcDbPolyline::Vertex& from,
                          const AcDbPolyline::Vertex& to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double chord = std::hypot(dx, dy);
    if (chord == 0) return;
    const double sweep = 4 * std::atan(from.bulge);
    const double radius = chord / (2 * std::sin(std::abs(sweep) / 2));
    // The centre lies on the chord's perpendicular, on the left for a positive bulge.
    const double sagittaToCenter = radius * std::cos(std::abs(sweep) / 2);
    const double side = from.bulge > 0 ? 1 : -1;
    const ScenePoint mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    const ScenePoint center{mid.x - side * dy / chord * sagittaToCenter,
                            mid.y + side * dx / chord * sagittaToCenter};
    const double start = std::atan2(from.y - center.y, from.x - center.x);
    std::vector<ScenePoint> arc;
    AppendArcPoints(arc, center, radius, start, sweep);
    if (arc.size() < 2) return;
    out.insert(out.end(), arc.begin() + 1, arc.end() - 1);
  }

  void PushText(SceneText text, const std::vector<std::string>& lines, const Affine& transform) {
    if (lines.empty()) return;
    text.at = transform.Apply(text.at);
    text.height *= transform.LengthScale();
    text.rotation += transform.Rotation();
    const SceneBox box = EstimatedTextBox(text, lines);
    if (!Finite({box.minX, box.minY}) || !Finite({box.maxX, box.maxY})) return;
    // Line starts are 32-bit offsets: a text that would pass them is left out.
    const size_t count = std::min<size_t>(lines.size(), kMaxTextLines);
    size_t letters = scene_.characters_.size();
    for (size_t i = 0; i < count; ++i) letters += lines[i].size();
    if (letters > std::numeric_limits<uint32_t>::max()) return;
    SceneItem& item = NewItem(SceneItem::Text);
    item.first = static_cast<uint32_t>(scene_.texts_.size());
    item.box = box;
    text.firstLine = static_cast<uint32_t>(scene_.lineStarts_.size() - 1);
    text.lineCount = static_cast<uint32_t>(count) & kMaxTextLines;
    for (size_t i = 0; i < count; ++i) {
      scene_.characters_ += lines[i];
      scene_.lineStarts_.push_back(static_cast<uint32_t>(scene_.characters_.size()));
    }
    scene_.texts_.push_back(text);
  }

  void AddText(const AcDbEntity& entity, const Extras& extras, const Affine& transform) {
    const auto* source = AcDbText::cast(&entity);
    std::string content = source->text();
    if (const auto* definition = AcDbAttributeDefinition::cast(&entity)) {
      content = definition->tagName();
    }
    content = PlainText(content);
    if (content.empty()) return;
    SceneText text;
    text.at = {source->position[0], source->position[1]};
    text.height = source->height > 0 ? source->height : 2.5;
    text.rotation = extras.rotation;
    // Aligned and fit texts (3, 5) are placed by their first point; middle (4) is centred.
    const int h = extras.hAlign;
    text.hAlign = static_cast<uint32_t>(h == 1 || h == 2 ? h : h == 4 ? 1 : 0) & 3;
    text.vAlign = static_cast<uint32_t>(h == 4 ? 2 : std::clamp(extras.vAlign, 0, 3)) & 3;
    if ((text.hAlign != 0 || text.vAlign != 0) && extras.hasAlignPoint) {
      text.at = extras.alignPoint;
    }
    lines_.assign(1, std::move(content));
    PushText(text, lines_, transform);
  }

  void AddMText(const AcDbMText& mtext, const Extras& extras, const Affine& transform) {
    SceneText text;
    text.at = {mtext.location().x, mtext.location().y};
    text.height = mtext.textHeight() > 0 ? mtext.textHeight() : 2.5;
    text.rotation = extras.rotation;
    // Attachment 1 to 9: top, middle, bottom rows of left, centre, right.
    const int attachment = std::clamp(extras.attachment, 1, 9);
    text.hAlign = static_cast<uint32_t>((attachment - 1) % 3) & 3;
    text.vAlign = static_cast<uint32_t>(3 - (attachment - 1) / 3) & 3;  // top 3, middle 2, bottom 1
    PushText(text, PlainMTextLines(mtext.contents()), transform);
  }

  DrawingScene& scene_;
  const SourceIndex& source_;
  BlockMemo& memo_;
  size_t budget_;  // what INSERTs may still expand, in bytes of the scene
  mutable std::string lastLayerName_;
  mutable const Layer* lastLayer_ = nullptr;
  std::vector<std::string> lines_;  // a TEXT's line, kept to reuse its storage
  uint32_t rgb_ = 0xFFFFFF;
  uint32_t layer_ = 0;
  std::unordered_map<std::string, uint32_t> layerIndexes_;
  std::string lastIndexName_;
  uint32_t lastIndex_ = 0;
};

DrawingScene DrawingScene::Build(AcDbDatabase& db, const dxf::Drawing* source) {
  SourceIndex index;
  size_t budget = kMinimumBudget;
  if (source != nullptr && source->database() == &db) {
    index.Read(*source);
    const std::vector<dxf::Record>& records = source->document().records();
    const size_t fileBytes = records.empty() ? 0 : records.back().end;
    budget = std::max(budget, fileBytes * kBudgetPerFileByte);
  }
  DrawingScene scene;
  index.ReadLayers(db);
  BlockMemo memo;
  SceneBuilder(scene, index, memo, budget).AddModelSpace(db);
  scene.UpdateShownBoxes();
  scene.BuildIndex();
  return scene;
}

// ---- Index and queries

bool DrawingScene::SetLayerOff(const std::string& name, bool off) {
  for (Layer& layer : layers_) {
    if (!os::EqualsNoCase(layer.name, name)) continue;
    if (layer.off != off) {
      layer.off = off;
      UpdateShownBoxes();
    }
    return true;
  }
  return false;
}

void DrawingScene::UpdateShownBoxes() {
  extents_ = SceneBox{};
  for (const SceneItem& item : items_) {
    if (IsShown(item)) extents_.Add(item.box);
  }
}

SceneBox DrawingScene::ShownBox(uint32_t entity) const {
  SceneBox box;
  const uint32_t end = entity + 1 < firstItems_.size() ? firstItems_[entity + 1]
                                                       : static_cast<uint32_t>(items_.size());
  for (uint32_t i = firstItems_[entity]; i < end; ++i) {
    if (IsShown(items_[i])) box.Add(items_[i].box);
  }
  return box;
}

uint32_t DrawingScene::EntityOfItem(uint32_t item) const {
  const auto after = std::upper_bound(firstItems_.begin(), firstItems_.end(), item);
  return static_cast<uint32_t>(after - firstItems_.begin()) - 1;
}

void DrawingScene::AddHandle(uint64_t handle) {
  const auto high = static_cast<uint32_t>(handle >> 32);
  if (high != 0 && handleHighs_.empty()) handleHighs_.assign(handleLows_.size(), 0);
  handleLows_.push_back(static_cast<uint32_t>(handle));
  if (!handleHighs_.empty()) handleHighs_.push_back(high);
}

uint64_t DrawingScene::HandleOf(uint32_t entity) const {
  const uint64_t high = handleHighs_.empty() ? 0 : handleHighs_[entity];
  return high << 32 | handleLows_[entity];
}

size_t SceneEntities::size() const { return scene_->handleLows_.size(); }

SceneEntity SceneEntities::operator[](size_t index) const {
  const DrawingScene& scene = *scene_;
  SceneEntity entity;
  entity.handle = scene.HandleOf(static_cast<uint32_t>(index));
  entity.firstItem = scene.firstItems_[index];
  const uint32_t end = index + 1 < scene.firstItems_.size() ? scene.firstItems_[index + 1]
                                                            : static_cast<uint32_t>(scene.items_.size());
  entity.itemCount = end - entity.firstItem;
  entity.box = scene.ShownBox(static_cast<uint32_t>(index));
  return entity;
}

bool DrawingScene::CellRange(const SceneBox& box, int& x0, int& x1, int& y0, int& y1) const {
  auto column = [&](double x) {
    return std::clamp(static_cast<int>((x - gridBox_.minX) / cellWidth_), 0, columns_ - 1);
  };
  auto row = [&](double y) {
    return std::clamp(static_cast<int>((y - gridBox_.minY) / cellHeight_), 0, rows_ - 1);
  };
  x0 = column(box.minX);
  x1 = column(box.maxX);
  y0 = row(box.minY);
  y1 = row(box.maxY);
  constexpr long kWideCells = 64;
  return static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) <= kWideCells;
}

void DrawingScene::BuildIndex() {
  if (items_.empty()) return;
  const int side = std::clamp(static_cast<int>(std::sqrt(items_.size() / 16.0)), 1, 512);
  columns_ = rows_ = side;
  cellWidth_ = std::max(gridBox_.Width() / columns_, 1e-9);
  cellHeight_ = std::max(gridBox_.Height() / rows_, 1e-9);
  // Two passes: count the items of each cell, then place them.
  const size_t cells = static_cast<size_t>(columns_) * rows_;
  cellStart_.assign(cells + 1, 0);
  auto forEachCell = [&](auto visit) {
    for (uint32_t i = 0; i < items_.size(); ++i) {
      int x0, x1, y0, y1;
      if (!CellRange(items_[i].box, x0, x1, y0, y1)) {
        visit(i, cells);  // kept apart
        continue;
      }
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) visit(i, static_cast<size_t>(y) * columns_ + x);
      }
    }
  };
  forEachCell([&](uint32_t, size_t cell) {
    if (cell < cells) ++cellStart_[cell + 1];
  });
  for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.resize(cellStart_[cells]);
  std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  forEachCell([&](uint32_t item, size_t cell) {
    if (cell < cells) {
      cellItems_[fill[cell]++] = item;
    } else {
      wide_.push_back(item);
    }
  });
}

size_t DrawingScene::ShownItemCount() const {
  return static_cast<size_t>(std::count_if(items_.begin(), items_.end(),
                                           [&](const SceneItem& item) { return IsShown(item); }));
}

std::vector<uint32_t> DrawingScene::ItemsIn(const SceneBox& area) const {
  std::vector<uint32_t> found;
  if (items_.empty() || !area.Intersects(gridBox_)) return found;
  if (ShowsAllOf(area)) {  // everything: no need to ask the grid
    found.reserve(items_.size());
    for (uint32_t i = 0; i < items_.size(); ++i) {
      if (IsShown(items_[i])) found.push_back(i);
    }
    return found;
  }
  int x0, x1, y0, y1;
  CellRange(area, x0, x1, y0, y1);
  // An area over a large part of the grid: one pass over the items in order is cheaper than
  // visiting their cells (each item in every cell it meets), marking and sorting.
  const size_t areaCells = static_cast<size_t>(x1 - x0 + 1) * (y1 - y0 + 1);
  if (4 * areaCells >= static_cast<size_t>(columns_) * rows_) {
    for (uint32_t i = 0; i < items_.size(); ++i) {
      if (IsShown(items_[i]) && items_[i].box.Intersects(area)) found.push_back(i);
    }
    return found;
  }
  // The marks are made on the first search that needs them: a view at its extents never does.
  if (stamps_.size() != items_.size()) {
    stamps_.assign(items_.size(), 0);
    stamp_ = 0;
  }
  if (++stamp_ == 0) {
    std::fill(stamps_.begin(), stamps_.end(), 0);
    stamp_ = 1;
  }
  auto take = [&](uint32_t i) {
    if (stamps_[i] == stamp_) return;
    stamps_[i] = stamp_;
    if (IsShown(items_[i]) && items_[i].box.Intersects(area)) found.push_back(i);
  };
  for (const uint32_t i : wide_) take(i);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const size_t cell = static_cast<size_t>(y) * columns_ + x;
      for (uint32_t k = cellStart_[cell]; k < cellStart_[cell + 1]; ++k) take(cellItems_[k]);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

double SegmentDistance(const ScenePoint& p, const ScenePoint& a, const ScenePoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool SegmentMeetsBox(ScenePoint a, ScenePoint b, const SceneBox& box) {
  // Liang-Barsky clipping of the segment against the box.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

double DrawingScene::Distance(const SceneItem& item, const ScenePoint& at) const {
  switch (item.kind) {
    case SceneItem::Polyline: {
      double best = std::numeric_limits<double>::infinity();
      const uint32_t end = item.first + item.count;
      for (uint32_t i = item.first + 1; i < end; ++i) {
        best = std::min(best, SegmentDistance(at, points_[i - 1], points_[i]));
      }
      if (item.closed) best = std::min(best, SegmentDistance(at, points_[end - 1], points_[item.first]));
      return best;
    }
    case SceneItem::Arc: {
      const SceneArc& arc = arcs_[item.first];
      const double angle = std::atan2(at.y - arc.center.y, at.x - arc.center.x);
      if (OnSweep(angle, arc.start, arc.sweep)) {
        return std::abs(std::hypot(at.x - arc.center.x, at.y - arc.center.y) - arc.radius);
      }
      const ScenePoint a{arc.center.x + arc.radius * std::cos(arc.start),
                         arc.center.y + arc.radius * std::sin(arc.start)};
      const double end = arc.start + arc.sweep;
      const ScenePoint b{arc.center.x + arc.radius * std::cos(end),
                         arc.center.y + arc.radius * std::sin(end)};
      return std::min(std::hypot(at.x - a.x, at.y - a.y), std::hypot(at.x - b.x, at.y - b.y));
    }
    case SceneItem::Text: {
      const SceneBox& box = item.box;
      const double dx = std::max({box.minX - at.x, 0.0, at.x - box.maxX});
      const double dy = std::max({box.minY - at.y, 0.0, at.y - box.maxY});
      return std::hypot(dx, dy);
    }
  }
  return std::numeric_limits<double>::infinity();
}

bool DrawingScene::Meets(const SceneItem& item, const SceneBox& area) const {
  if (!item.box.Intersects(area)) return false;
  if (area.Contains(item.box)) return true;
  switch (item.kind) {
    case SceneItem::Polyline: {
      const uint32_t end = item.first + item.count;
      for (uint32_t i = item.first + 1; i < end; ++i) {
        if (SegmentMeetsBox(points_[i - 1], points_[i], area)) return true;
      }
      return item.closed && SegmentMeetsBox(points_[end - 1], points_[item.first], area);
    }
    case SceneItem::Arc: {
      std::vector<ScenePoint> along;
      const SceneArc& arc = arcs_[item.first];
      const int steps = std::max(2, static_cast<int>(std::ceil(arc.sweep / (kPi / 36))));
      ScenePoint last{arc.center.x + arc.radius * std::cos(arc.start),
                      arc.center.y + arc.radius * std::sin(arc.start)};
      for (int i = 1; i <= steps; ++i) {
        const double angle = arc.start + arc.sweep * i / steps;
        const ScenePoint next{arc.center.x + arc.radius * std::cos(angle),
                              arc.center.y + arc.radius * std::sin(angle)};
        if (SegmentMeetsBox(last, next, area)) return true;
        last = next;
      }
      return false;
    }
    case SceneItem::Text:
      return true;
  }
  return false;
}

std::optional<uint32_t> DrawingScene::EntityAt(const ScenePoint& at, double tolerance) const {
  SceneBox area;
  area.Add(ScenePoint{at.x - tolerance, at.y - tolerance});
  area.Add(ScenePoint{at.x + tolerance, at.y + tolerance});
  std::optional<uint32_t> best;
  double bestDistance = tolerance;
  for (const uint32_t i : ItemsIn(area)) {
    const double distance = Distance(items_[i], at);
    if (distance <= bestDistance) {  // later items win ties: they are drawn on top
      bestDistance = distance;
      best = EntityOfItem(i);
    }
  }
  return best;
}

std::vector<uint32_t> DrawingScene::EntitiesIn(const SceneBox& area, bool crossing) const {
  std::vector<uint32_t> found;
  if (crossing) {
    for (const uint32_t i : ItemsIn(area)) {
      const uint32_t entity = EntityOfItem(i);
      if ((found.empty() || found.back() != entity) && Meets(items_[i], area)) {
        if (std::find(found.begin(), found.end(), entity) == found.end()) found.push_back(entity);
      }
    }
  } else {
    for (uint32_t e = 0; e < handleLows_.size(); ++e) {
      if (area.Contains(ShownBox(e))) found.push_back(e);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<uint32_t> DrawingScene::EntityOfHandle(uint64_t handle) const {
  for (uint32_t e = 0; e < handleLows_.size(); ++e) {
    if (HandleOf(e) == handle) return e;
  }
  return std::nullopt;
}

// ---- Texts

namespace {

// The special characters of TEXT and MTEXT: %%c diameter, %%d degree, %%p plus-minus,
// %%% a percent sign; other %% codes (underline, overline) are dropped.
std::string ReplacePercentCodes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "%%") != 0 || i + 2 >= text.size()) {
      out += text[i];
      continue;
    }
    const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
    if (code == 'c') out += "\xC3\x98";
    else if (code == 'd') out += "\xC2\xB0";
    else if (code == 'p') out += "\xC2\xB1";
    else if (code == '%') out += '%';
    i += 2;
  }
  return out;
}

}  // namespace

std::string PlainText(const std::string& text) { return ReplacePercentCodes(text); }

std::vector<std::string> PlainMTextLines(const std::string& contents) {
  std::vector<std::string> lines(1);
  const std::string text = ReplacePercentCodes(contents);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 >= text.size()) {
      lines.back() += c;
      continue;
    }
    const char code = text[++i];
    switch (code) {
      case 'P': lines.emplace_back(); break;
      case '~': lines.back() += ' '; break;
      case '\\': case '{': case '}': lines.back() += code; break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;  // on/off switches
      case 'S': {  // stacked "a^b;" or "a/b;" or "a#b;"
        const size_t end = text.find(';', i + 1);
        std::string stacked = text.substr(i + 1, end == std::string::npos ? std::string::npos
                                                                          : end - i - 1);
        std::replace(stacked.begin(), stacked.end(), '^', '/');
        std::replace(stacked.begin(), stacked.end(), '#', '/');
        lines.back() += stacked;
        i = end == std::string::npos ? text.size() : end;
        break;
      }
      default: {  // a code with a value up to ';' (\f, \H, \C, \W, \Q, \T, \A, ...)
        const size_t end = text.find(';', i + 1);
        i = end == std::string::npos ? text.size() : end;
        break;
      }
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

SceneBox EstimatedTextBox(const SceneText& text, const std::vector<std::string>& lines) {
  size_t longest = 0;
  for (const std::string& line : lines) {
    size_t letters = 0;
    for (const unsigned char c : line) letters += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
    longest = std::max(longest, letters);
  }
  const double lineStep = text.height * 5.0 / 3.0;
  const double width = text.height * kTextAdvance * static_cast<double>(longest);
  const double height = text.height + lineStep * static_cast<double>(lines.size() - 1);
  // The block of lines in the text's own frame: x right, y up, origin at the anchor.
  const double left = text.hAlign == 1 ? -width / 2 : text.hAlign == 2 ? -width : 0;
  // The top edge of the block: at the anchor (top), half-way (middle), a block's height
  // above it (bottom), or a letter's height above it (baseline of the first line).
  const double top = text.vAlign == 3   ? 0
                     : text.vAlign == 2 ? height / 2
                     : text.vAlign == 1 ? height
                                        : text.height;
  const double c = std::cos(text.rotation), s = std::sin(text.rotation);
  SceneBox box;
  for (const ScenePoint corner : {ScenePoint{left, top}, ScenePoint{left + width, top},
                                  ScenePoint{left, top - height},
                                  ScenePoint{left + width, top - height}}) {
    box.Add(ScenePoint{text.at.x + c * corner.x - s * corner.y, text.at.y + s * corner.x + c * corner.y});
  }
  return box;
}

}  // namespace cadhost
