#pragma once
// Inside the runtime: the process-wide table of objects by id, and access to the private
// state of the objects a database owns (adoption, opening, the undo exchange).

#include <cstddef>
#include <memory>
#include <vector>

#include "cad/db.h"

namespace cadhost {

// The objects by id: index id - 1 holds the object of that id, null once it is gone. Ids are
// never given twice, so an id of a destroyed database stays null. The entries are held in
// pages; a page whose entries are all gone is freed (Release), so that a process that opens
// and closes drawings one after another holds the entries of the open ones only.
class ObjectIdTable {
 public:
  size_t size() const { return size_; }
  AcDbObject* Get(size_t index) const {
    const size_t page = index / kPageEntries;
    return page < pages_.size() && pages_[page] ? pages_[page][index % kPageEntries] : nullptr;
  }
  // The object of `id`; null for the null id, an id not given yet, or an object gone.
  AcDbObject* Find(AcDbObjectId id) const {
    const uint32_t raw = id.asOldId();
    return raw == 0 || raw > size_ ? nullptr : Get(raw - 1);
  }
  void Set(size_t index, AcDbObject* object);
  void push_back(AcDbObject* object) { Set(size_++, object); }
  // Frees the pages holding `ids` (sorted) whose entries are all null.
  void Release(const std::vector<AcDbObjectId>& ids);
  // Pages of entries held now.
  size_t HeldPages() const;

 private:
  static constexpr size_t kPageEntries = 8192;
  size_t size_ = 0;
  std::vector<std::unique_ptr<AcDbObject*[]>> pages_;
};

ObjectIdTable& ObjectTable();
// Called by a database's destructor: a recording that runs in it ends without a step.
void ForgetRecordingOf(const AcDbDatabase* database);

}  // namespace cadhost

class ObjectAccess {
 public:
  static void Adopt(AcDbObject& object, AcDbDatabase* db, AcDbObjectId id, AcDbObjectId owner,
                    uint64_t handle) {
    object.database_ = db;
    object.id_ = id;
    object.owner_ = owner;
    object.handle_ = handle;
  }
  static Acad::ErrorStatus Open(AcDbObject& object, AcDb::OpenMode mode) {
    if (object.writer_) return Acad::eWasOpenForWrite;
    if (mode == AcDb::kForWrite) {
      if (object.readers_ > 0) return Acad::eWasOpenForRead;
      object.writer_ = true;
    } else {
      ++object.readers_;
    }
    return Acad::eOk;
  }
};
