#pragma once
// An object of the drawing database that is closed again when the scope ends, on every path.

#include "cad/db.h"

template <typename T>
class AcDbOpened {
 public:
  // Nothing open yet; calls that open into a pointer take out().
  AcDbOpened() = default;
  // Opens the object with id `id` as a T; status() tells how that went.
  AcDbOpened(AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false)
      : status_(acdbOpenObject(object_, id, mode, openErased)) {}
  ~AcDbOpened() {
    if (object_ != nullptr) object_->close();
  }
  AcDbOpened(const AcDbOpened&) = delete;
  AcDbOpened& operator=(const AcDbOpened&) = delete;

  Acad::ErrorStatus status() const { return status_; }
  T*& out() { return object_; }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }

 private:
  T* object_ = nullptr;
  Acad::ErrorStatus status_ = Acad::eNullObjectPointer;
};
