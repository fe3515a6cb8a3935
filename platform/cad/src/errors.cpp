/*
 * Turns a status code into a printable name. Codes in a constant table give their own identifier
 * as text, and other values give a text built from the number. Either way the caller gets a
 * pointer that it must not free, though how long the text stays unchanged differs between the two
 * cases.
 */
#include "cad/errors.h"

#include <map>
#include <string>

const char* acadErrorStatusText(Acad::ErrorStatus status) {
  // Built on the first call and reused afterwards. The values are string literals, so a pointer
  // returned from this table stays valid however long the caller keeps it.
  static const std::map<int, const char*> names = {
      {Acad::eOk, "eOk"},
      {Acad::eNotImplementedYet, "eNotImplementedYet"},
      {Acad::eNotApplicable, "eNotApplicable"},
      {Acad::eInvalidInput, "eInvalidInput"},
      {Acad::eAmbiguousInput, "eAmbiguousInput"},
      {Acad::eOutOfMemory, "eOutOfMemory"},
      {Acad::eKeyNotFound, "eKeyNotFound"},
      {Acad::eDuplicateKey, "eDuplicateKey"},
      {Acad::eInvalidIndex, "eInvalidIndex"},
      {Acad::eNullObjectId, "eNullObjectId"},
      {Acad::eNullObjectPointer, "eNullObjectPointer"},
      {Acad::eWasErased, "eWasErased"},
      {Acad::eWasOpenForRead, "eWasOpenForRead"},
      {Acad::eWasOpenForWrite, "eWasOpenForWrite"},
      {Acad::eWasNotOpenForWrite, "eWasNotOpenForWrite"},
      {Acad::eNotOpenForWrite, "eNotOpenForWrite"},
      {Acad::eWrongDatabase, "eWrongDatabase"},
      {Acad::eInvalidOpenState, "eInvalidOpenState"},
      {Acad::eFileNotFound, "eFileNotFound"},
      {Acad::eFileAccessErr, "eFileAccessErr"},
      {Acad::eBadDxfFile, "eBadDxfFile"},
      {Acad::eAlreadyInDb, "eAlreadyInDb"},
      {Acad::eNotInDatabase, "eNotInDatabase"},
      {Acad::eSelfReference, "eSelfReference"},
      {Acad::eNoDatabase, "eNoDatabase"},
      {Acad::eInvalidKey, "eInvalidKey"},
      {Acad::eNotInGroup, "eNotInGroup"},
      {Acad::eIsWriteProtected, "eIsWriteProtected"},
      {Acad::eLockViolation, "eLockViolation"},
      {Acad::eNotThatKindOfClass, "eNotThatKindOfClass"},
      {Acad::eIteratorDone, "eIteratorDone"},
      {Acad::eInvalidObjectId, "eInvalidObjectId"},
  };
  const auto found = names.find(status);
  if (found != names.end()) return found->second;
  // Unknown numbers get a stable text of their own.
  static thread_local std::string unknown;
  // The next unlisted status on the same thread overwrites this text, so a caller that needs two
  // of them at once has to copy the first. Other threads have their own buffer.
  unknown = "Unknown error status " + std::to_string(static_cast<int>(status));
  return unknown.c_str();
}
