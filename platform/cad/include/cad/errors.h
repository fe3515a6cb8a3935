#pragma once
// Error statuses of the drawing database and the runtime. 0 is success.

namespace Acad {

enum ErrorStatus {
  eOk = 0,
  eNotImplementedYet = 1,
  eNotApplicable = 2,        // e.g. a database that has no file name
  eInvalidInput = 3,
  eAmbiguousInput = 4,
  eOutOfMemory = 5,
  eKeyNotFound = 6,
  eDuplicateKey = 7,
  eInvalidIndex = 8,
  eNullObjectId = 9,
  eNullObjectPointer = 10,
  eWasErased = 11,
  eWasOpenForRead = 12,
  eWasOpenForWrite = 13,
  eWasNotOpenForWrite = 14,
  eNotOpenForWrite = 15,
  eWrongDatabase = 16,
  eInvalidOpenState = 17,
  eFileNotFound = 18,
  eFileAccessErr = 19,
  eBadDxfFile = 20,
  eAlreadyInDb = 21,
  eNotInDatabase = 22,
  eSelfReference = 23,
  eNoDatabase = 24,
  eInvalidKey = 25,
  eNotInGroup = 26,
  eIsWriteProtected = 27,
  eLockViolation = 28,
  eNotThatKindOfClass = 46,  // an object is not of the class the call needs
  eIteratorDone = 47,
  eInvalidObjectId = 48,
};

}  // namespace Acad

// The name of a status ("eNotThatKindOfClass"), or "Unknown error status N" for a number
// without one. The text is static and must not be freed.
const char* acadErrorStatusText(Acad::ErrorStatus status);
