/*
 * Keeps two kinds of database object for named data: dictionaries that map names to object ids,
 * and records that hold a list of DXF groups. A dictionary stores ids only; the objects belong to
 * the database, which takes them over before the entry is written. Name lookups run through the
 * entries in order and ignore case. Changes test their arguments first where they can, then pass
 * checkWrite, and only then touch the content. The named objects dictionary is the way in from a
 * database.
 */
#include "cad/dbdict.h"

#include <algorithm>

#include "os/text.h"

namespace {
AcRxObject* NewDictionary() { return new AcDbDictionary; }
AcRxObject* NewXrecord() { return new AcDbXrecord; }
}  // namespace

CAD_RX_DEFINE(AcDbDictionary, AcDbObject, "DICTIONARY", NewDictionary)
CAD_RX_DEFINE(AcDbXrecord, AcDbObject, "XRECORD", NewXrecord)

const AcDbDictionary::Entry* AcDbDictionary::find(const std::string& name) const {
  // The returned pointer leads into entries_, so it is good only until the entries next change.
  for (const Entry& entry : entries_) {
    if (os::EqualsNoCase(entry.first, name)) return &entry;
  }
  return nullptr;
}

Acad::ErrorStatus AcDbDictionary::getAt(const std::string& name, AcDbObjectId& id) const {
  const Entry* entry = find(name);
  // A miss clears id to null, unlike AcDbSymbolTable::getAt, which leaves it alone.
  id = entry ? entry->second : AcDbObjectId::kNull;
  return entry ? Acad::eOk : Acad::eKeyNotFound;
}

Acad::ErrorStatus AcDbDictionary::getAt(const std::string& name, AcDbObject*& object,
                                        AcDb::OpenMode mode) const {
  object = nullptr;
  AcDbObjectId id;
  const Acad::ErrorStatus status = getAt(name, id);
  if (status != Acad::eOk) return status;
  return acdbOpenObject(object, id, mode);
}

bool AcDbDictionary::has(const std::string& name) const { return find(name) != nullptr; }

// Everything that can refuse the call is tested before addObject, since after it the database
// would own an object that no entry names. The other setAt then runs checkWrite again, which does
// no harm: an undo recording keeps only the first copy of an object.
Acad::ErrorStatus AcDbDictionary::setAt(const std::string& name,
                                        std::unique_ptr<AcDbObject> object, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  if (!object) return Acad::eNullObjectPointer;
  if (name.empty()) return Acad::eInvalidKey;
  if (database() == nullptr) return Acad::eNoDatabase;
  const Acad::ErrorStatus status = checkWrite();
  if (status != Acad::eOk) return status;
  id = database()->addObject(std::move(object), objectId());
  return setAt(name, id);
}

Acad::ErrorStatus AcDbDictionary::setAt(const std::string& name, AcDbObjectId id) {
  if (name.empty()) return Acad::eInvalidKey;
  if (id.isNull()) return Acad::eNullObjectId;
  const Acad::ErrorStatus status = checkWrite();
  if (status != Acad::eOk) return status;
  for (Entry& entry : entries_) {
    if (os::EqualsNoCase(entry.first, name)) {
      // The entry keeps its first spelling: setting "PARTS" over "Parts" changes only the id. The
      // object named before is not erased.
      entry.second = id;
      return Acad::eOk;
    }
  }
  entries_.emplace_back(name, id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const std::string& name) {
  const Acad::ErrorStatus status = checkWrite();
  if (status != Acad::eOk) return status;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (os::EqualsNoCase(it->first, name)) {
      // Only the name goes; the object it led to stays in the database.
      entries_.erase(it);
      return Acad::eOk;
    }
  }
  return Acad::eKeyNotFound;
}

namespace {

// Codes that would break the record: a record's start, handle, subclass, group braces and
// owner, and extended data (from 1000 on), which the record keeps apart from its data.
bool IsReservedCode(int code) {
  return code <= 0 || code == 5 || code == 100 || code == 102 || code == 330 || code >= 1000;
}

}  // namespace

Acad::ErrorStatus AcDbXrecord::setData(std::vector<DxfGroup> data) {
  // A group of a reserved code is taken only as one the data already holds (a file may
  // have one there), each held group once: a caller can keep what it read, add none.
  std::vector<const DxfGroup*> held;
  // These pointers lead into data_, so data_ must stay as it is until the new groups have been
  // matched.
  for (const DxfGroup& group : data_) {
    if (IsReservedCode(group.code)) held.push_back(&group);
  }
  for (const DxfGroup& group : data) {
    if (!IsReservedCode(group.code)) continue;
    const auto same = std::find_if(held.begin(), held.end(), [&](const DxfGroup* old) {
      return old->code == group.code && old->value == group.value;
    });
    if (same == held.end()) return Acad::eInvalidInput;
    // Striking off the match is what limits repeats: if the data holds one group 330 with the
    // value "1F", passing it once succeeds, while a second copy finds nothing left and the whole
    // call is refused.
    held.erase(same);
  }
  const Acad::ErrorStatus status = checkWrite();
  if (status != Acad::eOk) return status;
  data_ = std::move(data);
  return Acad::eOk;
}

// Replaces a value and keeps its code, so the groups' number and order stay the same. A group of a
// reserved code can't be changed here.
Acad::ErrorStatus AcDbXrecord::setValueAt(size_t index, std::string value) {
  if (index >= data_.size()) return Acad::eInvalidIndex;
  if (IsReservedCode(data_[index].code)) return Acad::eInvalidInput;
  const Acad::ErrorStatus status = checkWrite();
  if (status != Acad::eOk) return status;
  data_[index].value = std::move(value);
  return Acad::eOk;
}

// The two refusals differ: eNoDatabase for a null database, eNullObjectId for one that has no such
// dictionary. On success the dictionary is open and the caller has to close it.
Acad::ErrorStatus acdbGetNamedObjectsDictionary(const AcDbDatabase* database,
                                                AcDbDictionary*& dictionary,
                                                AcDb::OpenMode mode) {
  dictionary = nullptr;
  if (database == nullptr) return Acad::eNoDatabase;
  const AcDbObjectId id = database->namedObjectsDictionaryId();
  if (id.isNull()) return Acad::eNullObjectId;
  return acdbOpenObject(dictionary, id, mode);
}
