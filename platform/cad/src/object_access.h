#pragma once
// Inside the runtime: the process-wide table of objects by id, and access to the private
// state of the objects a database owns (adoption, opening, the undo exchange).

#include <vector>

#include "cad/db.h"

namespace cadhost {

// Index id - 1 holds the object of that id, null once it is gone.
std::vector<AcDbObject*>& ObjectTable();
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
