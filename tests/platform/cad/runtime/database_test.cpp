/*
 * Exercises the drawing database from opening objects to freeing their ids. Most tests start from
 * a SmallDrawing or a DrawingBuilder, open objects by id, check the returned status and close
 * again. Each successful open must be paired with a close, since a reader left open blocks writers
 * and a writer blocks readers; several tests therefore end by expecting an open count of 0. The
 * last tests look at handles and at ids that outlive their database.
 */
#include <gtest/gtest.h>

#include "cad/db.h"
#include "drawing_builder.h"
#include "drawing_fixture.h"
#include "object_access.h"

namespace {

// Any number of readers may share an object, but a writer needs it alone. Two read opens of the
// same text count as 2, and the write open succeeds only after both are closed.
TEST(Database, OpensAreCountedAndModesExcludeEachOther) {
  SmallDrawing drawing;
  ASSERT_EQ(drawing.db->openObjectCount(), 0);
  AcDbObject* reader1 = nullptr;
  AcDbObject* reader2 = nullptr;
  AcDbObject* writer = nullptr;
  ASSERT_EQ(acdbOpenObject(reader1, drawing.text, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(reader2, drawing.text, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(drawing.db->openObjectCount(), 2);
  EXPECT_EQ(acdbOpenObject(writer, drawing.text, AcDb::kForWrite), Acad::eWasOpenForRead);
  EXPECT_EQ(writer, nullptr);
  reader1->close();
  reader2->close();
  ASSERT_EQ(acdbOpenObject(writer, drawing.text, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(acdbOpenObject(reader1, drawing.text, AcDb::kForRead), Acad::eWasOpenForWrite);
  writer->close();
  // The object belongs to the database, so the pointer can still be used after close(). A second
  // close is refused and leaves the count at 0 instead of taking it below.
  EXPECT_EQ(writer->close(), Acad::eInvalidOpenState);
  EXPECT_EQ(drawing.db->openObjectCount(), 0);
}

TEST(Database, ErasedObjectsOpenOnlyWhenAskedAndWrongClassesAreRefused) {
  SmallDrawing drawing;
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, drawing.text, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(object->erase(), Acad::eOk);
  object->close();
  EXPECT_EQ(acdbOpenObject(object, drawing.text, AcDb::kForRead), Acad::eWasErased);
  // The last argument asks for erased objects too; without it the same open gives eWasErased.
  ASSERT_EQ(acdbOpenObject(object, drawing.text, AcDb::kForRead, true), Acad::eOk);
  object->close();

  AcDbBlockReference* reference = nullptr;
  // The class is checked against the type of the pointer passed in. A mismatch leaves the pointer
  // null and nothing open, so there is nothing to close.
  EXPECT_EQ(acdbOpenObject(reference, drawing.attribute1, AcDb::kForRead),
            Acad::eNotThatKindOfClass);
  EXPECT_EQ(reference, nullptr);
  AcDbEntity* entity = nullptr;
  // A block table record is a database object but not an entity, so the entity variant refuses it.
  EXPECT_EQ(acdbOpenAcDbEntity(entity, drawing.block, AcDb::kForRead), Acad::eNotThatKindOfClass);
  // The null id and an id that belongs to no object are told apart by their status.
  EXPECT_EQ(acdbOpenObject(object, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
  EXPECT_EQ(acdbOpenObject(object, AcDbObjectId::fromOldId(0xFFFFFF), AcDb::kForRead),
            Acad::eInvalidObjectId);
  EXPECT_EQ(drawing.db->openObjectCount(), 0);
}

TEST(Database, SettersNeedWriteAccessAndTextsAreHandedOverAsCopies) {
  SmallDrawing drawing;
  AcDbAttribute* attribute = nullptr;
  ASSERT_EQ(acdbOpenObject(attribute, drawing.attribute1, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(attribute->setTextString("neu"), Acad::eNotOpenForWrite);
  // tag() and textString() hand over buffers that the caller must free with acutDelString, which
  // also sets the pointer passed to it to null. The text is still "4711", as the refused setter
  // changed nothing.
  char* tag = attribute->tag();
  char* text = attribute->textString();
  EXPECT_STREQ(tag, "ZNR");
  EXPECT_STREQ(text, "4711");
  acutDelString(tag);
  acutDelString(text);
  EXPECT_EQ(tag, nullptr);
  attribute->close();
}

TEST(Database, BlockTableRecordsKnowTheirDefinitionsAndReferences) {
  SmallDrawing drawing;
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(drawing.db->getSymbolTable(table, AcDb::kForRead), Acad::eOk);
  std::unique_ptr<AcDbBlockTableIterator> iterator;
  ASSERT_EQ(table->newIterator(iterator), Acad::eOk);
  std::vector<std::string> names;
  for (; !iterator->done(); iterator->step()) {
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(iterator->getRecord(record, AcDb::kForRead), Acad::eOk);
    // Packs three properties into one string: a trailing "*" marks an anonymous record, "+attdef"
    // one with attribute definitions. "*Model_Space*" is thus the name "*Model_Space" plus the
    // mark.
    names.push_back(record->name() + (record->isAnonymous() ? "*" : "") +
                    (record->hasAttributeDefinitions() ? "+attdef" : ""));
    record->close();
  }
  table->close();
  EXPECT_EQ(names, (std::vector<std::string>{"*Model_Space*", "*Paper_Space*", "TITLE+attdef"}));

  AcDbBlockTableRecord* title = nullptr;
  ASSERT_EQ(acdbOpenObject(title, drawing.block, AcDb::kForWrite), Acad::eOk);
  AcDbObjectIdArray references;
  ASSERT_EQ(title->getBlockReferenceIds(references), Acad::eOk);
  EXPECT_EQ(references.length(), 1);
  EXPECT_EQ(references.last(), drawing.insert);
  auto duplicate = std::make_unique<AcDbBlockTableRecord>();
  // Differs from the existing TITLE in case only, which is enough for add() to refuse it.
  duplicate->setName("title");
  table = nullptr;
  title->close();
  // Opening the table for write works only because the read open above was closed first.
  ASSERT_EQ(drawing.db->getSymbolTable(table, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, std::move(duplicate)), Acad::eDuplicateKey);
  table->close();
  EXPECT_EQ(drawing.db->openObjectCount(), 0);
}

TEST(Database, BlockReferencesFollowInsertsRetargetsAndErasures) {
  DrawingBuilder builder;
  const AcDbObjectId a = builder.AddBlock("A", {"T"});
  const AcDbObjectId b = builder.AddBlock("B", {"T"});
  // Opens the block afresh on each call, so the answer reflects the moment of asking, and copies
  // the ids into a vector that can be compared as a whole.
  auto referencesOf = [](AcDbObjectId block) {
    AcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, block, AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray ids;
    EXPECT_EQ(record->getBlockReferenceIds(ids), Acad::eOk);
    record->close();
    return std::vector<AcDbObjectId>(ids.begin(), ids.end());
  };
  const AcDbObjectId first = builder.Insert(a, {});
  EXPECT_EQ(referencesOf(a), std::vector<AcDbObjectId>{first});
  // Asked again after each change: a new insert, one that comes to insert another block,
  // one erased (and brought back), one still open for write.
  const AcDbObjectId second = builder.Insert(a, {});
  EXPECT_EQ(referencesOf(a), (std::vector<AcDbObjectId>{first, second}));
  AcDbBlockReference* reference = nullptr;
  ASSERT_EQ(acdbOpenObject(reference, first, AcDb::kForWrite), Acad::eOk);
  // Moves first from A to B while it stays open for write. The lists must already agree before
  // close(): A keeps only second, B gains first.
  ASSERT_EQ(reference->setBlockTableRecord(b), Acad::eOk);
  EXPECT_EQ(referencesOf(a), std::vector<AcDbObjectId>{second});
  EXPECT_EQ(referencesOf(b), std::vector<AcDbObjectId>{first});
  ASSERT_EQ(reference->erase(), Acad::eOk);
  EXPECT_TRUE(referencesOf(b).empty());
  ASSERT_EQ(reference->erase(false), Acad::eOk);
  EXPECT_EQ(referencesOf(b), std::vector<AcDbObjectId>{first});
  reference->close();
  EXPECT_EQ(builder.db()->openObjectCount(), 0);
}

TEST(Database, HandlesAreUniqueAndFindTheirObjects) {
  SmallDrawing drawing;
  const uint64_t handle = drawing.insert.handle();
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(drawing.db->objectIdOfHandle(handle), drawing.insert);
  // The seed lies above the handles already given out, here checked against that of attribute2.
  EXPECT_GT(drawing.db->handseed(), drawing.attribute2.handle());
  const uint64_t explicitHandle = 0x4000;
  const AcDbObjectId added =
      drawing.db->addObject(std::make_unique<AcDbText>(), drawing.db->modelSpaceId(), explicitHandle);
  EXPECT_EQ(drawing.db->objectIdOfHandle(explicitHandle), added);
  // Taking 0x4000 explicitly leaves the seed at 0x4001, so a handle drawn from the seed later
  // cannot repeat it.
  EXPECT_EQ(drawing.db->handseed(), explicitHandle + 1);
}

TEST(Database, IdsOfADestroyedDatabaseAreNoLongerValid) {
  AcDbObjectId text;
  {
    SmallDrawing drawing;
    // Copies the id out of the scope; the database dies at the closing brace, and the id must then
    // be refused by status instead of leading to a freed object.
    text = drawing.text;
    EXPECT_TRUE(text.isValid());
  }
  EXPECT_FALSE(text.isValid());
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, text, AcDb::kForRead), Acad::eInvalidObjectId);
}

// Ids are never given twice, so a process that opens drawings one after another would hold
// an entry for every object it ever read; the entries of a destroyed database are freed.
TEST(Database, ADestroyedDatabaseFreesItsIdEntriesAndItsIdsAreNotGivenAgain) {
  const cadhost::ObjectIdTable& table = cadhost::ObjectTable();
  // Created before the page count is taken, so its ids come before the large batch and its entries
  // must survive when that batch is freed.
  SmallDrawing kept;
  const size_t before = table.HeldPages();
  std::vector<AcDbObjectId> gone;
  {
    AcDbDatabase large;
    // Enough objects to make the table grow by four pages or more, so the drop back to at most one
    // extra page shows that entries were really freed.
    for (int i = 0; i < 40000; ++i) {
      gone.push_back(large.addObject(std::make_unique<AcDbText>(), large.modelSpaceId()));
    }
    EXPECT_GE(table.HeldPages(), before + 4);
  }
  // At most the page shared with the ids before and the one after may stay.
  EXPECT_LE(table.HeldPages(), before + 1);
  // First, middle and last id stand for the batch: the outer two may lie in pages shared with
  // other ids, the middle one in a page that is gone.
  for (const AcDbObjectId id : {gone.front(), gone[gone.size() / 2], gone.back()}) {
    EXPECT_FALSE(id.isValid());
  }
  EXPECT_TRUE(kept.text.isValid());
  // New ids come after the freed ones, in a page made again.
  const AcDbObjectId added = kept.db->addObject(std::make_unique<AcDbText>(), kept.db->modelSpaceId());
  EXPECT_GT(added.asOldId(), gone.back().asOldId());
  EXPECT_TRUE(added.isValid());
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, added, AcDb::kForRead), Acad::eOk);
  object->close();
}

}  // namespace
