// Undo steps of the drawing database, judged by the drawing written: after undo the file is
// the one written before the command, byte for byte; after redo the one written after it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cad/acmbom.h"
#include "cad/acmstd.h"
#include "cad/dbdict.h"
#include "cad/dbentities.h"
#include "cad/dxf/document.h"
#include "cad/undo.h"
#include "drawing_fixtures.h"

namespace {

using drawing_fixtures::Open;
using drawing_fixtures::Read;
using drawing_fixtures::WelleText;
using drawing_fixtures::Written;

AcmBOMManager* Bom() {
  cadhost::RegisterDrawingServices();
  return AcmBOMManager::cast(acrxServiceDictionary()->at("AcmBomManagerService"));
}

std::vector<AcDbObjectId> RowIds(AcDbDatabase* db) {
  std::vector<AcDbObjectId> ids;
  AcDbObjectId bom;
  EXPECT_EQ(Bom()->FindBom(bom, db), Acad::eOk);
  for (auto rows = Bom()->NewRowIterator(bom); rows && !rows->done(); rows->step()) {
    ids.push_back(rows->rowId());
  }
  return ids;
}

// The model space entities of one class, in drawing order.
template <typename T>
std::vector<AcDbObjectId> ModelSpace(AcDbDatabase* db) {
  std::vector<AcDbObjectId> found;
  Open<AcDbBlockTableRecord> space(db->modelSpaceId());
  for (const AcDbObjectId id : space->entityIds()) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) continue;
    if (T::cast(object)) found.push_back(id);
    object->close();
  }
  return found;
}

// Adds a text (and, given a block, a reference to it with one attribute) to model space.
AcDbObjectId AddText(AcDbDatabase* db, const std::string& text) {
  Open<AcDbBlockTableRecord> space(db->modelSpaceId(), AcDb::kForWrite);
  auto entity = std::make_unique<AcDbText>();
  entity->setTextString(text);
  AcDbObjectId id;
  EXPECT_EQ(space->appendAcDbEntity(id, std::move(entity)), Acad::eOk);
  return id;
}

void AppendAttribute(AcDbObjectId reference, const std::string& tag) {
  Open<AcDbBlockReference> open(reference, AcDb::kForWrite);
  auto attribute = std::make_unique<AcDbAttribute>();
  attribute->setTag(tag);
  attribute->setTextString("1");
  AcDbObjectId id;
  EXPECT_EQ(open->appendAttribute(id, std::move(attribute)), Acad::eOk);
}

// Handles of every record of a written drawing that has one; a repeated handle fails.
void ExpectUniqueHandles(const std::string& text) {
  const dxf::Document document = dxf::Document::Parse(text);
  std::set<uint64_t> seen;
  for (const dxf::Record& record : document.records()) {
    if (record.handle == 0) continue;
    EXPECT_TRUE(seen.insert(record.handle).second)
        << "handle " << std::hex << record.handle << " twice (" << record.type() << ")";
  }
}

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    drawing_ = Read(WelleText());
    ASSERT_TRUE(drawing_);
    db_ = drawing_->database();
  }
  void TearDown() override {
    cadhost::CancelUndoRecording();
    EXPECT_EQ(db_->openObjectCount(), 0);
  }
  // Runs `change` as one recorded command and returns its step.
  template <typename Change>
  std::unique_ptr<cadhost::UndoStep> Command(Change change) {
    cadhost::BeginUndoRecording(db_);
    change();
    return cadhost::EndUndoRecording();
  }
  std::unique_ptr<dxf::Drawing> drawing_;
  AcDbDatabase* db_ = nullptr;
};

// What an export's write-back does (every row renumbered, its balloons with it), with
// objects added and erased besides: undo gives back the file before, redo the one after,
// as often as asked, and saving in between changes neither.
TEST_F(Undo, PutsBackTheDrawingWrittenBeforeTheCommandByteForByte) {
  const std::string before = Written(*drawing_);
  const auto rows = RowIds(db_);
  ASSERT_FALSE(rows.empty());
  const auto texts = ModelSpace<AcDbText>(db_);
  const auto lines = ModelSpace<AcDbLine>(db_);
  const auto references = ModelSpace<AcDbBlockReference>(db_);
  ASSERT_FALSE(texts.empty());
  ASSERT_FALSE(lines.empty());
  ASSERT_FALSE(references.empty());
  auto step = Command([&] {
    int item = 100;
    for (const AcDbObjectId row : rows) {
      ASSERT_EQ(Bom()->SetRowData(row, std::to_string(++item), 3, {{"DESCR", "neu"}}), Acad::eOk);
    }
    Open<AcDbText>(texts[0], AcDb::kForWrite)->setTextString("101");
    Open<AcDbLine>(lines[0], AcDb::kForWrite)->erase();
    AddText(db_, "neuer Text");
    AppendAttribute(references.front(), "NEU");  // a loaded reference without SEQEND gains one
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(acdbGetNamedObjectsDictionary(db_, root, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId record;
    EXPECT_EQ(root->setAt("UNDO_PROBE", std::make_unique<AcDbXrecord>(), record), Acad::eOk);
    root->close();
  });
  ASSERT_TRUE(step);
  // Rows, the number attributes of the 15 balloons that follow them, a text, a line, the
  // reference, model space, the root dictionary.
  EXPECT_EQ(step->changedCount(), rows.size() + 15 + 5);
  EXPECT_EQ(step->addedCount(), 3u);
  const std::string after = Written(*drawing_);
  ASSERT_NE(after, before);
  ExpectUniqueHandles(after);

  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(step->Exchange(), Acad::eOk);
    EXPECT_FALSE(step->isApplied());
    EXPECT_EQ(Written(*drawing_), before) << "round " << round;
    ASSERT_EQ(step->Exchange(), Acad::eOk);
    EXPECT_EQ(Written(*drawing_), after) << "round " << round;
  }
  ASSERT_EQ(step->Exchange(), Acad::eOk);
  // The objects added are gone from the database, the changed ones hold their old values.
  EXPECT_EQ(ModelSpace<AcDbText>(db_), texts);
  EXPECT_FALSE(lines[0].isErased());
  EXPECT_FALSE(Open<AcDbText>(texts[0])->isModified());
}

// A step that is undone leaves its handles to the next command; a record that took one of
// them before (the SEQEND a save gave a reference) then gets a handle of its own.
TEST_F(Undo, HandlesGivenBackByUndoAreNeverUsedTwice) {
  const auto references = ModelSpace<AcDbBlockReference>(db_);
  ASSERT_FALSE(references.empty());
  auto step = Command([&] { AppendAttribute(references.front(), "A"); });
  ASSERT_TRUE(step);
  ExpectUniqueHandles(Written(*drawing_));  // the save reserves the SEQEND's handle
  ASSERT_EQ(step->Exchange(), Acad::eOk);
  step.reset();  // a new command drops what could be redone
  auto next = Command([&] {
    AddText(db_, "eins");
    AddText(db_, "zwei");
    AppendAttribute(references.front(), "B");
  });
  ASSERT_TRUE(next);
  ExpectUniqueHandles(Written(*drawing_));
}

TEST_F(Undo, ACommandThatChangesNothingGivesNoStep) {
  const auto texts = ModelSpace<AcDbText>(db_);
  auto step = Command([&] {
    Open<AcDbText> read(texts[0]);
    Written(*drawing_);  // a save takes handles for records of its own, no change
  });
  EXPECT_FALSE(step);
}

TEST_F(Undo, IsRefusedWhileAnObjectIsOpenOrARecordingRuns) {
  const auto texts = ModelSpace<AcDbText>(db_);
  const auto lines = ModelSpace<AcDbLine>(db_);
  auto step = Command([&] { Open<AcDbText>(texts[0], AcDb::kForWrite)->setTextString("x"); });
  ASSERT_TRUE(step);
  const std::string after = Written(*drawing_);
  {
    Open<AcDbLine> open(lines[0]);  // held open while the exchange is asked for
    EXPECT_EQ(step->Exchange(), Acad::eWasOpenForWrite);
  }
  cadhost::BeginUndoRecording(db_);
  EXPECT_EQ(step->Exchange(), Acad::eInvalidOpenState);
  cadhost::CancelUndoRecording();
  EXPECT_TRUE(step->isApplied());
  EXPECT_EQ(Written(*drawing_), after);
  EXPECT_EQ(step->Exchange(), Acad::eOk);
}

// A command that replaces the drawing (OPEN) destroys the database it started in.
TEST(UndoRecording, EndsWithoutAStepWhenItsDatabaseIsGone) {
  auto drawing = Read(WelleText());
  ASSERT_TRUE(drawing);
  AcDbDatabase* database = drawing->database();
  cadhost::BeginUndoRecording(database);
  {
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(database->getSymbolTable(table, AcDb::kForWrite), Acad::eOk);
    table->erase();
    table->close();
  }
  drawing.reset();
  EXPECT_FALSE(cadhost::EndUndoRecording());
}

}  // namespace
