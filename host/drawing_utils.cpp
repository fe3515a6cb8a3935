/*
 * Looks things up in the drawing database and turns failures into an empty result, a fallback text
 * or a printed status. The functions build on each other: the attributes of a last insertion are
 * gathered by CollectAttributeIds, and failed lookups of ids and names report through
 * PrintErrorStatus. Objects are opened for reading only.
 */
#include "host/drawing_utils.h"

#include <cstdio>

#include "cad/dbopened.h"
#include "cad/documents.h"

void CollectAttributeIds(const AcDbBlockReference& reference, AcDbObjectIdArray& ids) {
  const std::unique_ptr<AcDbObjectIterator> iterator = reference.attributeIterator();
  if (!iterator) return;
  for (iterator->start(); !iterator->done(); iterator->step()) {
    const AcDbObjectId id = iterator->objectId();
    if (!id.isErased()) ids.append(id);
  }
}

const std::string& DatabaseDisplayName(const AcDbDatabase* database, std::string& text) {
  if (database == nullptr) {
    text = "NULL";
    return text;
  }
  const char* fileName = nullptr;
  const Acad::ErrorStatus status = database->getFilename(fileName);
  // Success with a null name counts as no name and goes on to the document. `status` is kept,
  // because it decides the form of the last fallback.
  if (status == Acad::eOk && fileName != nullptr) {
    text = fileName;
    return text;
  }
  if (const AcApDocument* document = acDocManagerPtr()->document(database)) {
    text = document->fileName();
    return text;
  }
  char buffer[256];
  if (status == Acad::eNotApplicable) {
    std::snprintf(buffer, sizeof buffer, "%p", static_cast<const void*>(database));
  } else {
    // snprintf cuts a long status text to fit the buffer and still terminates it.
    std::snprintf(buffer, sizeof buffer, "%p  %s", static_cast<const void*>(database),
                  acadErrorStatusText(status));
  }
  text = buffer;
  return text;
}

void PrintErrorStatus(Acad::ErrorStatus status) {
  if (status == Acad::eOk) return;
  acutPrintf("\nARX FEHLER: %s", acadErrorStatusText(status));
}

int ObjectIdOfEntity(const ads_name entity, AcDbObjectId& id) {
  const Acad::ErrorStatus status = acdbGetObjectId(id, entity);
  if (status != Acad::eOk) {
    PrintErrorStatus(status);
    // eOk is 0, so callers can test the result against 0 without knowing the host's status type.
    return status;
  }
  return 0;
}

int SymbolRecordName(AcDbObjectId id, std::string& name) {
  if (id.isNull()) {
    name = "AcDbObjectId::kNull";
    return 16;
  }
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead);
  if (status != Acad::eOk) {
    PrintErrorStatus(status);
    return 3;
  }
  const auto* record = AcDbSymbolTableRecord::cast(object);
  if (record == nullptr) {
    // The cast failed but the object is still open, so this path has to close it as well.
    object->close();
    PrintErrorStatus(Acad::eNotThatKindOfClass);
    return 3;
  }
  // The name is copied while the object is open; `record` points to the same object and must not
  // be used after the close.
  name = record->name();
  object->close();
  return 0;
}

void CollectLastInsertionAttributeIds(const AcDbBlockTableRecord& record, AcDbObjectIdArray& ids) {
  AcDbObjectIdArray references;
  // The test for an empty list protects the call of last() below.
  if (record.getBlockReferenceIds(references, true, false) != Acad::eOk || references.isEmpty()) {
    return;
  }
  AcDbOpened<AcDbEntity> entity;
  if (acdbOpenAcDbEntity(entity.out(), references.last(), AcDb::kForRead) != Acad::eOk) return;
  if (const auto* reference = AcDbBlockReference::cast(entity.get())) {
    CollectAttributeIds(*reference, ids);
  }
}

std::string TakeHostText(char* text) {
  // The copy has to be made before the host's text is freed; a null text gives an empty string.
  std::string copy = text ? text : "";
  acutDelString(text);
  return copy;
}
