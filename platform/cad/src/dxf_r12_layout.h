#pragma once
// The subclass markers that R2000 gives the records which R12 and older write without any:
// which marker an entity or table entry gets, and which of its groups go under a second
// marker (ARC's angles under AcDbArc, an attribute's tag under AcDbAttribute, ...).

#include <cstdint>
#include <span>
#include <string_view>

namespace dxf {

struct EntityLayout {
  const char* marker = nullptr;  // after AcDbEntity and the common groups; null: none
  const char* second = nullptr;  // a second marker, null when the entity has one
  std::span<const int> secondCodes;  // the groups that go under the second marker

  bool InSecond(int code) const;
};

// True for the groups R2000 puts under AcDbEntity (layer, linetype, colour, space, ...).
bool IsCommonEntityCode(int code);

// The own marker of a table entry ("AcDbLayerTableRecord"); null for other types.
const char* TableRecordMarker(std::string_view type);

// The tables an R2000 drawing has, in the order DXF writes them.
std::span<const std::string_view> RequiredTables();

// True for the entity types whose markers depend on flags (POLYLINE, VERTEX, DIMENSION).
bool LayoutDependsOnFlags(std::string_view type);

// The markers of an entity record of `type`: `flags` is its group 70 (where the layout
// depends on it), `polylineFlags` the group 70 of the POLYLINE a VERTEX belongs to.
EntityLayout EntityLayoutOf(std::string_view type, int64_t flags, int64_t polylineFlags);

}  // namespace dxf
