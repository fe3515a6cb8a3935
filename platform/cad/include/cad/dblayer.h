#pragma once
// The layers of a drawing: the records of its LAYER table, and the current layer.
//
// A layer has a name, an ACI colour (1 to 255), and the states on, frozen and locked.
// Each setter needs the record open for write and counts as a change of the drawing; the
// DXF writer writes the changed groups 62 (negative while the layer is off) and 70 (bit 1
// frozen, bit 4 locked) back into the record as read.

#include <string>
#include <vector>

#include "cad/db.h"

namespace dxf {
class ObjectLoader;
}

class CAD_API AcDbLayerTableRecord : public AcDbSymbolTableRecord {
  CAD_RX_DECLARE(AcDbLayerTableRecord)
 public:
  int color() const { return color_; }
  bool isOff() const { return off_; }
  bool isFrozen() const { return frozen_; }
  bool isLocked() const { return locked_; }
  // eInvalidInput for a colour outside 1..255.
  Acad::ErrorStatus setColor(int color);
  Acad::ErrorStatus setIsOff(bool off);
  Acad::ErrorStatus setIsFrozen(bool frozen);
  Acad::ErrorStatus setIsLocked(bool locked);

 private:
  friend class dxf::ObjectLoader;
  int color_ = 7;
  bool off_ = false;
  bool frozen_ = false;
  bool locked_ = false;
};

// The ids of the drawing's layer records, in table order; erased ones are left out. Empty
// for a drawing without a LAYER table.
CAD_API std::vector<AcDbObjectId> LayerIdsOf(const AcDbDatabase& database);
// The id of the layer named `name` (compared without regard to case); null if none.
CAD_API AcDbObjectId LayerIdOf(const AcDbDatabase& database, const std::string& name);
