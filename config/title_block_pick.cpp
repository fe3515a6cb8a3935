/*
 * Lets the user pick a block reference in the drawing and returns its block name with its
 * attribute ids. SelectTitleBlock builds the entity filter from the host's class registry, runs
 * the selection with it, then opens the picked object for reading and checks it, because passing
 * the filter does not prove that it has attributes.
 */
#include "config/title_block_pick.h"

#include <set>

#include "cad/ads.h"
#include "cad/dbopened.h"
#include "cad/rx.h"
#include "host/drawing_utils.h"
#include "host/selection_set.h"

namespace {

constexpr const char* kSelectPrompt = "\nSchriftfeld wählen\n";
constexpr const char* kInvalidChoice = "\nungültige Auswahl\n";

// The DXF names of the entity classes that may be picked, in the registry's order.
std::vector<std::string> PickableEntityTypes() {
  std::vector<std::string> types;
  AcRxDictionary* registry = acrxSysRegistry();
  auto* classes = registry ? AcRxDictionary::cast(registry->at("ClassDictionary")) : nullptr;
  if (classes == nullptr) return types;
  // Keeps a class that the registry holds under several keys from adding its item twice.
  std::set<const AcRxClass*> seen;
  for (auto it = classes->newIterator(); !it->done(); it->next()) {
    const AcRxClass* cls = AcRxClass::cast(it->object());
    if (cls == nullptr || !cls->isDerivedFrom(AcDbEntity::desc())) continue;
    if (!seen.insert(cls).second) continue;
    if (std::string(cls->name()) != "AcDbMInsertBlock") continue;
    if (*cls->dxfName() == '\0') continue;
    types.emplace_back(cls->dxfName());
  }
  return types;
}

}  // namespace

void BuildTitleBlockFilter(CResultBufferList& filter) {
  filter.Append(acutBuildList(-4, "<or", 0));
  for (const std::string& type : PickableEntityTypes()) {
    // RTDXF0 stands for DXF group code 0, which cannot be passed as a plain 0 because that ends
    // the argument list.
    filter.Append(acutBuildList(RTDXF0, type.c_str(), 0));
  }
  filter.Append(acutBuildList(-4, "or>", 0));
}

std::optional<TitleBlockPick> SelectTitleBlock() {
  CResultBufferList filter;
  BuildTitleBlockFilter(filter);
  AcDbObjectIdArray selected;
  {
    // A single pick ("_+L+.:S:$"): the prompt ends with the first object found, with no
    // Enter, and a window that meets several objects gives the first of them.
    CSelectionSet selection;
    selection.singleSelection = true;
    if (selection.Select(kSelectPrompt, nullptr, filter.Head()) != CSelectionSet::kSelected) {
      return std::nullopt;
    }
    selection.CollectIds(selected);
  }
  if (selected.isEmpty()) {
    acutPrintf(kInvalidChoice);
    return std::nullopt;
  }

  TitleBlockPick pick;
  // Copied out of the reference, so that the block's name is read after the inner scope has ended.
  AcDbObjectId blockId;
  {
    AcDbOpened<AcDbEntity> entity;
    if (acdbOpenAcDbEntity(entity.out(), selected.last(), AcDb::kForRead) == Acad::eOk) {
      if (const auto* reference = AcDbBlockReference::cast(entity.get())) {
        blockId = reference->blockTableRecord();
        CollectAttributeIds(*reference, pick.attributeIds);
      }
    }
  }
  // The order matters: the name is looked up last, for a non-null block id with attributes, and a
  // result other than 0 rejects the pick as well.
  if (blockId.isNull() || pick.attributeIds.isEmpty() ||
      SymbolRecordName(blockId, pick.blockName) != 0) {
    acutPrintf(kInvalidChoice);
    return std::nullopt;
  }
  return pick;
}
