// libFuzzer target for the DXF reader: any input must either be read or be rejected with
// a line and a reason, never crash, hang or leak; a drawing that is read must write back
// byte for byte, and what it writes after a change must read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cad/dbdict.h"
#include "cad/dxf/drawing.h"

namespace {

// Changes every attribute and renames the root dictionary's first entry, so that the
// writer's rebuilding of records runs on fuzzed input too.
void ChangeSomething(AcDbDatabase* db) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  dxf::ReadResult read = dxf::ReadDrawing(input, "fuzz.dxf");
  if (!read.drawing) {
    if (read.reason.empty()) std::abort();  // a rejection always says why
    return 0;
  }
  dxf::StringOutput unchanged;
  read.drawing->Write(unchanged);
  if (unchanged.text != input) std::abort();
  ChangeSomething(read.drawing->database());
  dxf::StringOutput changed;
  read.drawing->Write(changed);
  if (!dxf::ReadDrawing(changed.text, "fuzz.dxf").drawing) std::abort();
  return 0;
}
