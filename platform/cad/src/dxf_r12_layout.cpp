/*
 * Looks up, for a record without subclass markers, which markers it needs and which of its groups
 * belong below the second one. The answers come from constant tables and chains of comparisons,
 * with no state, so the calls may come in any order. Most types are settled by name; for vertices,
 * polylines and dimensions, flag bits decide. A layout only points to the code tables here, which
 * live as long as the program, so it can be copied freely.
 */
#include "dxf_r12_layout.h"

#include <algorithm>

namespace dxf {
namespace {

constexpr int kArcCodes[] = {50, 51};
constexpr int kTextCodes[] = {73};
constexpr int kAttributeCodes[] = {2, 70, 73, 74, 280};
constexpr int kDefinitionCodes[] = {3, 2, 70, 73, 74, 280};
// These cover the position as well, so a vertex with 10, 20 and 42 has them all below its second
// marker and none directly below AcDbVertex.
constexpr int kVertexCodes[] = {10, 20, 30, 40, 41, 42, 50, 70, 71, 72, 73, 74};
constexpr int kDimensionCodes[] = {12, 22, 32, 13, 23, 33, 14, 24, 34, 15, 25, 35,
                                   16, 26, 36, 40, 50, 52};
constexpr std::string_view kTables[] = {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW",
                                        "UCS",   "APPID", "DIMSTYLE", "BLOCK_RECORD"};

// The polyline's flags decide first, as a vertex does not name its parent's kind. The vertex's own
// flags count only in a polyface mesh (64): 192 gives AcDbPolyFaceMeshVertex, 128 alone
// AcDbFaceRecord. Everything else is a 2D vertex.
EntityLayout VertexLayout(int64_t flags, int64_t polylineFlags) {
  if (polylineFlags & 8) return {"AcDbVertex", "AcDb3dPolylineVertex", kVertexCodes};
  if (polylineFlags & 16) return {"AcDbVertex", "AcDbPolygonMeshVertex", kVertexCodes};
  if ((polylineFlags & 64) && (flags & 128)) {
    return {"AcDbVertex", (flags & 64) ? "AcDbPolyFaceMeshVertex" : "AcDbFaceRecord", kVertexCodes};
  }
  return {"AcDbVertex", "AcDb2dVertex", kVertexCodes};
}

EntityLayout PolylineLayout(int64_t flags) {
  if (flags & 8) return {"AcDb3dPolyline", nullptr, {}};
  if (flags & 16) return {"AcDbPolygonMesh", nullptr, {}};
  if (flags & 64) return {"AcDbPolyFaceMesh", nullptr, {}};
  return {"AcDb2dPolyline", nullptr, {}};
}

EntityLayout DimensionLayout(int64_t flags) {
  // Only the low three bits hold the kind; the higher ones are cut off, so 161 gives 1 and thus
  // AcDbAlignedDimension. The values 6 and 7 both fall to the ordinate dimension.
  switch (flags & 7) {
    case 0:
    case 1: return {"AcDbDimension", "AcDbAlignedDimension", kDimensionCodes};
    case 2: return {"AcDbDimension", "AcDb2LineAngularDimension", kDimensionCodes};
    case 3: return {"AcDbDimension", "AcDbDiametricDimension", kDimensionCodes};
    case 4: return {"AcDbDimension", "AcDbRadialDimension", kDimensionCodes};
    case 5: return {"AcDbDimension", "AcDb3PointAngularDimension", kDimensionCodes};
    default: return {"AcDbDimension", "AcDbOrdinateDimension", kDimensionCodes};
  }
}

}  // namespace

bool EntityLayout::InSecond(int code) const {
  return second != nullptr && std::find(secondCodes.begin(), secondCodes.end(), code) != secondCodes.end();
}

bool IsCommonEntityCode(int code) {
  return code == 8 || code == 6 || code == 62 || code == 67 || code == 48 || code == 60 ||
         code == 370 || code == 420 || code == 430 || code == 440;
}

const char* TableRecordMarker(std::string_view type) {
  if (type == "VPORT") return "AcDbViewportTableRecord";
  if (type == "LTYPE") return "AcDbLinetypeTableRecord";
  if (type == "LAYER") return "AcDbLayerTableRecord";
  if (type == "STYLE") return "AcDbTextStyleTableRecord";
  if (type == "VIEW") return "AcDbViewTableRecord";
  if (type == "UCS") return "AcDbUCSTableRecord";
  if (type == "APPID") return "AcDbRegAppTableRecord";
  if (type == "DIMSTYLE") return "AcDbDimStyleTableRecord";
  if (type == "BLOCK_RECORD") return "AcDbBlockTableRecord";
  return nullptr;
}

std::span<const std::string_view> RequiredTables() { return kTables; }

bool LayoutDependsOnFlags(std::string_view type) {
  return type == "VERTEX" || type == "POLYLINE" || type == "DIMENSION";
}

EntityLayout EntityLayoutOf(std::string_view type, int64_t flags, int64_t polylineFlags) {
  // The most frequent first: a drawing has many vertices.
  if (type == "VERTEX") return VertexLayout(flags, polylineFlags);
  if (type == "LINE") return {"AcDbLine", nullptr, {}};
  if (type == "POINT") return {"AcDbPoint", nullptr, {}};
  if (type == "CIRCLE") return {"AcDbCircle", nullptr, {}};
  if (type == "ARC") return {"AcDbCircle", "AcDbArc", kArcCodes};
  // The same marker stands twice on purpose: group 73 goes below the second AcDbText, the other
  // text groups below the first.
  if (type == "TEXT") return {"AcDbText", "AcDbText", kTextCodes};
  if (type == "ATTRIB") return {"AcDbText", "AcDbAttribute", kAttributeCodes};
  if (type == "ATTDEF") return {"AcDbText", "AcDbAttributeDefinition", kDefinitionCodes};
  if (type == "INSERT") return {"AcDbBlockReference", nullptr, {}};
  if (type == "SOLID" || type == "TRACE") return {"AcDbTrace", nullptr, {}};
  if (type == "3DFACE") return {"AcDbFace", nullptr, {}};
  if (type == "SHAPE") return {"AcDbShape", nullptr, {}};
  if (type == "VIEWPORT") return {"AcDbViewport", nullptr, {}};
  if (type == "BLOCK") return {"AcDbBlockBegin", nullptr, {}};
  if (type == "ENDBLK") return {"AcDbBlockEnd", nullptr, {}};
  if (type == "POLYLINE") return PolylineLayout(flags);
  if (type == "DIMENSION") return DimensionLayout(flags);
  return {};  // SEQEND and types R12 does not know: AcDbEntity only
}

}  // namespace dxf
