/*
 * Supplies the runtime class entries for the drawing's entities and unmodelled objects, pairing
 * each class with its parent, a name and a factory.
 */
#include "cad/dbentities.h"

namespace {
template <typename T>
AcRxObject* Make() {
  // The caller receives a bare pointer and owns the object.
  return new T;
}
}  // namespace

CAD_RX_DEFINE(AcDbLine, AcDbEntity, "LINE", Make<AcDbLine>)
CAD_RX_DEFINE(AcDbCircle, AcDbEntity, "CIRCLE", Make<AcDbCircle>)
CAD_RX_DEFINE(AcDbArc, AcDbCircle, "ARC", Make<AcDbArc>)
CAD_RX_DEFINE(AcDbPolyline, AcDbEntity, "LWPOLYLINE", Make<AcDbPolyline>)
CAD_RX_DEFINE(AcDbMText, AcDbEntity, "MTEXT", Make<AcDbMText>)
CAD_RX_DEFINE(AcDbUnmodeledEntity, AcDbEntity, "", Make<AcDbUnmodeledEntity>)
CAD_RX_DEFINE(AcDbUnmodeledObject, AcDbObject, "", Make<AcDbUnmodeledObject>)
