// How a reader puts an object into the list its owner keeps, for objects added with
// AcDbDatabase::addObject and their handles from a file.

#include "cad/db.h"

void AcDbDatabase::linkToOwner(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  AcDbObject* owner = nullptr;
  if (openObject(object, id, AcDb::kForRead, true) != Acad::eOk) return;
  const AcDbObjectId ownerId = object->ownerId();
  const bool isEntity = AcDbEntity::cast(object) != nullptr;
  const bool isAttribute = AcDbAttribute::cast(object) != nullptr;
  const bool isRecord = AcDbSymbolTableRecord::cast(object) != nullptr;
  object->close();
  if (ownerId.isNull() || openObject(owner, ownerId, AcDb::kForRead, true) != Acad::eOk) return;
  if (isRecordingUndo()) captureForUndo(*owner);
  if (auto* table = AcDbSymbolTable::cast(owner); table && isRecord) {
    table->records_.push_back(id);
  } else if (auto* block = AcDbBlockTableRecord::cast(owner); block && isEntity) {
    block->entities_.push_back(id);
  } else if (auto* reference = AcDbBlockReference::cast(owner); reference && isAttribute) {
    reference->attributes_.push_back(id);
  }
  owner->close();
}
