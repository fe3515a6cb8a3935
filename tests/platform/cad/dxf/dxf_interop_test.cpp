#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "drawing_fixtures.h"
#include "shell_run.h"

namespace {

namespace fs = std::filesystem;

struct EzdxfCheck {
  int status = -1;
  std::string printed;
};

// Saves the drawing to a temporary file, lets ezdxf audit it and compare its objects with
// those of `input` (the saved file itself when empty), and removes the file again.
EzdxfCheck SaveAndCheckWithEzdxf(const dxf::Drawing& drawing, const std::string& stem,
                                 std::string input = "") {
  const fs::path output = fs::temp_directory_path() / (stem + "_" + std::to_string(getpid()) + ".dxf");
  EzdxfCheck check;
  if (!dxf::SaveDrawing(drawing, output.string(), false, check.printed)) return check;
  if (input.empty()) input = output.string();
  const testsupport::ShellRun run = testsupport::RunShell(
      "/usr/bin/python3 " + drawing_fixtures::SourcePath("tests/platform/cad/dxf/ezdxf_check.py") + " " +
      input + " " + output.string() + " 2>&1");
  check.printed = run.out;
  check.status = run.status;
  fs::remove(output);
  return check;
}

// The host renumbers the BOM rows and saves; ezdxf reads the new numbers with a clean audit
// and finds every object of the input; stored quantities change only where the quantity did.
TEST(DxfInterop, EzdxfReadsTheRenumberedBomOfASavedDrawing) {
  const std::string input = drawing_fixtures::SourcePath("examples/Welle.dxf");
  dxf::ReadResult read = dxf::ReadDrawingFile(input);
  ASSERT_TRUE(read.drawing) << read.reason;
  acdbHostApplicationServices()->setWorkingDatabase(read.drawing->database());
  cadhost::RegisterDrawingServices();
  auto* bom = AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
  ASSERT_NE(bom, nullptr);
  AcDbObjectId bomId;
  ASSERT_EQ(bom->FindBom(bomId), Acad::eOk);
  std::string expected;
  int number = 10;
  for (auto it = bom->NewRowIterator(bomId, 0, 0); !it->done(); it->step()) {
    std::string item;
    int32_t quantity = 0;
    AcmStringMap data;
    ASSERT_EQ(bom->GetRowData(it->rowId(), item, quantity, data), Acad::eOk);
    if (number == 12) quantity = 100000;
    ASSERT_EQ(bom->SetRowData(it->rowId(), std::to_string(number), quantity, AcmStringMap{{"USERID", ""}}),
              Acad::eOk);
    // The row with an empty QTY text (read as 0) keeps it: the write-back gave back its 0.
    const std::string quantityText = number == 24 ? "" : std::to_string(quantity);
    expected += std::to_string(number++) + " " + quantityText + " " + data["USERID"] + "\n";
  }
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  const EzdxfCheck check = SaveAndCheckWithEzdxf(*read.drawing, "dxf_interop", input);
  EXPECT_EQ(check.status, 0) << check.printed;
  EXPECT_EQ(check.printed, expected);
}

// Objects made through the database in a new drawing are written so that ezdxf reads them
// with a clean audit: a block with an attribute definition, its insert with an attribute, a
// line, and an XRECORD in the root dictionary.
TEST(DxfInterop, EzdxfReadsObjectsMadeInANewDrawing) {
  dxf::ReadResult read = dxf::ReadDrawing(dxf::NewDrawingText(), "neu.dxf");
  ASSERT_TRUE(read.drawing) << read.reason;
  AcDbDatabase* db = read.drawing->database();
  AcDbObjectId blockId, id;
  {
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db->getSymbolTable(table, AcDb::kForWrite), Acad::eOk);
    auto block = std::make_unique<AcDbBlockTableRecord>();
    block->setName("SCHILD");
    ASSERT_EQ(table->add(blockId, std::move(block)), Acad::eOk);
    table->close();
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, blockId, AcDb::kForWrite), Acad::eOk);
    auto definition = std::make_unique<AcDbAttributeDefinition>();
    definition->setTag("NAME");
    definition->setPrompt("Name");
    record->appendAcDbEntity(id, std::move(definition));
    record->close();
  }
  AcDbObjectId insertId;
  {
    AcDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    model->appendAcDbEntity(id, std::make_unique<AcDbLine>(AcGePoint3d{0, 0, 0}, AcGePoint3d{10, 5, 0}));
    auto insert = std::make_unique<AcDbBlockReference>();
    insert->setBlockTableRecord(blockId);
    model->appendAcDbEntity(insertId, std::move(insert));
    model->close();
    AcDbBlockReference* reference = nullptr;
    ASSERT_EQ(acdbOpenObject(reference, insertId, AcDb::kForWrite), Acad::eOk);
    auto attribute = std::make_unique<AcDbAttribute>();
    attribute->setTag("NAME");
    attribute->setTextString("Größe Ø");
    reference->appendAttribute(id, std::move(attribute));
    reference->close();
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(acdbGetNamedObjectsDictionary(db, root, AcDb::kForWrite), Acad::eOk);
    auto xrecord = std::make_unique<AcDbXrecord>();
    xrecord->setData({{3, "KEY"}, {1, "Wert"}, {70, "2"}});
    root->setAt("MEINE_DATEN", std::move(xrecord), id);
    root->close();
  }
  const EzdxfCheck check = SaveAndCheckWithEzdxf(*read.drawing, "dxf_new");
  EXPECT_EQ(check.status, 0) << check.printed;
  EXPECT_EQ(check.printed, "");
}

// A drawing full of objects the host does not model, with a changed attribute and a new
// line: ezdxf still finds every object of the input, with a clean audit.
TEST(DxfInterop, EzdxfKeepsEveryObjectOfADrawingTheHostChanged) {
  const std::string input = drawing_fixtures::SourcePath("tests/platform/cad/dxf/data/fremd.dxf");
  dxf::ReadResult read = dxf::ReadDrawingFile(input);
  ASSERT_TRUE(read.drawing) << read.reason;
  AcDbDatabase* db = read.drawing->database();
  AcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  for (const AcDbObjectId id : model->entityIds()) {
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, id, AcDb::kForRead) != Acad::eOk) continue;
    for (const AcDbObjectId attributeId : reference->attributeIds()) {
      AcDbAttribute* attribute = nullptr;
      ASSERT_EQ(acdbOpenObject(attribute, attributeId, AcDb::kForWrite), Acad::eOk);
      attribute->setTextString("0815 geändert");
      attribute->close();
    }
    reference->close();
  }
  AcDbObjectId lineId;
  model->appendAcDbEntity(lineId, std::make_unique<AcDbLine>(AcGePoint3d{1, 1, 0}, AcGePoint3d{2, 3, 0}));
  model->close();
  const EzdxfCheck check = SaveAndCheckWithEzdxf(*read.drawing, "dxf_fremd", input);
  EXPECT_EQ(check.status, 0) << check.printed;
}

}  // namespace
