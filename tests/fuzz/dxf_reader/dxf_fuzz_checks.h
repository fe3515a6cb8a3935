#pragma once
// The checks every DXF fuzz target makes on what the reader does with its input.

#include <cstdlib>
#include <string>

#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "cad/dxf/drawing.h"

namespace dxf_fuzz {

// Changes every attribute and renames the root dictionary's first entry, so that the
// writer's rebuilding of records runs on fuzzed input too.
inline void ChangeSomething(AcDbDatabase* db) {
  for (const AcDbObjectId id : db->objectIds()) {
    AcDbAttribute* attribute = nullptr;
    if (acdbOpenObject(attribute, id, AcDb::kForWrite) != Acad::eOk) continue;
    attribute->setTextString("geändert\nzweite Zeile");
    attribute->close();
  }
  AcDbDictionary* root = nullptr;
  if (acdbGetNamedObjectsDictionary(db, root, AcDb::kForWrite) != Acad::eOk) return;
  if (root->numEntries() > 0) {
    const AcDbDictionary::Entry first = root->entries().front();
    root->remove(first.first);
    root->setAt("FUZZ", first.second);
  }
  root->close();
}

// Reads `input` in `mode`: a rejection says why; a drawing read without repair writes back
// byte for byte, a repaired one as a drawing that reads without repair; after a change,
// what is written reads again.
inline void CheckRead(const std::string& input, dxf::ReadMode mode) {
  dxf::ReadResult read = dxf::ReadDrawing(input, "fuzz.dxf", mode);
  if (!read.drawing) {
    if (read.reason.empty()) std::abort();
    return;
  }
  dxf::StringOutput unchanged;
  read.drawing->Write(unchanged);
  if (read.drawing->repairs().empty()) {
    if (unchanged.text != input) std::abort();
  } else {
    const dxf::ReadResult again = dxf::ReadDrawing(unchanged.text, "fuzz.dxf");
    if (!again.drawing || !again.drawing->repairs().empty()) std::abort();
  }
  ChangeSomething(read.drawing->database());
  dxf::StringOutput changed;
  read.drawing->Write(changed);
  if (!dxf::ReadDrawing(changed.text, "fuzz.dxf").drawing) std::abort();
}

}  // namespace dxf_fuzz
