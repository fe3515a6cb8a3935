/*
 * Runs the drawing helpers on a small sample drawing and checks their results together with what
 * they print. Printed text is read back from the transcript of the command line, a single instance
 * shared by the tests, which is why it is emptied before each one. Every test must also close the
 * objects it opens, since the teardown requires an open count of zero.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "cad/documents.h"
#include "cad/hostui.h"
#include "drawing_fixture.h"
#include "host/drawing_utils.h"

namespace {

class DrawingUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cadhost::CommandLine::Instance().SetOutputSink(nullptr, false);
    cadhost::CommandLine::Instance().ClearTranscript();
  }
  // Runs before the fixture's members are destroyed, so the database still exists here, and also
  // after a failed ASSERT.
  void TearDown() override { EXPECT_EQ(drawing.db->openObjectCount(), 0); }
  static std::string Printed() { return cadhost::CommandLine::Instance().Transcript(); }
  // Built anew for each test, so erasing an attribute in one doesn't affect the others.
  SmallDrawing drawing;
};

TEST_F(DrawingUtilsTest, AttributeIdsComeInOrderWithoutErasedOnes) {
  AcDbObject* second = nullptr;
  ASSERT_EQ(acdbOpenObject(second, drawing.attribute2, AcDb::kForWrite), Acad::eOk);
  second->erase();
  second->close();
  AcDbBlockReference* reference = nullptr;
  ASSERT_EQ(acdbOpenObject(reference, drawing.insert, AcDb::kForRead), Acad::eOk);
  AcDbObjectIdArray ids;
  ids.append(drawing.text);  // appended to, not replaced
  CollectAttributeIds(*reference, ids);
  reference->close();
  EXPECT_EQ(ids, (AcDbObjectIdArray{{drawing.text, drawing.attribute1}}));
}

TEST_F(DrawingUtilsTest, DatabaseDisplayNameTakesFileThenDocumentThenAddress) {
  std::string text;
  EXPECT_EQ(DatabaseDisplayName(nullptr, text), "NULL");

  char address[64];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(drawing.db.get()));
  // The fixture's database has neither a file name nor a document, which leaves the address.
  EXPECT_EQ(DatabaseDisplayName(drawing.db.get(), text), address);

  auto other = std::make_unique<AcDbDatabase>();
  // Kept because the unique_ptr is moved into the document on the next line.
  AcDbDatabase* inDocument = other.get();
  AcApDocument* document = acDocManagerPtr()->addDocument(std::move(other), "/tmp/Zeichnung1.dxf");
  EXPECT_EQ(DatabaseDisplayName(inDocument, text), "/tmp/Zeichnung1.dxf");
  // The document still has its own name, so this shows that the file name wins.
  inDocument->setFilename("/data/Welle.dxf");
  EXPECT_EQ(DatabaseDisplayName(inDocument, text), "/data/Welle.dxf");
  acDocManagerPtr()->closeDocument(document);
  EXPECT_EQ(Printed(), "");
}

// A null id gives its own result and a fixed text without printing; the two failing ids return 3,
// print the error and leave the name as it was.
TEST_F(DrawingUtilsTest, SymbolRecordNameOfRecordsNullIdsAndOtherObjects) {
  struct Case {
    AcDbObjectId id;
    int result;
    std::string name;
    std::string printed;
  } cases[] = {
      {drawing.block, 0, "TITLE", ""},
      {AcDbObjectId::kNull, 16, "AcDbObjectId::kNull", ""},
      {drawing.text, 3, "unchanged", "\nARX FEHLER: eNotThatKindOfClass"},
      {AcDbObjectId::fromOldId(0xFFFFFF), 3, "unchanged", "\nARX FEHLER: eInvalidObjectId"},
  };
  for (const Case& c : cases) {
    cadhost::CommandLine::Instance().ClearTranscript();
    // Preset so that a name left alone can be told from one that was overwritten.
    std::string name = "unchanged";
    EXPECT_EQ(SymbolRecordName(c.id, name), c.result);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(Printed(), c.printed);
  }
}

TEST_F(DrawingUtilsTest, ErrorStatusesArePrintedExceptSuccess) {
  PrintErrorStatus(Acad::eOk);
  EXPECT_EQ(Printed(), "");
  // Filled by hand instead of by acdbGetAdsName, so it stands for no entity.
  ads_name forged = {1, 2};
  AcDbObjectId id;
  EXPECT_EQ(ObjectIdOfEntity(forged, id), Acad::eInvalidInput);
  EXPECT_EQ(Printed(), "\nARX FEHLER: eInvalidInput");
  ads_name entity;
  acdbGetAdsName(entity, drawing.text);
  EXPECT_EQ(ObjectIdOfEntity(entity, id), 0);
  EXPECT_EQ(id, drawing.text);
}

}  // namespace
