#pragma once
// The standards service "AcmStdManagerService": the standard in force in a drawing and
// its BOM standard, read from the drawing's stored BOM standard: the XRECORD STANDARD of
// the root dictionary entry CADHOST_BOM, a list of column definitions, each the groups
// 70 kind, 3 key, 1 caption, 290 available. A drawing without it has no BOM standard.

#include <string>
#include <vector>

#include "cad/dbdict.h"

// One column of a BOM standard.
class CAD_API AcmCColumnDef {
 public:
  AcmCColumnDef() = default;
  AcmCColumnDef(int kind, std::string key, std::string caption, bool available)
      : kind_(kind), key_(std::move(key)), caption_(std::move(caption)), available_(available) {}
  // Kind number: 1 item number, 2 quantity, 28 name; other numbers for other columns.
  int kind() const { return kind_; }
  const std::string& key() const { return key_; }
  const std::string& caption() const { return caption_; }
  bool isAvailable() const { return available_; }

 private:
  int kind_ = 0;
  std::string key_;
  std::string caption_;
  bool available_ = true;
};

// The BOM standard: the STANDARD XRECORD itself, read as its column definitions.
class CAD_API AcmBOMStd : public AcDbXrecord {
  CAD_RX_DECLARE(AcmBOMStd)
 public:
  int columnLength() const;
  // eInvalidIndex for an index outside 0 .. columnLength() - 1.
  Acad::ErrorStatus column(int index, AcmCColumnDef& column) const;
  // Every column in order. A column lacks nothing: a missing kind is 0, a missing key or
  // caption the empty text, a missing availability true.
  std::vector<AcmCColumnDef> columns() const;
};

// The standard in force: the drawing's CADHOST_BOM dictionary when it holds a STANDARD.
class CAD_API AcmStandard : public AcDbDictionary {
  CAD_RX_DECLARE(AcmStandard)
 public:
  // The id of its current symbol standard of the named type; only "AcmBOMStd" is known.
  // eKeyNotFound when it has none of that type.
  Acad::ErrorStatus getCurrentSymbolStd(AcDbObjectId& id, const char* typeName) const;
};

class CAD_API AcmStandardManager : public AcRxObject {
  CAD_RX_DECLARE(AcmStandardManager)
 public:
  // The standard in force in `database` (the working database when null). eKeyNotFound
  // when the drawing has no BOM standard.
  Acad::ErrorStatus getCurrentStandard(AcDbObjectId& id, AcDbDatabase* database = nullptr) const;
};

namespace cadhost {
// Puts "AcmBomManagerService" and "AcmStdManagerService" into the ServiceDictionary and
// every drawing class into the ClassDictionary. Done when the runtime is loaded; calling
// it again puts back only what is missing.
CAD_API void RegisterDrawingServices();
}  // namespace cadhost
