/*
 * Reads a drawing's bill-of-material standard. The manager finds the dictionary that holds a
 * STANDARD entry and returns its id; AcmStandard, itself a dictionary, resolves that same key to a
 * record id; AcmBOMStd turns the record's flat list of groups into column definitions. Nothing
 * parsed is kept here, so each query walks the record again.
 */
#include <cstring>

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dxf/text_format.h"

namespace {

AcRxObject* NewBomStd() { return new AcmBOMStd; }
AcRxObject* NewStandard() { return new AcmStandard; }
AcRxObject* NewStandardManager() { return new AcmStandardManager; }

struct ColumnDraft {
  int kind = 0;
  std::string key;
  std::string caption;
  bool available = true;
  bool hasKind = false, hasKey = false, hasCaption = false, hasAvailable = false;
};

}  // namespace

CAD_RX_DEFINE(AcmBOMStd, AcDbXrecord, "XRECORD", NewBomStd)
CAD_RX_DEFINE(AcmStandard, AcDbDictionary, "DICTIONARY", NewStandard)
CAD_RX_DEFINE(AcmStandardManager, AcRxObject, nullptr, NewStandardManager)

std::vector<AcmCColumnDef> AcmBOMStd::columns() const {
  // A column begins with its kind (70), or with any group its column already has.
  std::vector<ColumnDraft> drafts;
  // Returns the draft that a group belongs to, starting a new one when the last already has that
  // field. With the groups 3=A, 1=B, 3=C, the second 3 finds hasKey set and opens a second column,
  // whose kind stays 0.
  auto current = [&drafts](bool ColumnDraft::*seen) -> ColumnDraft& {
    if (drafts.empty() || drafts.back().*seen) drafts.emplace_back();
    drafts.back().*seen = true;
    return drafts.back();
  };
  for (const DxfGroup& group : data()) {
    switch (group.code) {
      case 70:
        drafts.emplace_back();
        drafts.back().hasKind = true;
        drafts.back().kind = static_cast<int>(dxf::ParseInteger(group.value).value_or(0));
        break;
      case 3:
        current(&ColumnDraft::hasKey).key = group.value;
        break;
      case 1:
        current(&ColumnDraft::hasCaption).caption = group.value;
        break;
      case 290:
        // An unreadable flag counts as 1, so the column stays available; an unreadable kind above
        // becomes 0 instead.
        current(&ColumnDraft::hasAvailable).available = dxf::ParseInteger(group.value).value_or(1) != 0;
        break;
      default:
        break;
    }
  }
  std::vector<AcmCColumnDef> columns;
  for (const ColumnDraft& draft : drafts) {
    columns.emplace_back(draft.kind, draft.key, draft.caption, draft.available);
  }
  return columns;
}

int AcmBOMStd::columnLength() const { return static_cast<int>(columns().size()); }

// Parses the whole record on each call, so a loop over all columns is cheaper through columns(). A
// bad index leaves `column` untouched.
Acad::ErrorStatus AcmBOMStd::column(int index, AcmCColumnDef& column) const {
  const std::vector<AcmCColumnDef> all = columns();
  if (index < 0 || index >= static_cast<int>(all.size())) return Acad::eInvalidIndex;
  column = all[static_cast<size_t>(index)];
  return Acad::eOk;
}

Acad::ErrorStatus AcmStandard::getCurrentSymbolStd(AcDbObjectId& id, const char* typeName) const {
  id = AcDbObjectId::kNull;
  // The type name must match exactly, including case; otherwise the id stays null.
  if (typeName == nullptr || std::strcmp(typeName, "AcmBOMStd") != 0) return Acad::eKeyNotFound;
  return getAt("STANDARD", id);
}

Acad::ErrorStatus AcmStandardManager::getCurrentStandard(AcDbObjectId& id,
                                                         AcDbDatabase* database) const {
  id = AcDbObjectId::kNull;
  AcDbObjectId bom;
  const Acad::ErrorStatus status = AcmBOMManager().FindBom(bom, database);
  if (status != Acad::eOk) return status;
  AcDbDictionary* dictionary = nullptr;
  if (acdbOpenObject(dictionary, bom, AcDb::kForRead) != Acad::eOk) return Acad::eKeyNotFound;
  const bool hasStandard = dictionary->has("STANDARD");
  // Closed before the result is examined, so that neither return leaves the dictionary open.
  dictionary->close();
  if (!hasStandard) return Acad::eKeyNotFound;
  id = bom;
  return Acad::eOk;
}
