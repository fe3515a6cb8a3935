#include "dxf_object_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "cad/dbdict.h"
#include "cad/dblayer.h"
#include "cad/dxf/text_format.h"

namespace dxf {

void RecordGroups::Read(std::string_view recordText, int firstLine) {
  tokens_.clear();
  DxfTokenizer tokens(recordText, 0, firstLine);
  DxfToken token;
  while (tokens.Next(token)) tokens_.push_back(token);
  Finish();
}

void RecordGroups::Finish() {
  first_.fill(0);
  ownEnd_ = tokens_.size();
  for (size_t i = 1; i < tokens_.size(); ++i) {
    const int code = tokens_[i].code;
    if (code == 101 || code >= 1000) {
      ownEnd_ = i;
      break;
    }
    if (code < kIndexedCodes && first_[code] == 0) first_[code] = static_cast<uint32_t>(i);
  }
}

const DxfToken* RecordGroups::First(int code) const {
  if (code >= 0 && code < kIndexedCodes) return first_[code] != 0 ? &tokens_[first_[code]] : nullptr;
  for (size_t i = 1; i < ownEnd_; ++i) {
    if (tokens_[i].code == code) return &tokens_[i];
  }
  return nullptr;
}

// Returns the index behind the match, not of it; this equals the token count when the marker is
// the last token. Unlike First, it searches the whole record, past ownEnd_ as well.
size_t RecordGroups::After(int code, std::string_view value) const {
  for (size_t i = 1; i < tokens_.size(); ++i) {
    if (tokens_[i].code == code && tokens_[i].trimmed() == value) return i + 1;
  }
  return std::string::npos;
}

double RealOf(const DxfToken& token) {
  const std::optional<double> value = ParseReal(token.value);
  // A DXF group has its code on one line and its value on the next, so the error points one line
  // past token.line.
  if (!value) {
    throw DxfError(token.line + 1, "ungültige Zahl \"" + Printable(token.value) + "\" (Gruppe " +
                                       std::to_string(token.code) + ")");
  }
  return *value;
}

int64_t IntegerOf(const DxfToken& token) {
  const std::optional<int64_t> value = ParseInteger(token.value);
  if (!value) {
    throw DxfError(token.line + 1, "ungültige Ganzzahl \"" + Printable(token.value) +
                                       "\" (Gruppe " + std::to_string(token.code) + ")");
  }
  return *value;
}

// These records belong to a preceding entity: attributes to an insert, vertices to a polyline, and
// SEQEND closes such a sequence.
bool IsChildEntity(std::string_view type) {
  return type == "ATTRIB" || type == "SEQEND" || type == "VERTEX";
}

// True for records that stand as entities of their own within the ENTITIES or BLOCKS section.
// Block delimiters, section and table markers and child entities are excluded.
bool IsMainEntityRecord(const Record& record) {
  if (record.section != Section::Entities && record.section != Section::Blocks) return false;
  const std::string_view type = record.type();
  return !IsChildEntity(type) && type != "BLOCK" && type != "ENDBLK" && type != "SECTION" &&
         type != "ENDSEC" && type != "ENDTAB" && type != "EOF";
}

bool IsStructure(std::string_view type) {
  return type == "SECTION" || type == "ENDSEC" || type == "EOF" || type == "ENDTAB";
}

std::unique_ptr<AcDbObject> NewTableRecord(std::string_view type) {
  if (type == "BLOCK_RECORD") return std::make_unique<AcDbBlockTableRecord>();
  if (type == "LAYER") return std::make_unique<AcDbLayerTableRecord>();
  return std::make_unique<AcDbSymbolTableRecord>();
}

std::unique_ptr<AcDbObject> NewPlainObject(std::string_view type) {
  if (type == "DICTIONARY") return std::make_unique<AcDbDictionary>();
  if (type == "XRECORD") return std::make_unique<AcDbXrecord>();
  return std::make_unique<AcDbUnmodeledObject>();
}

std::unique_ptr<AcDbObject> NewEntity(std::string_view type, const RecordGroups& groups) {
  if (type == "INSERT") {
    const DxfToken* columns = groups.First(70);
    const DxfToken* rows = groups.First(71);
    const bool repeated = (columns && IntegerOf(*columns) > 1) || (rows && IntegerOf(*rows) > 1);
    if (repeated) return std::make_unique<AcDbMInsertBlock>();
    return std::make_unique<AcDbBlockReference>();
  }
  if (type == "ATTRIB") return std::make_unique<AcDbAttribute>();
  if (type == "ATTDEF") return std::make_unique<AcDbAttributeDefinition>();
  if (type == "TEXT") return std::make_unique<AcDbText>();
  if (type == "LINE") return std::make_unique<AcDbLine>();
  if (type == "CIRCLE") return std::make_unique<AcDbCircle>();
  if (type == "ARC") return std::make_unique<AcDbArc>();
  if (type == "LWPOLYLINE") return std::make_unique<AcDbPolyline>();
  if (type == "MTEXT") return std::make_unique<AcDbMText>();
  return std::make_unique<AcDbUnmodeledEntity>();
}


bool IsExtendedDataCode(int code) { return code >= 1000; }

// Group codes whose value is a string. FillXrecord relies on this to decide which values are
// decoded as text.
bool IsTextCode(int code) {
  return (code >= 1 && code <= 9) || (code >= 300 && code <= 309) ||
         (code >= 410 && code <= 419) || (code >= 430 && code <= 439) ||
         (code >= 470 && code <= 479) || code == 999 || (code >= 1000 && code <= 1009);
}

namespace {

// The y and z codes follow from the x code: 11 reads 11, 21 and 31. A missing coordinate keeps the
// value a new point has, while a malformed one throws.
AcGePoint3d PointOf(const RecordGroups& groups, int xCode) {
  AcGePoint3d point;
  if (const DxfToken* x = groups.First(xCode)) point.x = RealOf(*x);
  if (const DxfToken* y = groups.First(xCode + 10)) point.y = RealOf(*y);
  if (const DxfToken* z = groups.First(xCode + 20)) point.z = RealOf(*z);
  return point;
}

// The fallback covers only a missing group; a group that is present but no number still throws
// through RealOf.
double RealOr(const RecordGroups& groups, int code, double fallback) {
  const DxfToken* token = groups.First(code);
  return token ? RealOf(*token) : fallback;
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Display values are read leniently, as other programs write them: a group that is no
// number leaves the default rather than refusing the drawing.
double DisplayReal(const DxfToken* token, double fallback) {
  return token ? ParseReal(token->value).value_or(fallback) : fallback;
}

// Values beyond the range of int are held at its ends.
int DisplayInteger(const DxfToken* token, int fallback) {
  if (token == nullptr) return fallback;
  const std::optional<int64_t> value = ParseInteger(token->value);
  if (!value) return fallback;
  return static_cast<int>(std::clamp<int64_t>(*value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

AcDbTextPlacement TextPlacementOf(const RecordGroups& groups, bool attribute) {
  AcDbTextPlacement placement;
  placement.rotation = Radians(DisplayReal(groups.First(50), 0));
  placement.hAlign = DisplayInteger(groups.First(72), 0);
  // Vertical alignment is in group 74 for attributes and their definitions, since group 73 has
  // another meaning there; plain text uses 73.
  placement.vAlign = DisplayInteger(groups.First(attribute ? 74 : 73), 0);
  placement.flags = DisplayInteger(groups.First(70), 0);
  if (const DxfToken* x = groups.First(11)) {
    placement.hasAlignPoint = true;
    placement.alignX = DisplayReal(x, 0);
    placement.alignY = DisplayReal(groups.First(21), 0);
  }
  return placement;
}

AcDbMTextPlacement MTextPlacementOf(const RecordGroups& groups) {
  AcDbMTextPlacement placement;
  placement.attachment = DisplayInteger(groups.First(71), 1);
  // A direction vector in groups 11 and 21 takes precedence over the angle in group 50. For
  // example, (0, 1) gives atan2(1, 0), a quarter turn. The vector yields radians directly, whereas
  // group 50 is in degrees and has to be converted.
  if (const DxfToken* x = groups.First(11)) {
    placement.rotation = std::atan2(DisplayReal(groups.First(21), 0), DisplayReal(x, 1));
  } else {
    placement.rotation = Radians(DisplayReal(groups.First(50), 0));
  }
  return placement;
}

// The handle of the BOM row that a part reference names: the first group 1005 of its
// extended data of application AcDbBlockReference::kPartReferenceApp; 0 without one.
uint64_t PartReferenceRowOf(const RecordGroups& groups) {
  const std::vector<DxfToken>& all = groups.all();
  bool inApp = false;
  for (size_t i = groups.ownEnd(); i < all.size(); ++i) {
    // Each group 1001 opens the data of another application, so a 1005 that follows a different
    // name is passed over.
    if (all[i].code == 1001) {
      inApp = all[i].trimmed() == AcDbBlockReference::kPartReferenceApp;
    } else if (inApp && all[i].code == 1005) {
      // The first 1005 of the application decides, even if it can't be parsed; the result is then
      // 0, as if there were no reference.
      return ParseHandle(all[i].value).value_or(0);
    }
  }
  return 0;
}

}  // namespace

void ObjectLoader::SetType(AcDbObject& object, std::string_view type) {
  if (auto* entity = AcDbUnmodeledEntity::cast(&object)) entity->type_ = std::string(type);
  if (auto* other = AcDbUnmodeledObject::cast(&object)) other->type_ = std::string(type);
}

void ObjectLoader::SetEntries(AcDbDictionary& dictionary,
                              std::vector<AcDbDictionary::Entry> entries) {
  dictionary.entries_ = std::move(entries);
}

// Index of the first data group of an Xrecord. The group 280 directly behind the marker is a
// setting of the record and is skipped; a later 280 is data. With the marker at index 3 and a 280
// at 4, data starts at 5. Without the marker the token count is returned, so that the caller's
// loop doesn't run.
size_t ObjectLoader::XrecordDataStart(const RecordGroups& groups) {
  size_t start = groups.After(100, "AcDbXrecord");
  if (start == std::string::npos) return groups.all().size();
  if (start < groups.all().size() && groups.all()[start].code == 280) ++start;
  return start;
}

void ObjectLoader::FillEntity(AcDbEntity& entity, const RecordGroups& groups) const {
  if (const DxfToken* layer = groups.First(8)) entity.setLayer(Text(*layer));
  // Without group 62 the colour is 256, which means "by layer" in DXF. Clamping comes before the
  // narrowing cast, so 40000 becomes 32767 instead of wrapping to a negative number.
  entity.color_ = static_cast<int16_t>(std::clamp(DisplayInteger(groups.First(62), 256), -32767, 32767));
}

void ObjectLoader::FillText(AcDbText& text, const RecordGroups& groups) const {
  const AcGePoint3d position = PointOf(groups, 10);
  text.position[0] = position.x;
  text.position[1] = position.y;
  text.position[2] = position.z;
  text.height = RealOr(groups, 40, text.height);
  if (const DxfToken* value = groups.First(1)) text.setTextString(Text(*value));
  // An attribute is no attribute definition: both derive from the text alone.
  auto* attribute = AcDbAttribute::cast(&text);
  auto* definition = attribute ? nullptr : AcDbAttributeDefinition::cast(&text);
  text.placement_.set(TextPlacementOf(groups, attribute || definition));
  if (attribute) {
    if (const DxfToken* tag = groups.First(2)) attribute->setTag(Text(*tag));
  }
  if (definition) {
    if (const DxfToken* tag = groups.First(2)) definition->setTag(Text(*tag));
    if (const DxfToken* prompt = groups.First(3)) definition->setPrompt(Text(*prompt));
  }
}

// Layer states as other programs write them: a colour outside 1..255 or a group that is no
// number leaves the default rather than refusing the drawing.
void ObjectLoader::FillLayer(AcDbLayerTableRecord& layer, const RecordGroups& groups) const {
  if (const DxfToken* color = groups.First(62)) {
    const int64_t value = ParseInteger(color->value).value_or(7);
    // The sign carries the on/off state and the magnitude the colour: -3 is a layer switched off
    // with colour 3. A value of 0 or 300 gives colour 7.
    layer.off_ = value < 0;
    // Unsigned, so that the most negative value has a magnitude too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    layer.color_ = magnitude >= 1 && magnitude <= 255 ? static_cast<int>(magnitude) : 7;
  }
  if (const DxfToken* flags = groups.First(70)) {
    const int64_t value = ParseInteger(flags->value).value_or(0);
    // Group 70 is a bit field: 1 is frozen, 4 is locked, so 5 sets both. Other bits are ignored.
    layer.frozen_ = (value & 1) != 0;
    layer.locked_ = (value & 4) != 0;
  }
}

void ObjectLoader::FillXrecord(AcDbXrecord& xrecord, const RecordGroups& groups) const {
  const std::vector<DxfToken>& all = groups.all();
  // Extended data (codes from 1000 on) ends the data: it belongs to the record, not to
  // the application's groups.
  for (size_t i = XrecordDataStart(groups); i < all.size() && !IsExtendedDataCode(all[i].code); ++i) {
    const DxfToken& token = all[i];
    // Only text codes are decoded. Numbers and handles are kept as trimmed strings without being
    // parsed, so a malformed one doesn't throw here.
    xrecord.data_.push_back(
        DxfGroup{token.code, IsTextCode(token.code) ? Text(token) : std::string(token.trimmed())});
  }
}

void ObjectLoader::FillShape(AcDbObject& object, const RecordGroups& groups) const {
  // This check stands outside the chain below, so that an object which casts to both arc and
  // circle also gets its centre and radius. Missing angles give a full circle, 0 to 360 degrees.
  if (auto* arc = AcDbArc::cast(&object)) {
    arc->startAngle_ = Radians(RealOr(groups, 50, 0));
    arc->endAngle_ = Radians(RealOr(groups, 51, 360));
  }
  if (auto* circle = AcDbCircle::cast(&object)) {
    circle->center_ = PointOf(groups, 10);
    circle->radius_ = RealOr(groups, 40, 0);
  } else if (auto* line = AcDbLine::cast(&object)) {
    line->start_ = PointOf(groups, 10);
    line->end_ = PointOf(groups, 11);
  } else if (auto* mtext = AcDbMText::cast(&object)) {
    mtext->location_ = PointOf(groups, 10);
    mtext->height_ = RealOr(groups, 40, 0);
    mtext->width_ = RealOr(groups, 41, 0);
    mtext->placement_.set(MTextPlacementOf(groups));
    std::string contents;
    // Long contents are split into chunks: any number of groups 3, then the remainder in group 1.
    // They are joined in file order, and group 1 ends the text.
    for (size_t i = 1; i < groups.ownEnd(); ++i) {
      const DxfToken& token = groups.all()[i];
      if (token.code == 3 || token.code == 1) contents += Text(token);
      if (token.code == 1) break;
    }
    mtext->contents_ = std::move(contents);
  } else if (auto* polyline = AcDbPolyline::cast(&object)) {
    if (const DxfToken* flags = groups.First(70)) polyline->closed_ = (IntegerOf(*flags) & 1) != 0;
    polyline->elevation_ = RealOr(groups, 38, 0);
    for (size_t i = 1; i < groups.ownEnd(); ++i) {
      const DxfToken& token = groups.all()[i];
      // Vertices have no count or index here; each group 10 opens a new one, and the 20 and 42
      // that follow belong to it. The sequence 10=0, 20=0, 42=1, 10=5, 20=0 gives two vertices,
      // the first with bulge 1. File order therefore matters, and First can't be used.
      if (token.code == 10) polyline->vertices_.push_back({RealOf(token), 0, 0});
      // Until the first group 10 there is no vertex to write to, and back() on an empty vector
      // would be undefined.
      if (polyline->vertices_.empty()) continue;
      if (token.code == 20) polyline->vertices_.back().y = RealOf(token);
      if (token.code == 42) polyline->vertices_.back().bulge = RealOf(token);
    }
  }
}

void ObjectLoader::Fill(AcDbObject& object, const RecordGroups& groups,
                        std::vector<DictionaryEntryRef>& entries) const {
  // Entities first: no entity is a table record, an XRECORD or a dictionary.
  auto* entity = AcDbEntity::cast(&object);
  if (!entity) {
    FillNonEntity(object, groups, entries);
    return;
  }
  FillEntity(*entity, groups);
  if (auto* text = AcDbText::cast(&object)) {
    FillText(*text, groups);
  } else if (auto* reference = AcDbBlockReference::cast(&object)) {
    const AcGePoint3d position = PointOf(groups, 10);
    reference->position[0] = position.x;
    reference->position[1] = position.y;
    reference->position[2] = position.z;
    reference->setBomRowHandle(PartReferenceRowOf(groups));
    reference->placement_.set({DisplayReal(groups.First(41), 1), DisplayReal(groups.First(42), 1),
                               Radians(DisplayReal(groups.First(50), 0))});
    if (auto* minsert = AcDbMInsertBlock::cast(reference)) {
      if (const DxfToken* columns = groups.First(70)) minsert->columns = static_cast<int>(IntegerOf(*columns));
      if (const DxfToken* rows = groups.First(71)) minsert->rows = static_cast<int>(IntegerOf(*rows));
    }
  } else {
    FillShape(object, groups);
  }
}

void ObjectLoader::FillNonEntity(AcDbObject& object, const RecordGroups& groups,
                                 std::vector<DictionaryEntryRef>& entries) const {
  if (auto* record = AcDbSymbolTableRecord::cast(&object)) {
    if (const DxfToken* name = groups.First(2)) record->setName(Text(*name));
    if (auto* layer = AcDbLayerTableRecord::cast(record)) FillLayer(*layer, groups);
  } else if (auto* xrecord = AcDbXrecord::cast(&object)) {
    FillXrecord(*xrecord, groups);
  } else if (auto* dictionary = AcDbDictionary::cast(&object)) {
    if (const DxfToken* owner = groups.First(280)) dictionary->hardOwner_ = IntegerOf(*owner) == 1;
    const std::vector<DxfToken>& all = groups.all();
    for (size_t i = 1; i + 1 < all.size(); ++i) {
      if (all[i].code != 3 || (all[i + 1].code != 350 && all[i + 1].code != 360)) continue;
      const std::optional<uint64_t> handle = ParseHandle(all[i + 1].value);
      if (!handle) {
        throw DxfError(all[i + 1].line + 1,
                       "ungültiges Handle \"" + Printable(all[i + 1].value) + "\"");
      }
      entries.push_back({Text(all[i]), *handle, all[i + 1].line + 1});
    }
  }
}

}  // namespace dxf
