// The readers over the example drawing, through the host's own services.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "drawing/title_block.h"
#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dxf/drawing.h"
#include "cad/hostui.h"
#include "drawing/bom_rows.h"
#include "drawing/host_bom_service.h"
#include "fake_bom.h"

namespace fs = std::filesystem;

namespace {

const std::string kExample = std::string(ZELVANT_SOURCE_TREE) + "/examples/Welle.dxf";

class ExampleDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    Open(kExample);
  }
  void TearDown() override {
    EXPECT_EQ(drawing->database()->openObjectCount(), 0);
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  }
  void Open(const std::string& path) {
    dxf::ReadResult read = dxf::ReadDrawingFile(path);
    ASSERT_TRUE(read.drawing) << read.line << ": " << read.reason;
    drawing = std::move(read.drawing);
    acdbHostApplicationServices()->setWorkingDatabase(drawing->database());
  }
  // ITEM and one other value of every stored row, in BOM order.
  std::vector<std::string> StoredRows(const std::string& key) {
    auto* manager = AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
    AcDbObjectId bom;
    EXPECT_EQ(manager->FindBom(bom), Acad::eOk);
    std::vector<std::string> stored;
    for (auto rows = manager->NewRowIterator(bom); rows && !rows->done(); rows->step()) {
      std::string item;
      int32_t quantity = 0;
      AcmStringMap data;
      manager->GetRowData(rows->rowId(), item, quantity, data);
      stored.push_back(item + "/" + std::to_string(quantity) + "/" + data[key]);
    }
    return stored;
  }
  std::unique_ptr<dxf::Drawing> drawing;
};

// Every text and flag of an item, for comparing two readings.
std::string Described(const CBomItem& item) {
  std::string text;
  for (const std::string* field :
       {&item.gupi, &item.itemNumber, &item.quantity, &item.userId, &item.descr, &item.descr2,
        &item.standard, &item.standard2, &item.material, &item.material2, &item.mass,
        &item.price, &item.dim, &item.user1, &item.user2, &item.user3, &item.user4, &item.user5,
        &item.user6, &item.user7, &item.user8, &item.name}) {
    text += *field + "|";
  }
  return text + std::to_string(item.hasUserId) + std::to_string(item.hasGupi) +
         std::to_string(item.hasOtherData);
}

// The host hands the reader each row's pairs without a map; the items are the ones the
// rows' maps give.
TEST_F(ExampleDrawing, RowsReadThroughTheHostAreTheOnesTheirMapsGive) {
  auto host = HostBomService();
  ASSERT_TRUE(host);
  // A forwarding service offers the rows only as maps (CBomService's own VisitRowData).
  BorrowedBom maps(*host);
  AcDbObjectId bom;
  ASSERT_EQ(host->FindBom(bom), 0);
  size_t count = 0;
  for (auto rows = host->NewRowIterator(bom); rows && !rows->done(); rows->step(), ++count) {
    CBomItem direct, mapped;
    ASSERT_TRUE(CBomRows::ReadBomRow(*host, rows->rowId(), direct));
    ASSERT_TRUE(CBomRows::ReadBomRow(maps, rows->rowId(), mapped));
    EXPECT_EQ(Described(direct), Described(mapped)) << count;
  }
  EXPECT_GT(count, 10u);
}

// The service finds the host's BOM manager as the registry has it at each call: one that
// is removed is not called any more, one registered anew is.
TEST_F(ExampleDrawing, HostServiceFollowsTheRegistry) {
  auto service = HostBomService();
  ASSERT_TRUE(service);
  AcDbObjectId bom;
  ASSERT_EQ(service->FindBom(bom), 0);
  acrxServiceDictionary()->remove("AcmBomManagerService");  // the dictionary deletes it
  EXPECT_EQ(service->FindBom(bom), Acad::eNotApplicable);
  cadhost::RegisterDrawingServices();
  EXPECT_EQ(service->FindBom(bom), 0);
  EXPECT_FALSE(bom.isNull());
}

TEST_F(ExampleDrawing, TitleBlockFillsTheTitleData) {
  TitleAttributeMap titleAttributes;
  TitleData data;
  const TitleBlockSettings settings{"Schriftfeld", "ZEICHNUNGSNR", "BENENNUNG1",
                                    "BENENNUNG2",  "BEARBEITER",   "DATUM"};
  EXPECT_EQ(ReadTitleBlock(data, titleAttributes, settings), 5);
  EXPECT_EQ(data.drawingNumber, "W-1040-00");
  EXPECT_EQ(data.description1, "Antriebswelle");
  EXPECT_EQ(data.description2, "komplett, Ø40 h6");
  EXPECT_EQ(data.author, "M. Köhler");
  EXPECT_EQ(FormatTitleDate(data.date), "14.03.2025");
}

TEST_F(ExampleDrawing, BomIsRenumberedAndTheNewNumbersSurviveASave) {
  auto service = HostBomService();
  ASSERT_TRUE(service);
  CBomRows reader;
  reader.ReadBom(service.get(), BomLayout{10, 1, 5, 2, 1, 2, 3}, nullptr);
  EXPECT_EQ(reader.exportedCount, 15);
  std::vector<std::string> numbers;
  for (size_t i = 0; i < reader.RowCount(); ++i) {
    numbers.push_back(reader.GetRow(i)->IsGapLine() ? "-" : reader.GetRow(i)->itemNumber);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"10", "11", "12", "13", "14", "15", "-", "-", "21",
                                               "22", "23", "24", "-", "-", "30", "31", "32", "33",
                                               "34"}));
  EXPECT_EQ(reader.GetRow(1)->userId, "W-1040-02");
  EXPECT_EQ(reader.GetRow(8)->descr, "Radial-Wellendichtring 40x62x7");
  EXPECT_EQ(reader.GetRow(14)->standard, "");  // the standard part without a standard text

  const fs::path saved = fs::temp_directory_path() / "zelvant_example_renumbered.dxf";
  std::string error;
  ASSERT_TRUE(dxf::SaveDrawing(*drawing, saved.string(), false, error)) << error;
  Open(saved.string());
  // New numbers; every other stored value kept, though the write-back sent it empty.
  const std::vector<std::string> materials = StoredRows("MATERIAL");
  ASSERT_EQ(materials.size(), 16u);
  EXPECT_EQ(materials[0], "10/1/C45+QT");
  EXPECT_EQ(materials[2], "11/1/42CrMo4");
  EXPECT_EQ(materials[6], "21/1/");
  EXPECT_EQ(materials[8], "22/50/");
  EXPECT_EQ(materials[9], "32/1/C45+C");  // after DIN 471 of row 11
  EXPECT_EQ(materials[14], "35/0/");  // the empty row takes the number after the last
  std::set<std::string> stored;
  for (const std::string& row : materials) {
    EXPECT_TRUE(stored.insert(row.substr(0, row.find('/'))).second) << row;
  }
  EXPECT_EQ(StoredRows("MASS")[15], "15/1/1.05");
  fs::remove(saved);
}

TEST_F(ExampleDrawing, DrawingWithoutBomIsTold) {
  dxf::ReadResult empty = dxf::ReadDrawing(dxf::NewDrawingText(), "leer.dxf");
  ASSERT_TRUE(empty.drawing);
  acdbHostApplicationServices()->setWorkingDatabase(empty.drawing->database());
  cadhost::CommandLine::Instance().ClearTranscript();
  CBomRows reader;
  reader.ReadBom(HostBomService().get(), BomLayout{}, nullptr);
  EXPECT_EQ(cadhost::CommandLine::Instance().Transcript(), "\nFehler - keine BOM in Zeichnung.\n");
  EXPECT_EQ(reader.RowCount(), 0u);
  EXPECT_EQ(empty.drawing->database()->openObjectCount(), 0);
  acdbHostApplicationServices()->setWorkingDatabase(drawing->database());
}

}  // namespace
