// The layer records of the drawing database and the current layer.
#include "cad/dblayer.h"
#include "cad/dbopened.h"
#include "os/text.h"

namespace {
template <typename T>
AcRxObject* Make() {
  return new T();  // a factory hands a new object to its caller, who owns it
}
}  // namespace

CAD_RX_DEFINE(AcDbLayerTableRecord, AcDbSymbolTableRecord, "LAYER", Make<AcDbLayerTableRecord>)

Acad::ErrorStatus AcDbLayerTableRecord::setColor(int color) {
  // The range is tested before checkWrite, so a refused colour such as 0 or 256 leaves the record
  // unmarked and takes no undo copy.
  if (color < 1 || color > 255) return Acad::eInvalidInput;
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  color_ = color;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  off_ = off;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  frozen_ = frozen;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsLocked(bool locked) {
  if (const auto status = checkWrite(); status != Acad::eOk) return status;
  locked_ = locked;
  return Acad::eOk;
}

// The current layer is a value of the database itself, so no object is opened and checkWrite plays
// no part; an undo step keeps the name beside its changed objects. The comparison is exact, so a
// name that differs only in case counts as a change.
void AcDbDatabase::setClayer(const std::string& name) {
  if (name == clayer_) return;
  clayer_ = name;
  noteChange();
}

std::vector<AcDbObjectId> LayerIdsOf(const AcDbDatabase& database) {
  std::vector<AcDbObjectId> ids;
  AcDbOpened<AcDbSymbolTable> table(database.layerTableId(), AcDb::kForRead);
  if (table.status() != Acad::eOk) return ids;
  for (const AcDbObjectId id : table->recordIds()) {
    // Erasing only flags a record and leaves its id in the table's list, so erased layers are
    // dropped here.
    if (!id.isErased()) ids.push_back(id);
  }
  return ids;
}

// The name matches without regard to case. A table that can't be opened and a name that isn't
// found both give the null id.
AcDbObjectId LayerIdOf(const AcDbDatabase& database, const std::string& name) {
  AcDbOpened<AcDbSymbolTable> table(database.layerTableId(), AcDb::kForRead);
  AcDbObjectId id;
  if (table.status() != Acad::eOk || table->getAt(name, id) != Acad::eOk)
    return AcDbObjectId::kNull;
  return id;
}
