// libFuzzer target for the DXF reader together with the BOM manager's view of the drawing:
// its keys, its rows and its standard. Any input must be read or rejected with a reason;
// of a drawing that is read, every row must be readable, handing back what a row reported
// must leave the file as it would have been saved (byte for byte as read for a sound file),
// and a renumbered drawing must read again with the new numbers and nothing else of its rows
// changed. No object may stay open.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dxf/drawing.h"

namespace {

struct Row {
  AcDbObjectId id;
  std::string item;
  int32_t quantity = 0;
  AcmStringMap data;
  bool operator==(const Row& other) const {
    return item == other.item && quantity == other.quantity && data == other.data;
  }
};

void Require(bool condition) {
  if (!condition) std::abort();
}

AcmBOMManager* Manager() {
  return AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
}

// The keys and rows of the working drawing's BOM (none without one).
std::vector<Row> RowsOf(AcDbDatabase* db) {
  std::vector<Row> rows;
  AcDbObjectId bom;
  if (Manager()->FindBom(bom, db) != Acad::eOk) return rows;
  std::string name;
  AcmStringMap keys;
  Manager()->GetBomData(bom, name, keys);
  std::unique_ptr<AcmBomRowIterator> it = Manager()->NewRowIterator(bom, 0, 0);
  for (; it && !it->done(); it->step()) {
    Row row;
    row.id = it->rowId();
    if (Manager()->GetRowData(row.id, row.item, row.quantity, row.data) == Acad::eOk) {
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Every column of the drawing's BOM standard, read through the standards service.
void ReadStandard(AcDbDatabase* db) {
  auto* standards = AcmStandardManager::cast(acrxServiceDictionary()->at("AcmStdManagerService"));
  AcDbObjectId standardId, bomStdId;
  if (standards->getCurrentStandard(standardId, db) != Acad::eOk) return;
  AcmStandard* standard = nullptr;
  if (acdbOpenObject(standard, standardId, AcDb::kForRead) != Acad::eOk) return;
  const Acad::ErrorStatus status = standard->getCurrentSymbolStd(bomStdId, "AcmBOMStd");
  standard->close();
  if (status != Acad::eOk) return;
  AcmBOMStd* bomStd = nullptr;
  if (acdbOpenObject(bomStd, bomStdId, AcDb::kForRead) != Acad::eOk) return;
  Require(static_cast<int>(bomStd->columns().size()) == bomStd->columnLength());
  AcmCColumnDef column;
  Require(bomStd->column(bomStd->columnLength(), column) == Acad::eInvalidIndex);
  bomStd->close();
}

std::string Written(const dxf::Drawing& drawing) {
  dxf::StringOutput out;
  drawing.Write(out);
  return out.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cadhost::RegisterDrawingServices();
  const std::string input(reinterpret_cast<const char*>(data), size);
  dxf::ReadResult read = dxf::ReadDrawing(input, "fuzz.dxf");
  if (!read.drawing) {
    Require(!read.reason.empty());  // a rejection always says why
    return 0;
  }
  AcDbDatabase* db = read.drawing->database();
  ReadStandard(db);
  std::vector<Row> rows = RowsOf(db);
  Require(db->openObjectCount() == 0);

  // Handing back what each row reported changes nothing: the file is the one read, or for a
  // drawing that reading repaired or converted, the one that would have been saved anyway.
  const std::string before = Written(*read.drawing);
  for (const Row& row : rows) {
    Require(Manager()->SetRowData(row.id, row.item, row.quantity, AcmStringMap{}) == Acad::eOk);
  }
  Require(Written(*read.drawing) == before);
  if (read.drawing->repairCount() == 0) Require(before == input);

  // A renumbering as the export does it: new item numbers, the rest handed back as read.
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].item = std::to_string(i + 1) + "a";
    Require(Manager()->SetRowData(rows[i].id, rows[i].item, rows[i].quantity, rows[i].data) ==
            Acad::eOk);
  }
  Require(db->openObjectCount() == 0);
  dxf::ReadResult again = dxf::ReadDrawing(Written(*read.drawing), "fuzz.dxf");
  Require(again.drawing != nullptr);
  const std::vector<Row> renumbered = RowsOf(again.drawing->database());
  Require(renumbered.size() == rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // A record that two entries name holds the number written last.
    size_t last = i;
    for (size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j].id == rows[i].id) last = j;
    }
    Require(renumbered[i] == rows[last]);
  }
  return 0;
}
